// Indentation and text splitting.
#include "util.hpp"

#include <algorithm>

// Makes indentation, tells which characters a name may hold, splits text and measures how far two
// strings are apart. A depth of zero or less indents by nothing.
std::string indent(int depth) {
  std::string out;
  append_indent(out, depth);
  return out;
}

void append_indent(std::string& out, int depth) {
  if (depth <= 0) return;
  if constexpr (indenting_string.size() == 1)
    out.append(static_cast<size_t>(depth), indenting_string[0]);
  else
    for (int i = 0; i < depth; i++) out += indenting_string;
}

bool name_start(char c) { return c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool name_char(char c) { return name_start(c) || (c >= '0' && c <= '9'); }

std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> pieces;
  size_t start = 0;
  // A separator at the end adds no empty piece, but one inside does: "a::b:" gives "a", "" and
  // "b".
  while (start < text.size()) {
    size_t end = text.find(separator, start);
    if (end == std::string::npos) end = text.size();
    pieces.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return pieces;
}

// After pass i, `row[j]` is the distance from the first i characters of `a` to the first j of `b`.
size_t edit_distance(const std::string& a, const std::string& b) {
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); j++) row[j] = j;
  for (size_t i = 1; i <= a.size(); i++) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); j++) {
      // Kept before it is overwritten, as the next column's diagonal.
      size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
      diagonal = above;
    }
  }
  return row[b.size()];
}
