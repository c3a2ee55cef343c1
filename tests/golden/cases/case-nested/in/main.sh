case x in a) case y in b) c;; esac;; esac
v=$(case x in a) b;; esac)
