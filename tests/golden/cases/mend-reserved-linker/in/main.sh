%include a.sh
if true; then %include lib.sh; fi
if x; then :; else %include a.sh; fi
for i in 1; do %include a.sh; done
{ %include a.sh; }
