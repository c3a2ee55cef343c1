X=1 return
echo assigned
