echo plugin one
