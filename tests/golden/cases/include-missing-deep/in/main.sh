%include lib/a.sh
echo main
