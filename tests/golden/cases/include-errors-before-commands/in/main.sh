%include a.sh
echo after
