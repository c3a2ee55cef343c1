\return
echo escaped
