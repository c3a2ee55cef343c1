#!/bin/sh
# Greets, then tidies up with a helper that is not there.
%include lib/util.sh
greet "$@"
tidy
