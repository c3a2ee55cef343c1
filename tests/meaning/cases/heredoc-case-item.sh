# The newline after a case pattern ends the line of a here-document operator
# before it: the body follows there, and the item's commands after it.
cat <<E; case x in x)
one
E
echo item
;;
esac
cat <<E && case y in y) # comment
two
E

echo after comment
esac
