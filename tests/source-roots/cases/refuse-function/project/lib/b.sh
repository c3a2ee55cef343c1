B=b
