{ a; } >out
{ a; }>log 2>&1
( a ) > log
{ a; }x
( a )
case x in *) y;; esac >out
