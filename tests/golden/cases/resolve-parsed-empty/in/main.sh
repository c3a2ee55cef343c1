f() {
%resolve -p echo '# only a comment'
}
