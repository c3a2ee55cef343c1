shopt -s extglob 2>/dev/null
echo extglob
