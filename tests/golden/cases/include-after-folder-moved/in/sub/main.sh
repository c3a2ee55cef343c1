#!/bin/sh
%resolve sh -c 'mv ../sub ../moved && echo :'
%include x.sh
%include ../moved/x.sh
