x='a;b|c'
echo ${x%%;*} ${x//|/,} ${x:-a (b)} "${x#"a;"}" ${x:+'}'}
echo ${x:-$(%resolve echo dflt)} ${x:-$(echo a; echo b)}
