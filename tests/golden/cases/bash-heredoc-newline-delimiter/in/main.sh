echo start
cat <<E"
"
body
E
echo after
