#pragma once
// The parser: recursive descent over a whole text held in memory.
//
// Every parse function takes the text (NUL-terminated), its length and a start
// index, and returns what it built with the index at which its caller goes on.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "struc.hpp"

/// The name of the file whose text is being parsed; named by every parse error.
extern std::string g_origin;
/// Read the whole bash language; else the smaller grammar, which refuses what
/// it does not know.
extern bool opt_bash;

/// The deepest nesting of substitutions, expansions, subshells, groups, functions
/// and case statements that the parser accepts; deeper is a parse error, so that
/// neither parsing nor generating nor freeing a tree runs out of stack.
/// bench/nesting.sh measures the stack it takes.
constexpr int max_nesting = 256;

/// The longest text the parser takes: it indexes texts with 32 bits, and errors
/// locate with signed ones.
constexpr uint32_t max_text_size = INT32_MAX;

/// One level of nesting, open while it lives. The parser opens one for each nested
/// construct; the generator opens one for each body it writes, so that a text that
/// a linker command parses there starts at that level.
class nesting_level {
 public:
  nesting_level() { ++open_; }
  ~nesting_level() { --open_; }
  nesting_level(const nesting_level&) = delete;
  nesting_level& operator=(const nesting_level&) = delete;
  /// The levels open now.
  static int open() { return open_; }

 private:
  static inline int open_ = 0;
};

/// First index at or after `start` whose character is not in `set`; `size` if none.
uint32_t skip_chars(const char* in, uint32_t size, uint32_t start, const char* set);
/// First index at or after `start` whose character is in `set`; `size` if none.
uint32_t skip_until(const char* in, uint32_t size, uint32_t start, const char* set);
/// First index at or after `start` that is neither a blank nor a newline nor,
/// with `comments`, inside a comment. Passing a newline ends a line, so the
/// bodies of the here-documents pending there are read on the way.
uint32_t skip_lines(const char* in, uint32_t size, uint32_t start, bool comments);
/// First index at or after `start` that is neither a blank nor inside a comment;
/// the bodies of pending here-documents are read at the first newline passed.
inline uint32_t skip_unread(const char* in, uint32_t size, uint32_t start) {
  // Mostly a word begins right here, which is told without a call.
  char c = start < size ? in[start] : ' ';
  if (c != ' ' && c != '\t' && c != '\n' && c != '#' && c != '\\') return start;
  return skip_lines(in, size, start, true);
}
/// Whether `word` stands at `start`, followed by a character of `end_set` or the
/// end of the text when `end_set` is given.
bool word_eq(const char* word, const char* in, uint32_t size, uint32_t start,
             const char* end_set = nullptr);

/// printf-style formatting into a string.
template <class... Args>
std::string strf(const char* format, Args... args) {
  int n = std::snprintf(nullptr, 0, format, args...);
  if (n < 0) throw std::runtime_error("Error during formatting.");
  std::string out(static_cast<size_t>(n) + 1, '\0');
  std::snprintf(out.data(), out.size(), format, args...);
  out.resize(static_cast<size_t>(n));
  return out;
}

/// One word: quotes, `${...}`, backquotes, `$((...))` and here-document operators
/// are stretches of it; `$(...)` substitutions become pieces of their own.
std::pair<arg, uint32_t> parse_arg(const char* in, uint32_t size, uint32_t start);
/// The index past the expansion that starts at `at` as double quotes read it:
/// "$(...)", "$((...))", "${...}" or a backquoted substitution. Raises when the
/// text ends inside it.
uint32_t expansion_end(const char* in, uint32_t size, uint32_t at);
/// Words separated by blanks, up to the first list separator.
std::pair<arglist, uint32_t> parse_arglist(const char* in, uint32_t size, uint32_t start);
std::pair<pipeline, uint32_t> parse_pipeline(const char* in, uint32_t size, uint32_t start);
/// Pipelines joined by && and ||, up to and including the list's terminator.
std::pair<condlist, uint32_t> parse_condlist(const char* in, uint32_t size, uint32_t start);
/// The body after '(' (of a subshell or of "$("), up to just past the matching ')'.
std::pair<block, uint32_t> parse_subshell(const char* in, uint32_t size, uint32_t start);
/// The body after '{', up to just past the matching '}'.
std::pair<block, uint32_t> parse_brace(const char* in, uint32_t size, uint32_t start);
/// The body after "name()", which must be a brace group.
std::pair<block, uint32_t> parse_function(const char* in, uint32_t size, uint32_t start);
/// A case statement from its subject word to just past "esac".
std::pair<block, uint32_t> parse_case(const char* in, uint32_t size, uint32_t start);
/// A whole text: an optional #! line, then lists; here-document bodies go to
/// the lists that hold their operators.
block parse(const char* in, uint32_t size);

/// Reads a whole text as `parse` does, one top-level list at a time, so that a
/// caller can write and free each before the next is read. The parser state
/// of the text lives as long as the reader: parses made meanwhile nest in it.
class list_reader {
 public:
  struct state;

  list_reader(const char* in, uint32_t size);
  ~list_reader();
  list_reader(const list_reader&) = delete;
  list_reader& operator=(const list_reader&) = delete;

  /// The text's #! line, or empty.
  const std::string& shebang() const;
  /// The next list with its here-document bodies, or the next lists of a line
  /// whose first ones ended before their bodies were read; empty at the end.
  std::vector<condlist> next();

 private:
  std::unique_ptr<state> state_;
};

/// Raises "WHAT 'NAME': File too large" when a text of `size` bytes is longer
/// than the parser takes.
void check_text_size(const char* what, const std::string& name, size_t size);
/// The whole content of a file; raises std::runtime_error, naming the file
/// `name`, when it cannot be read.
std::string import_file(const std::string& path, const std::string& name);
inline std::string import_file(const std::string& path) { return import_file(path, path); }
