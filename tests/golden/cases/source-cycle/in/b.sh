. ./a.sh
