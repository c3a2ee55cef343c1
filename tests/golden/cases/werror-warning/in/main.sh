%inclde foo
echo ok
%resolv echo
