eval return
echo eval
