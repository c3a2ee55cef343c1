cat <<'EOF'
$not expanded
EOF
cat <<"E O F"
quoted blank
E O F
cat <<\EOF
backslash
EOF
cat << EOF
blank before the word
EOF
cat <<E"N"D
mixed
END
