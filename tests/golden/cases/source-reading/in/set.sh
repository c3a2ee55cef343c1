command set -o posix 2>/dev/null
echo posix
