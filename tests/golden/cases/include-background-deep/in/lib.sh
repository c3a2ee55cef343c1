a &
