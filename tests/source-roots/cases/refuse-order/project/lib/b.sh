B=b
# A use in a file that stays as written, which is read where it lies.
[ -d "$ROOT" ] || B=none
