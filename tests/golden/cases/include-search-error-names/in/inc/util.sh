echo util
%include lib/bad.sh
