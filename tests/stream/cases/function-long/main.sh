#!/bin/sh
# A body of many lists, read in several batches.
long() {
	echo list 0 && printf '%s\n' "$1" | tr a-z A-Z
	cat <<EOF1; echo after 1
body 1 $HOME
EOF1
	inner2() {
		echo inner 2
		x2=$(echo sub 2)
	} >/dev/null; inner2
	case $1 in a3) echo a ;; *) echo other 3 ;; esac
	sleep 0 &
	if true; then echo then 4; else echo else 4; fi; < /dev/null
	# a comment in the body, 5
	for w in a b c; do echo "$w" 5; done

	echo list 6 && printf '%s\n' "$1" | tr a-z A-Z
	cat <<EOF7; echo after 7
body 7 $HOME
EOF7
	inner8() {
		echo inner 8
		x8=$(echo sub 8)
	} >/dev/null; inner8
	case $1 in a9) echo a ;; *) echo other 9 ;; esac
	sleep 0 &
	if true; then echo then 10; else echo else 10; fi; < /dev/null
	# a comment in the body, 11
	for w in a b c; do echo "$w" 11; done

	echo list 12 && printf '%s\n' "$1" | tr a-z A-Z
	cat <<EOF13; echo after 13
body 13 $HOME
EOF13
	inner14() {
		echo inner 14
		x14=$(echo sub 14)
	} >/dev/null; inner14
	case $1 in a15) echo a ;; *) echo other 15 ;; esac
	sleep 0 &
	if true; then echo then 16; else echo else 16; fi; < /dev/null
	# a comment in the body, 17
	for w in a b c; do echo "$w" 17; done

	echo list 18 && printf '%s\n' "$1" | tr a-z A-Z
	cat <<EOF19; echo after 19
body 19 $HOME
EOF19
	inner20() {
		echo inner 20
		x20=$(echo sub 20)
	} >/dev/null; inner20
	case $1 in a21) echo a ;; *) echo other 21 ;; esac
	sleep 0 &
	if true; then echo then 22; else echo else 22; fi; < /dev/null
	# a comment in the body, 23
	for w in a b c; do echo "$w" 23; done

	echo list 24 && printf '%s\n' "$1" | tr a-z A-Z
	cat <<EOF25; echo after 25
body 25 $HOME
EOF25
	inner26() {
		echo inner 26
		x26=$(echo sub 26)
	} >/dev/null; inner26
	case $1 in a27) echo a ;; *) echo other 27 ;; esac
	sleep 0 &
	if true; then echo then 28; else echo else 28; fi; < /dev/null
	# a comment in the body, 29
	for w in a b c; do echo "$w" 29; done

	echo list 30 && printf '%s\n' "$1" | tr a-z A-Z
	cat <<EOF31; echo after 31
body 31 $HOME
EOF31
	inner32() {
		echo inner 32
		x32=$(echo sub 32)
	} >/dev/null; inner32
	case $1 in a33) echo a ;; *) echo other 33 ;; esac
	sleep 0 &
	if true; then echo then 34; else echo else 34; fi; < /dev/null
	# a comment in the body, 35
	for w in a b c; do echo "$w" 35; done

	echo list 36 && printf '%s\n' "$1" | tr a-z A-Z
	cat <<EOF37; echo after 37
body 37 $HOME
EOF37
	inner38() {
		echo inner 38
		x38=$(echo sub 38)
	} >/dev/null; inner38
	case $1 in a39) echo a ;; *) echo other 39 ;; esac
	sleep 0 &
	if true; then echo then 40; else echo else 40; fi; < /dev/null
	# a comment in the body, 41
	for w in a b c; do echo "$w" 41; done

	echo list 42 && printf '%s\n' "$1" | tr a-z A-Z
	cat <<EOF43; echo after 43
body 43 $HOME
EOF43
	inner44() {
		echo inner 44
		x44=$(echo sub 44)
	} >/dev/null; inner44
	case $1 in a45) echo a ;; *) echo other 45 ;; esac
	sleep 0 &
	if true; then echo then 46; else echo else 46; fi; < /dev/null
	# a comment in the body, 47
	for w in a b c; do echo "$w" 47; done

	echo list 48 && printf '%s\n' "$1" | tr a-z A-Z
	cat <<EOF49; echo after 49
body 49 $HOME
EOF49
	inner50() {
		echo inner 50
		x50=$(echo sub 50)
	} >/dev/null; inner50
	case $1 in a51) echo a ;; *) echo other 51 ;; esac
	sleep 0 &
	if true; then echo then 52; else echo else 52; fi; < /dev/null
	# a comment in the body, 53
	for w in a b c; do echo "$w" 53; done

	echo list 54 && printf '%s\n' "$1" | tr a-z A-Z
	cat <<EOF55; echo after 55
