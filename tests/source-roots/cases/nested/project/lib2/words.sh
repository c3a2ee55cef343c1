hello_word() { echo Hello; }
