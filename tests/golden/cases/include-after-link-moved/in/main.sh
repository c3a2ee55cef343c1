#!/bin/sh
%resolve sh -c 'ln -sfn a dir && echo :'
%include dir/x.sh
%resolve sh -c 'ln -sfn b dir && echo :'
%include dir/x.sh
