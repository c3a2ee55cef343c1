case x in a) b;; c) d; e;; "f g") h;; esac
case "$(uname)" in $(p)) q;; esac
