echo hi | # don't
cat
echo 'a;   b'
true && # and
echo and
false || # or
echo or
