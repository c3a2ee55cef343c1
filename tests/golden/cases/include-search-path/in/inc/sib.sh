echo sib-inc
