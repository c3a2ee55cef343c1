# The shell opens a case statement after "then"; its pattern's ')' does not
# end the substitution.
x=$(if true; then
	echo "$(if true; then case a in a) echo "a  b";; esac; fi)"
fi)
