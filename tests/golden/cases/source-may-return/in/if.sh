if true; then return; fi
echo if
