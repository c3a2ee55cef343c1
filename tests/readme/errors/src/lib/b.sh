%include x.sh
