echo start
cat <<EOF
never closed
