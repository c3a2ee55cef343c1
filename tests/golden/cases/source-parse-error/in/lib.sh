echo lib
echo )
