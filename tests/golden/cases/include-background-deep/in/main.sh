{ { %include lib.sh; }; }
