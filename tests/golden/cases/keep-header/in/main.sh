#!/bin/sh
# Copyright 2026 The Authors.
#
#   Licensed under the terms of the licence   .
	# shellcheck disable=SC2034 # indented, with a second '#'
x=1 # a comment after a command is dropped
# and so are the comments after the first command
%include lib.sh
