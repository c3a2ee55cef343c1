echo first
%include lib.sh <<E
x
E
