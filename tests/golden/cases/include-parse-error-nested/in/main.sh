%include lib/a.sh
