# Output in place of an unquoted substitution: each byte that ends the word
# or that the shell reads as code.
a=$(%resolve printf %s 'x y')
b=$(%resolve printf 'x\ny')
c=$(%resolve printf %s 'x;y')
d=$(%resolve printf %s 'x&y')
e=$(%resolve printf %s 'x|y')
f=$(%resolve printf %s 'x<y')
g=$(%resolve printf %s 'x>y')
h=$(%resolve printf %s "x'y'")
i=$(%resolve printf %s 'x"y"')
j=$(%resolve printf %s 'x$y')
k=$(%resolve printf %s 'x`y`')
l=$(%resolve printf %s 'x\y')
m=$(%resolve printf %s 'x{y,z}')
n=${v:-$(%resolve printf %s 'x}y')}
echo $(%resolve printf %s '#x')
o=$(%resolve printf %s '~')
p=$(( $(%resolve printf %s '$x + 1') ))
# Inside double quotes.
q="$(%resolve printf %s 'x"y"')"
r="$(%resolve printf %s 'x`y`')"
s="$(%resolve printf %s 'x$y')"
t="$(%resolve printf %s 'x\y')"
u="${v:-$(%resolve printf %s 'x}y')}"
# The quotes of -s and -d inside double quotes, and what -d expands.
w="$(%resolve -s printf %s 'x')"
x="$(%resolve -d printf %s 'x')"
y=$(%resolve -d printf %s '$HOME `pwd`')
# Safe: no warning.
z=$(%resolve printf %s 'v1.2-3_a/b:c@d%e+f=g,h!^]}')
z="$(%resolve printf 'x y;z'\''|&<>(){}#~\nw')"
z=$(( $(%resolve printf %s '1 + 2') * 3 ))
z=$(%resolve -s printf %s 'x y')
z=$(%resolve -d printf %s 'x y "$" \')
z=$(%resolve -p printf %s 'x y')
z=$(%resolve_s printf %s 'x y')
echo x$(%resolve printf %s '#~')
%resolve printf %s 'echo x y'
