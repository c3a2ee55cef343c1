echo ok
%resolve -p echo 'a )'
