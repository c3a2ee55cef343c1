v=$(%resolve printf '%s\n' hi)
%resolve echo 'echo  from  resolve'
w=$(%resolve printf 'a\r\n\n\n')
%resolve printf '%s\n' -x
