# "case" and "esac" open and close a statement only as words of their own.
casefile() { echo "casefile $*"; }
casex() { echo "casex $*"; }
esacfoo() { echo esacfoo; }
casefile in esac
case"x" in esac
case a in a) echo x
esacfoo
esac
