#!/bin/sh
cat <<EOF
  two  blanks   stay
# not a comment
( parens ) and ;; and |
EOF
echo   after
cat <<EOF >out; echo   same line
x
EOF
cat <<EOF # a comment after the operator
y
EOF
