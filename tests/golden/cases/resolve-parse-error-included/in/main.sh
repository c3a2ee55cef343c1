%include lib.sh
