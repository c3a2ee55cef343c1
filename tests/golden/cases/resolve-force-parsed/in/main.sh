%resolve -f -p sh -c 'echo echo   hi; exit 3'
