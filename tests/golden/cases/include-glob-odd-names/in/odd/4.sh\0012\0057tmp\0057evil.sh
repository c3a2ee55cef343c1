echo escapes
