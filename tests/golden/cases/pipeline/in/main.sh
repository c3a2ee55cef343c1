a|b |  c
a |
  b
{ x; } | ( y ) | z
p | # note
q
