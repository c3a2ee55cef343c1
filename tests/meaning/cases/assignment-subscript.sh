# shells: bash
# Assignments go on after one whose subscript holds a '=': the next keeps the
# blanks of its subscript, which name another key when squeezed.
declare -A b
a[x=1]=v b[k  k]=x
declare -p a b x
# Not an assignment: the next word is an argument, its blanks a separator.
a[x][y]=v b[1  2]=x 2>/dev/null || echo "status $?"
# The smaller grammar refuses an array, and so this case.
c=(1)
