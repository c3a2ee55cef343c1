X=b
