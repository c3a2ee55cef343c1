# not a shebang
  #!/bin/sh
echo a#b # trailing
echo a;# c
