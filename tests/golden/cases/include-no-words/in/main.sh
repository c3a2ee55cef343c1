%include
echo x
