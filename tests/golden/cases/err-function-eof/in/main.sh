x
f()