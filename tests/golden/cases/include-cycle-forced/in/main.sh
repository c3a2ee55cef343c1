%include a.sh
