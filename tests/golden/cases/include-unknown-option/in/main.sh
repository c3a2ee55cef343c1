%include -x lib.sh
