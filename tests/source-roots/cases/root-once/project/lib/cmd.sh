run_cmd() { core; upper "$1"; echo "args: $#"; return 4; }
