echo both-2
