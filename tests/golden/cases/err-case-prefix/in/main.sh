casefile x
