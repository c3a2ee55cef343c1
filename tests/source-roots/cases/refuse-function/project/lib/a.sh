A=a
