# Bash lets a reserved word that closes a part follow a compound command
# directly, and a line continuation stands where a blank may.
if (true) then echo then; fi
while (false) do :; done
{ case a in a | \
	b) echo case ;; esac }
true && \
	{ echo brace; }
echo pipe | \
	(cat)
{ printf 'a\n' |
	while read -r x; do echo "$x"; done \
}
!
