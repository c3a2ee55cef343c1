. ./quiet.sh
. ./sub.sh
. ./arith.sh
. ./param.sh
. ./doc.sh
. ./backq.sh
