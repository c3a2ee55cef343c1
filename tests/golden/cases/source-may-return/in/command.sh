command return 2
echo command
