! . ./lib.sh
while . ./lib.sh; do break; done
time source ./lib.sh
