#!/bin/bash
arr=(1 2 "3 4")
declare -A m=([k]=v)
if (( ${#arr[@]} > 2 )); then
  echo big
elif [[ -n $x ]]; then echo x
else
  echo small
fi
for ((i = 0; i < 3; i++)); do echo $i; done
for f in a b; do case $f in a|b) echo ab ;; (c) echo c ;& *) echo d ;;& esac; done
while read -r l; do echo "$l"; done < <(printf 'a\nb\n')
function g { echo g; }
function h() ( echo h )
k() if true; then echo k; fi
! ( false ) && echo neg
time -p true
echo @(a|b) x{1,2}
until true; do :; done
x=$'it\'s'
echo x |& cat
coproc cat
coproc up { tr a-z A-Z; }
coproc ( echo sub )
