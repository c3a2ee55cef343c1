EARLY=early
