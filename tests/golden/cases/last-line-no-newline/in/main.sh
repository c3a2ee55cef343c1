echo a
{ b; }