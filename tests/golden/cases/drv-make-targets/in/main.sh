%include "lib a.sh"
