#pragma once
// Small helpers shared by the parser, the printer and the linker: indentation,
// shell names, edit distance, splitting, and a count kept while a scope lives.
#include <string>
#include <string_view>
#include <vector>

/// The unit of indentation: one tab.
inline constexpr std::string_view indenting_string = "\t";

/// `indenting_string` repeated `depth` times; empty for depth 0 or less.
std::string indent(int depth);
/// Appends `indent(depth)` to `out`.
void append_indent(std::string& out, int depth);
/// Whether `c` may start a shell name: a letter or '_'.
bool name_start(char c);
/// Whether `c` may stand in a shell name: a letter, a digit or '_'.
bool name_char(char c);
/// The fewest insertions, deletions and substitutions of bytes that turn `a` into `b`.
size_t edit_distance(const std::string& a, const std::string& b);
/// `text` cut at each `separator`; a separator at the very end starts no empty piece.
std::vector<std::string> split(const std::string& text, char separator);

/// Adds one to a count for as long as it lives: a level of nesting or of
/// indentation.
class count_scope {
 public:
  explicit count_scope(int& count) : count_(count) { ++count_; }
  ~count_scope() { --count_; }
  count_scope(const count_scope&) = delete;
  count_scope& operator=(const count_scope&) = delete;

 private:
  int& count_;
};
