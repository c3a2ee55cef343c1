"return"
echo quoted
