%include lib/*.sh
