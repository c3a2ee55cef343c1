\. ./one.sh
"." ./two.sh
'.' ./one.sh
'source' ./two.sh
so\urce ./one.sh
"sour"ce ./two.sh
\. one.sh || exit 1
