%include here.sh
%include lib/a.sh
%include util.sh
%include 'g'*.sh
%include both-*.sh
