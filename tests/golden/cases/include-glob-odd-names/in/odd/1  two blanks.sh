echo 'two blanks'
