%inclde foo
%1
%resolv echo
