. /etc/os-release
echo ok
