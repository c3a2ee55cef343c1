echo `echo a # b` `echo ')'` "`echo "q"`" `echo \`date\``
