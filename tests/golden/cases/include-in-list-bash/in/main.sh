# The same with --bash, where reserved words and '!' are the shell's own.
if true; then %include two.sh && echo then-after; fi
! %include one.sh
while false; do %include -f one.sh | cat; done
%resolve cat <<E
echo from-heredoc
E
true && %include -f doc.sh
