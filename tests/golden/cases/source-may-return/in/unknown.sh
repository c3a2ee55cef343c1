r=return
$r
echo unknown
