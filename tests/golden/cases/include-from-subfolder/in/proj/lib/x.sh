echo x
%resolve cat data.txt
