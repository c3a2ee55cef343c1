# shells: bash
shopt -s extglob
read -r w <<<"here string"; echo "$w"
exec {fd}>out; echo to-fd >&"$fd"; exec {fd}>&-; cat out
echo $"translated"
declare -A m=([k]=v [other key]="w x"); echo "${m[k]} ${m[other key]}"
f() { local x=(1 2 3); echo "${#x[@]}"; }; f
a=(); a+=(x "y z"); echo "${a[@]}"
cat <<"Q"E
quoted $delim
QE
cat <<\E
escaped $x
E
case y in x) echo x ;; y) echo last-no-terminator
esac
g() if true; then echo if-body; fi; g
echo {a,b}{1..2}
touch a.c b.h; echo @(*.c|*.h) +(a).c
