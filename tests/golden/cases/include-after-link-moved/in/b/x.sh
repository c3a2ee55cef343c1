echo from b
