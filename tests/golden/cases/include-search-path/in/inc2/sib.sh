echo sib-inc2
