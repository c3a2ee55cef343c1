#!/bin/sh -e
# comment
echo  hi
