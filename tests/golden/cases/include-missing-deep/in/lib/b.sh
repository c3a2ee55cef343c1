%include lib/c.sh
