. ./two.sh
