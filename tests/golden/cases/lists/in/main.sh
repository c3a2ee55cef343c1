a && b || c &
a & b
a&&b
a &&
  b
x ||  # why
  y
c &
