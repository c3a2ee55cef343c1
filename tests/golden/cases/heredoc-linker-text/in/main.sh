cat <<EOF
%include lib.sh
$(%resolve echo hi)
EOF
echo `%resolve echo no`
