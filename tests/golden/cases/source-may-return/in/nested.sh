. ./builtin.sh
echo nested
