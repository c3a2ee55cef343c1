# shells: bash
coproc cat
echo hi >&"${COPROC[1]}"; exec {COPROC[1]}>&-; read -r l <&"${COPROC[0]}"; echo "got $l"; wait
coproc up { tr a-z A-Z; }
echo abc >&"${up[1]}"; exec {up[1]}>&-; read -r l <&"${up[0]}"; echo "got $l"; wait
coproc ( echo sub )
read -r l <&"${COPROC[0]}"; echo "got $l"; wait
