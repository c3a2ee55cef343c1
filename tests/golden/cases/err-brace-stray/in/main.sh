# The shell reads a group after "if": its "}" closes it, and the second one
# closes nothing.
if { true; } || false; then echo yes; fi
}
