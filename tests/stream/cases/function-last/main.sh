f() {
	cat <<A; }
a
A
g() { echo g; } <<B; echo after
b
B
h() { echo h; }; < /dev/null
