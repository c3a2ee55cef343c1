case x in
  a