%include lib/*.sh
%include none/*.sh
