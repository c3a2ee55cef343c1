echo lib
echo crlf
