alias x=echo
