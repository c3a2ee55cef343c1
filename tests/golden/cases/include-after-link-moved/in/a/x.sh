echo from a
