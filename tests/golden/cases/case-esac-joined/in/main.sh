case y in *)esac|cat
case y in y) echo a;;esac>/dev/null
case z in *) echo b
esac<&0
