echo util-inc
%include sib.sh
