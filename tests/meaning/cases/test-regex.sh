# shells: bash
[[ ab =~ a|b ]] && echo alternation
r=B
[[ $r =~ "A" || $r =~ "B" ]] && echo either
[[ "a b" == "a b" ]] && echo quoted
