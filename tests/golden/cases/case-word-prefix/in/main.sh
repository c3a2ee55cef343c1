casefile x
case"x" in esac
