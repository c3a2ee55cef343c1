echo x |& cat
echo y|&cat
