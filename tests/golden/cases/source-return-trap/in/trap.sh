trap 'echo "a file returned"' RETURN
