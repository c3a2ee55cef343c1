. ./lib.sh
f() { . ./lib.sh; }
f
%include dot.sh
source ./lib.sh
