f() { }
echo after
