# shells: bash
# Forms that bash reads, some of them only through its own rules.
shopt -s extglob
set -- p q
for i do printf '%s ' "$i"; done; echo
for i
in a b; do printf '%s ' "$i"; done; echo
for i
{ printf '%s ' "$i"; }; echo
for ((n = 0; n < 2; n++)) { printf '%s ' "$n"; }; echo
for i in c d; { printf '%s ' "$i"; }; echo
f ( ) { echo f-spaced; }; f
g ( ) ( echo g-subshell ); g
function h ( ) { echo h-keyword; }; h
function do() { echo reserved-name; }; "do"
function a=b() { echo assignment-name; }; 'a=b'
function c=d { echo assignment-name-braced; }; 'c=d'
shopt -s expand_aliases
alias k='echo alias'
function k() { echo function-k; }; \k
echo $[(5%3)+1]
x=\
(a b)
echo "${x[1]}"
touch zz yy
A=(!(zz) x)
echo "${A[@]}"
a[((1+1))]=v
echo "${a[2]}"
p=(<(echo x) x>(cat) "<(q)"); echo "${p[0]%/*} ${p[1]%%/*} ${p[2]}"
(a[5 # 1]=w) 2>/dev/null; echo "subscript status $?"
declare -A m; m[k 1]=spaced-key; echo "${m[k 1]}"
(echo subshell)# a comment
if [[ a ]] then echo test-then; fi
while ((0)) do :; done
: | coproc { :; }
wait
i\
f true; then echo split-if; f\
i
true &\
& echo split-and
false |\
| echo split-or
if true; then echo to-file; fi\
 >f
cat f
