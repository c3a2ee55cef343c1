echo lib
v=$(%resolve sh -c "exit 3")
