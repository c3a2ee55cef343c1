echo lib
read -r line
