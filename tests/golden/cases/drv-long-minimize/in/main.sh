a  &&  b
