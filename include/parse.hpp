#pragma once
// The parser: recursive descent over a whole text held in memory, by a parser
// object that each call below makes for its text.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "struc.hpp"

class parser;

/// The language a parser reads.
enum class grammar : bool {
  posix,  ///< the smaller grammar, which refuses what it does not know
  bash,   ///< the whole bash language
};

/// What a parser is told about its text besides the text itself.
struct parse_setting {
  grammar language = grammar::posix;
  std::string origin;  ///< the name that parse errors give the text
  int nesting = 0;     ///< the levels of nesting open around the text
};

/// The deepest nesting of substitutions, expansions, subshells, groups, functions
/// and case statements that the parser accepts; deeper is a parse error, so that
/// neither parsing nor generating nor freeing a tree runs out of stack.
/// bench/nesting.sh measures the stack it takes.
constexpr int max_nesting = 256;

/// The longest text the parser takes: it indexes texts with 32 bits, and errors
/// locate with signed ones.
constexpr uint32_t max_text_size = INT32_MAX;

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

/// The word at `start` of the text `in` of `size` bytes, NUL-terminated, with
/// the index after it: quotes, `${...}`, backquotes, `$((...))` and
/// here-document operators are stretches of it; `$(...)` substitutions become
/// pieces of their own.
std::pair<arg, uint32_t> parse_arg(const char* in, uint32_t size, uint32_t start,
                                   const parse_setting& how);
/// The index past the expansion that starts at `at` as double quotes read it:
/// "$(...)", "$((...))", "${...}" or a backquoted substitution. Raises when the
/// text ends inside it.
uint32_t expansion_end(const char* in, uint32_t size, uint32_t at, const parse_setting& how);
/// A whole text, NUL-terminated at `size`: an optional #! line, then lists;
/// here-document bodies go to the lists that hold their operators.
block parse(const char* in, uint32_t size, const parse_setting& how);

/// A part of a text that `list_reader::next_pieces` gives.
struct text_piece {
  enum kind : uint8_t {
    list,    ///< a list of the top level or of a function body open
    opens,   ///< a list that starts with a function definition: `cl` holds the
             ///< function without its body, whose lists come next
    closes,  ///< that body closes: `cl` is the whole list but for the body's lists
  };
  explicit text_piece(kind how, condlist cl = {}) : how(how), cl(std::move(cl)) {}

  kind how;
  condlist cl;
};

/// Reads a whole text as `parse` does, one top-level list at a time, so that a
/// caller can write and free each before the next is read. The text must
/// outlive the reader. The trees of the lists that one call of `next` gives
/// live in memory of the reader's that the third call after it reuses: the
/// caller drops them before.
class list_reader {
 public:
  list_reader(const char* in, uint32_t size, const parse_setting& how);
  ~list_reader();
  list_reader(const list_reader&) = delete;
  list_reader& operator=(const list_reader&) = delete;

  /// The text's #! line, or empty.
  const std::string& shebang() const;
  /// The next list with its here-document bodies, or the next lists of a line
  /// whose first ones ended before their bodies were read; empty at the end.
  std::vector<condlist> next();
  /// As `next`, but a list of the top level, or of a body so given, that
  /// starts with "NAME() {" (in bash also "function NAME() {"), NAME a plain
  /// word, comes in pieces: its head, the body's lists a few at a time, then
  /// the rest of the list after the '}'. A reader gives lists by one of the
  /// two only; the trees of one call's pieces live as those of `next` do.
  std::vector<text_piece> next_pieces();

 private:
  template <class Read>
  auto read(Read read_lists);

  parse_setting how_;
  // Before the parser, which may hold items of a list that an error cut short.
  std::array<std::unique_ptr<tree_arena>, 3> arenas_;
  size_t calls_ = 0;
  std::unique_ptr<parser> parser_;
};

/// Raises "WHAT 'NAME': File too large" when a text of `size` bytes is longer
/// than the parser takes.
void check_text_size(const char* what, const std::string& name, size_t size);
/// Raised for a file longer than it may be: "Cannot read 'NAME': File too large".
struct text_too_large : std::runtime_error {
  text_too_large(const std::string& message, bool sized)
      : std::runtime_error(message), sized(sized) {}
  /// A regular file whose size passes the bound, though not the parser's
  /// own, known before it was read.
  bool sized;
};
/// The whole content of a file, read no further than `limit` bytes (a longer
/// one raises text_too_large before it is read, or as soon as the read passes
/// them, so a device that never ends too); raises std::runtime_error, naming
/// the file `name`, when it cannot be read.
std::string import_file(const std::string& path, const std::string& name, size_t limit);
