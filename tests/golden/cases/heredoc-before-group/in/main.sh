# A body before a linker command whose text becomes a group follows the line
# that opens the group.
cat <<E | %include -f two.sh
piped
E
cat <<E && %include -f two.sh
anded
E
false <<E || %include -f two.sh
ored
E
cat <<A && cat <<B | %include doc.sh
first
A
second
B
cat <<E | %resolve -p printf 'read -r a\necho "a=$a"\n'
resolved
E
x=$(cat <<E | %include -f two.sh
inner
E
)
echo "$x"
cat <<E | %include nothing.sh nothing.sh
empty
E
