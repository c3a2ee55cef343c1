case $1 in
  a) echo a ;;
  *)
    exit 1
    ;;
esac
