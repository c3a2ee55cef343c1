f() {
	. ./builtin.sh
	. ./command.sh
	. ./quoted.sh
	. ./escaped.sh
	. ./assigned.sh
	. ./redirected.sh
	. ./timed.sh 2>/dev/null
	. ./if.sh
	. ./eval.sh
	. ./unknown.sh
	. ./functions.sh
	. ./nested.sh
	echo "f goes on"
}
f
