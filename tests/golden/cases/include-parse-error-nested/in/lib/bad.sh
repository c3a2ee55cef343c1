echo ok
echo (
