cat <<'E'
$0 $LINENO
E
cat <<\E
${BASH_SOURCE[0]}
E
awk '{print $0}' /dev/null
echo "\$0 \${BASH_SOURCE}" $'$LINENO' BASH_SOURCE '$FUNCNAME' # $0
