echo util-inc2
