# banner TEXT prints TEXT underlined.
%include lib/util.sh

banner() {
	echo "$1"
	underline "$1"
}
