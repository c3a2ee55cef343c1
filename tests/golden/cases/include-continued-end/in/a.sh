%inclde x.sh
echo a \
