count() { echo "$# words"; }
