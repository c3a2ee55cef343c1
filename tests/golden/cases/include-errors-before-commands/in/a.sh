%inclde x.sh
%include missing.sh
echo (
