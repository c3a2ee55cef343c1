arr=()
{ echo hi; } > out
