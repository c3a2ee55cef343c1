echo '${0}' ${x:-"${0##*/}"}
: ${FUNCNAME[0]+set}
