echo bc
