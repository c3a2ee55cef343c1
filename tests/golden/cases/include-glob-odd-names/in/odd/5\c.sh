echo backslash-c
