echo newline
