x
echo "$(a b
