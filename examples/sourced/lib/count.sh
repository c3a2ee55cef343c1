# The letters of $name, printed.
echo "${#name}"
