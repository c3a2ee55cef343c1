echo  a   b
  	ls -l	/tmp  
printf "%s\n"  x
