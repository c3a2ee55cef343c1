f() {
	cat <<EOF
$FUNCNAME
EOF
	return 2
}; echo "$LINENO"
echo "$FUNCNAME $0"
