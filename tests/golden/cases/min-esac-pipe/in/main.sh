case x in esac | a
case y in *) b;; esac || c
