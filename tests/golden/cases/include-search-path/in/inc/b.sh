echo b-inc
