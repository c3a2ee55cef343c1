echo brackets
