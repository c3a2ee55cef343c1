// Indentation and text splitting.
#include "util.hpp"

// Indents with one copy of this string per level, and splits text at a separator.
std::string indenting_string = "\t";

std::string indent(int depth) {
  std::string out;
  append_indent(out, depth);
  return out;
}

void append_indent(std::string& out, int depth) {
  for (int i = 0; i < depth; i++) out += indenting_string;
}

std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> pieces;
  size_t start = 0;
  // Empty text gives no pieces, and a lone separator gives one empty piece, since nothing follows
  // it.
  while (start < text.size()) {
    size_t end = text.find(separator, start);
    if (end == std::string::npos) end = text.size();
    pieces.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return pieces;
}
