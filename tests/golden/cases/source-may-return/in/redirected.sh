>/dev/null return
echo redirected
