f() {
	cat <<-EOF
		tabbed body
	EOF
	  cat <<-EOF
  spaces are not stripped
	EOF
}
