# The here-document of a %resolve is the command's standard input.
%resolve cat <<E
echo hello
E
echo after
x=$(%resolve cat <<'E'
$quoted
E
)
cat <<B && %resolve sed 's/^/echo /' <<A
from b
B
up
A
