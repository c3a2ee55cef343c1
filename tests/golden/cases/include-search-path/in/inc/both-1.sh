echo both-1
