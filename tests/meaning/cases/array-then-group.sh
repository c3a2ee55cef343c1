# shells: bash
arr=()
{ echo hi; } > out
cat out
arr+=(one "two words")
echo "${#arr[@]} ${arr[1]}"
