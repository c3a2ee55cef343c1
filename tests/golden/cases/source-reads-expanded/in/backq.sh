echo "`basename '$0'` `basename $0`"
