#!/bin/sh
echo start
%include lib/a.sh
