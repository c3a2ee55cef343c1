X=d
