# A line continuation before a comment: the shell joins the lines first.
x=$(echo "a  b" \
# c )
)
echo "$x"
echo c \
	\
  # d
echo e\
#f
