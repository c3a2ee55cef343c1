echo from lib
