%include lib.sh ./lib.sh
%include link.sh
%include sub/../lib.sh
echo done