body 55 $HOME
EOF55
	inner56() {
		echo inner 56
		x56=$(echo sub 56)
	} >/dev/null; inner56
	case $1 in a57) echo a ;; *) echo other 57 ;; esac
	sleep 0 &
	if true; then echo then 58; else echo else 58; fi; < /dev/null
	# a comment in the body, 59
	for w in a b c; do echo "$w" 59; done

	echo list 60 && printf '%s\n' "$1" | tr a-z A-Z
	cat <<EOF61; echo after 61
body 61 $HOME
EOF61
	inner62() {
		echo inner 62
		x62=$(echo sub 62)
	} >/dev/null; inner62
	case $1 in a63) echo a ;; *) echo other 63 ;; esac
	sleep 0 &
	if true; then echo then 64; else echo else 64; fi; < /dev/null
	# a comment in the body, 65
	for w in a b c; do echo "$w" 65; done

	echo list 66 && printf '%s\n' "$1" | tr a-z A-Z
	cat <<EOF67; echo after 67
body 67 $HOME
EOF67
	inner68() {
		echo inner 68
		x68=$(echo sub 68)
	} >/dev/null; inner68
	case $1 in a69) echo a ;; *) echo other 69 ;; esac
	sleep 0 &
	if true; then echo then 70; else echo else 70; fi; < /dev/null
	# a comment in the body, 71
	for w in a b c; do echo "$w" 71; done

	echo list 72 && printf '%s\n' "$1" | tr a-z A-Z
	cat <<EOF73; echo after 73
body 73 $HOME
EOF73
	inner74() {
		echo inner 74
		x74=$(echo sub 74)
	} >/dev/null; inner74
	case $1 in a75) echo a ;; *) echo other 75 ;; esac
	sleep 0 &
	if true; then echo then 76; else echo else 76; fi; < /dev/null
	# a comment in the body, 77
	for w in a b c; do echo "$w" 77; done

	echo list 78 && printf '%s\n' "$1" | tr a-z A-Z
	cat <<EOF79; echo after 79
body 79 $HOME
EOF79
	inner80() {
		echo inner 80
		x80=$(echo sub 80)
	} >/dev/null; inner80
	case $1 in a81) echo a ;; *) echo other 81 ;; esac
	sleep 0 &
	if true; then echo then 82; else echo else 82; fi; < /dev/null
	# a comment in the body, 83
	for w in a b c; do echo "$w" 83; done

	echo list 84 && printf '%s\n' "$1" | tr a-z A-Z
	cat <<EOF85; echo after 85
body 85 $HOME
EOF85
	inner86() {
		echo inner 86
		x86=$(echo sub 86)
	} >/dev/null; inner86
	case $1 in a87) echo a ;; *) echo other 87 ;; esac
	sleep 0 &
	if true; then echo then 88; else echo else 88; fi; < /dev/null
	# a comment in the body, 89
	for w in a b c; do echo "$w" 89; done

	echo list 90 && printf '%s\n' "$1" | tr a-z A-Z
	cat <<EOF91; echo after 91
body 91 $HOME
EOF91
	inner92() {
		echo inner 92
		x92=$(echo sub 92)
	} >/dev/null; inner92
	case $1 in a93) echo a ;; *) echo other 93 ;; esac
	sleep 0 &
	if true; then echo then 94; else echo else 94; fi; < /dev/null
	# a comment in the body, 95
	for w in a b c; do echo "$w" 95; done

	echo list 96 && printf '%s\n' "$1" | tr a-z A-Z
	cat <<EOF97; echo after 97
body 97 $HOME
EOF97
	inner98() {
		echo inner 98
		x98=$(echo sub 98)
	} >/dev/null; inner98
	case $1 in a99) echo a ;; *) echo other 99 ;; esac
	sleep 0 &
	if true; then echo then 100; else echo else 100; fi; < /dev/null
	# a comment in the body, 101
	for w in a b c; do echo "$w" 101; done

	echo list 102 && printf '%s\n' "$1" | tr a-z A-Z
	cat <<EOF103; echo after 103
body 103 $HOME
EOF103
	inner104() {
		echo inner 104
		x104=$(echo sub 104)
	} >/dev/null; inner104
	case $1 in a105) echo a ;; *) echo other 105 ;; esac
	sleep 0 &
	if true; then echo then 106; else echo else 106; fi; < /dev/null
	# a comment in the body, 107
	for w in a b c; do echo "$w" 107; done

	echo list 108 && printf '%s\n' "$1" | tr a-z A-Z
	cat <<EOF109; echo after 109
body 109 $HOME
EOF109
	inner110() {
		echo inner 110
		x110=$(echo sub 110)
	} >/dev/null; inner110
	case $1 in a111) echo a ;; *) echo other 111 ;; esac
	sleep 0 &
	if true; then echo then 112; else echo else 112; fi; < /dev/null
	# a comment in the body, 113
	for w in a b c; do echo "$w" 113; done

	echo list 114 && printf '%s\n' "$1" | tr a-z A-Z
	cat <<EOF115; echo after 115
