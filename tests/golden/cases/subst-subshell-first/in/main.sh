echo $( (a) )
v=$( (b); c)
