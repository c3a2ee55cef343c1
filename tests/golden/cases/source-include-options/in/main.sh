. ./lib.sh
%include -- -dot.sh
