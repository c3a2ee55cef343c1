to-file
