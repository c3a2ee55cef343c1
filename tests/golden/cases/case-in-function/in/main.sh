f() {
  case $1 in
    -h) usage ;;
  esac
}
