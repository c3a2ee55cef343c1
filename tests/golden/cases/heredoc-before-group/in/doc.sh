cat <<F
from doc
F
read -r line
echo "doc $line"
