X=b2
