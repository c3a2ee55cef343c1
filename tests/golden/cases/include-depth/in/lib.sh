a
b && c
