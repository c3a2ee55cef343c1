. ./body.sh
. ./after.sh
{ . ./alias.sh; }
