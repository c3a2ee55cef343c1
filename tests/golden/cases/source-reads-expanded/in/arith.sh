echo $(( LINENO + 1 )) '$0'
