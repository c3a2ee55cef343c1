builtin return
echo builtin
