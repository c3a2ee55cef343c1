X=a
