f() {
%resolve printf 'a\nb\n\n\n'
}
