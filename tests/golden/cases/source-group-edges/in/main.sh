. ./empty.sh && echo ok
. ./doc.sh | cat
x=$(. ./empty.sh)
