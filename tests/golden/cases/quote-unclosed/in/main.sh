echo "open ( ; | &
next  line
