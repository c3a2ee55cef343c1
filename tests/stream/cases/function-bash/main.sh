p() (echo sub)
function q() {
	echo q
}
function r {
	echo r
}
s () { echo s; }
t() if true; then echo t; fi
u() {
	[[ -n $1 ]] && echo "${1}"
	coproc cat
	arr=(a b c)
	echo "${arr[@]}"
}
v() { echo v; } |& cat
function w() {
	echo w
	function x () {
		cat <<A
a
A
	} | cat
} >/dev/null && echo after
function if() { echo named if; }
