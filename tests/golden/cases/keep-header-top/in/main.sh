# No #! line: the comments at the top are kept,
# up to the first line that is no comment.

# This one follows a blank line.
f() { echo f; }
f
