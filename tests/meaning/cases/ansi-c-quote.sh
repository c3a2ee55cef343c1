# shells: bash
echo $'it\'s a;   b'
echo $'tab\there'
