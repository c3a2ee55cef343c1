x=$(%resolve -f false)
echo ok
