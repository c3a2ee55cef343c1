%include "$(echo x.sh)"
