a & >&2 echo b
