x=$(%resolve -d printf %s 'a $(b')
