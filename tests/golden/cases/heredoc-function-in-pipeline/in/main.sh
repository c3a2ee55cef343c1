cat <<EOF | f() { e; }
body
EOF
