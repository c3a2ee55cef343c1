x
  { echo a }
