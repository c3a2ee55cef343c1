%resolve
echo x
