echo start
%include lib.sh
echo end
