# -s and -d make the output one word, as %include -s and -d make a file's
# text; its trailing newlines go first, as "$(...)" drops them.
a=$(%resolve -s printf '%s\n\n' "it's")
b=$(%resolve -d printf '%s\n' 'say "hi" \ $HOME')
c=$(%resolve -sd printf 'two\nlines\n')
d=$(%resolve -s true)
e=$(%resolve -fs sh -c 'echo out; exit 3')
echo $(%resolve -s printf %s 'a  b') $(%resolve -d printf %s 'a;b')
# With -p the word is parsed and linked in turn.
f=$(%resolve -dp printf %s 'in $(%resolve printf %s x)')
