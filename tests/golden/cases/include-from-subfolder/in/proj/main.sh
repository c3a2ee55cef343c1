%include lib/x.sh
