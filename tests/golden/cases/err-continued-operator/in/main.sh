x=$(cat <\
<E
a  b
E
)
