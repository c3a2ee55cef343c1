#!/bin/sh
echo start
. ./lib/a.sh
source 'lib/b c.sh'
. lib/"d".sh
. \./lib/a.sh
echo end
