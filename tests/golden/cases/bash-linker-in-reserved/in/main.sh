if true; then %include lib.sh; fi
while false; do %include lib.sh; done
cat <(%include lib.sh)
