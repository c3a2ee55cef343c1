# "case" after reserved words in substitutions: without an item the smaller
# grammar keeps it as words; with one, only --bash links the script.
x=$(if true; then case a in esac; echo "a  b"; fi)
echo "$x"
x=$(if true; then case a in
esac
echo "c  d"; fi)
echo "$x"
x=$(echo case a in a)
echo "$x"
x="$(if true; then case a in a) echo "e  f";; esac; fi)"
echo "$x"
x=$(for i in 1; do case $i in 1) echo "g  h";; esac; done)
echo "$x"
x=$(if false; then :; else { case a in a) echo "i  j";; esac; }; fi)
echo "$x"
x=$(while ! case a in a) true;; esac; do :; done; echo "k  l")
echo "$x"
