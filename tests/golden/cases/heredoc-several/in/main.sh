cat <<A <<-B; cat <<'C'
first
A
	second
	B
third $x
C
echo end
cat <<A | sed s/a/b/ && cat <<B &
a
A
b
B
