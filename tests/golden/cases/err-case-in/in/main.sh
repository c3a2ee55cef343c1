case x of y
