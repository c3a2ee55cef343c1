B=1
[ -n "$ROOT" ]
