case x in esac
case x in a) ;; esac
case x in a) b; esac
case x in a) b & esac
