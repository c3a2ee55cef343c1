%include empty.sh
f() {
%include shebang.sh comments.sh
}
