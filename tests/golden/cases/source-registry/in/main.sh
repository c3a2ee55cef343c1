. ./lib.sh
%include lib.sh
. ./lib.sh
%include -f lib.sh
%include other.sh
. ./other.sh
