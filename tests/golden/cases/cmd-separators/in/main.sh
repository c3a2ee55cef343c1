a; b;c
d;;e
;
z
