ok
	x )
