[[ ab =~ a|b ]] && echo y
[[ $r =~ "A" || $r =~ "B" ]] || echo n
if [[ -n $x&&-z $y ]]; then echo z; fi
echo [[ x
