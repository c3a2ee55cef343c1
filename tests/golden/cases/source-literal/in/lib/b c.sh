echo "b c"
