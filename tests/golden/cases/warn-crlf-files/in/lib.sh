echo lib
