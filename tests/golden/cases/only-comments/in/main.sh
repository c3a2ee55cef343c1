# one

   # two
	
#