time return
echo timed
