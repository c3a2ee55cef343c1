echo s
