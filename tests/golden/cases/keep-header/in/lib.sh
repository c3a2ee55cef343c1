#!/bin/sh
# An included file's header is dropped.
echo "$x"
