# A body before a sourced file's text that becomes a group follows the line
# that opens the group, also where the group takes redirections.
cat <<E | . ./two.sh
piped
E
cat <<E | . ./two.sh 2>&1
redirected
E
# Before a compound, a body follows the first line end in the text of a linker
# command in it, also the text's last, which the list around it writes.
cat <<E && if %include -f two.sh; then echo then; fi
first
E
cat <<E && if %include one.sh; then echo then; fi
last
E