body 115 $HOME
EOF115
	inner116() {
		echo inner 116
		x116=$(echo sub 116)
	} >/dev/null; inner116
	case $1 in a117) echo a ;; *) echo other 117 ;; esac
	sleep 0 &
	if true; then echo then 118; else echo else 118; fi; < /dev/null
	# a comment in the body, 119
	for w in a b c; do echo "$w" 119; done

	echo list 120 && printf '%s\n' "$1" | tr a-z A-Z
	cat <<EOF121; echo after 121
body 121 $HOME
EOF121
	inner122() {
		echo inner 122
		x122=$(echo sub 122)
	} >/dev/null; inner122
	case $1 in a123) echo a ;; *) echo other 123 ;; esac
	sleep 0 &
	if true; then echo then 124; else echo else 124; fi; < /dev/null
	# a comment in the body, 125
	for w in a b c; do echo "$w" 125; done

	echo list 126 && printf '%s\n' "$1" | tr a-z A-Z
	cat <<EOF127; echo after 127
body 127 $HOME
EOF127
	inner128() {
		echo inner 128
		x128=$(echo sub 128)
	} >/dev/null; inner128
	case $1 in a129) echo a ;; *) echo other 129 ;; esac
	sleep 0 &
	if true; then echo then 130; else echo else 130; fi; < /dev/null
	# a comment in the body, 131
	for w in a b c; do echo "$w" 131; done

	echo list 132 && printf '%s\n' "$1" | tr a-z A-Z
	cat <<EOF133; echo after 133
body 133 $HOME
EOF133
	inner134() {
		echo inner 134
		x134=$(echo sub 134)
	} >/dev/null; inner134
	case $1 in a135) echo a ;; *) echo other 135 ;; esac
	sleep 0 &
	if true; then echo then 136; else echo else 136; fi; < /dev/null
	# a comment in the body, 137
	for w in a b c; do echo "$w" 137; done

	echo list 138 && printf '%s\n' "$1" | tr a-z A-Z
	cat <<EOF139; echo after 139
body 139 $HOME
EOF139
	inner140() {
		echo inner 140
		x140=$(echo sub 140)
	} >/dev/null; inner140
	case $1 in a141) echo a ;; *) echo other 141 ;; esac
	sleep 0 &
	if true; then echo then 142; else echo else 142; fi; < /dev/null
	# a comment in the body, 143
	for w in a b c; do echo "$w" 143; done

	echo list 144 && printf '%s\n' "$1" | tr a-z A-Z
	cat <<EOF145; echo after 145
body 145 $HOME
EOF145
	inner146() {
		echo inner 146
		x146=$(echo sub 146)
	} >/dev/null; inner146
	case $1 in a147) echo a ;; *) echo other 147 ;; esac
	sleep 0 &
	if true; then echo then 148; else echo else 148; fi; < /dev/null
	# a comment in the body, 149
	for w in a b c; do echo "$w" 149; done

	echo list 150 && printf '%s\n' "$1" | tr a-z A-Z
	cat <<EOF151; echo after 151
body 151 $HOME
EOF151
	inner152() {
		echo inner 152
		x152=$(echo sub 152)
	} >/dev/null; inner152
	case $1 in a153) echo a ;; *) echo other 153 ;; esac
	sleep 0 &
	if true; then echo then 154; else echo else 154; fi; < /dev/null
	# a comment in the body, 155
	for w in a b c; do echo "$w" 155; done

	echo list 156 && printf '%s\n' "$1" | tr a-z A-Z
	cat <<EOF157; echo after 157
body 157 $HOME
EOF157
	inner158() {
		echo inner 158
		x158=$(echo sub 158)
	} >/dev/null; inner158
	case $1 in a159) echo a ;; *) echo other 159 ;; esac
	sleep 0 &
	if true; then echo then 160; else echo else 160; fi; < /dev/null
	# a comment in the body, 161
	for w in a b c; do echo "$w" 161; done

	echo list 162 && printf '%s\n' "$1" | tr a-z A-Z
	cat <<EOF163; echo after 163
body 163 $HOME
EOF163
	inner164() {
		echo inner 164
		x164=$(echo sub 164)
	} >/dev/null; inner164
	case $1 in a165) echo a ;; *) echo other 165 ;; esac
	sleep 0 &
	if true; then echo then 166; else echo else 166; fi; < /dev/null
	# a comment in the body, 167
	for w in a b c; do echo "$w" 167; done

	echo list 168 && printf '%s\n' "$1" | tr a-z A-Z
	cat <<EOF169; echo after 169
body 169 $HOME
EOF169
	echo last
}
long x
