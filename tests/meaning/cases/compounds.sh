# shells: bash
if (true) then echo then; fi
for ((i = 0; i < 3; i++)); do printf '%s ' "$i"; done; echo
select x in a; do break; done </dev/null
case "$1" in -h|--help) echo help ;; (*) echo other ;& x) echo fell ;; esac
f() ( echo subshell-body )
f
function g { echo g; }
g
! false && echo negated
shopt -s extglob
touch a.txt b.log
echo !(*.log)
diff <(echo x) <(echo x) && echo same
