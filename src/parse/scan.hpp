#pragma once
// Scanning primitives shared by the parser's files: character sets, skips over
// them.
#include <cstdint>
#include <cstring>
#include <string>

#include "parse.hpp"

/// A set of characters looked up in a table.
class char_set {
 public:
  constexpr explicit char_set(const char* chars) {
    for (; *chars != '\0'; chars++) member_[static_cast<unsigned char>(*chars)] = true;
  }
  bool has(char c) const { return member_[static_cast<unsigned char>(c)]; }
  /// This set and `c`, which may be the NUL character.
  constexpr char_set with(char c) const {
    char_set out = *this;
    out.member_[static_cast<unsigned char>(c)] = true;
    return out;
  }

 private:
  bool member_[256] = {};
};

constexpr char_set blanks(" \t");
/// What ends a word outside quotes.
constexpr char_set word_terminators(" \t|&;\n()");
/// What ends a word list: a separator, a comment, a parenthesis.
constexpr char_set list_separators("&|;\n#()");
/// What may end a word or start a quote, an expansion or an operator inside it.
constexpr char_set word_specials(" \t|&;\n()\\\"'`$<>");

/// First index at or after `start` whose character is not in `set`; `size` if none.
inline uint32_t skip_set(const char* in, uint32_t size, uint32_t start, const char_set& set) {
  uint32_t i = start;
  while (i < size && set.has(in[i])) i++;
  return i < size ? i : size;
}

/// First index at or after `start` that is neither a blank nor a line
/// continuation ("\\" and a newline); `size` if none.
inline uint32_t skip_blanks(const char* in, uint32_t size, uint32_t start) {
  uint32_t i = start;
  for (;;) {
    i = skip_set(in, size, i, blanks);
    if (i + 1 >= size || in[i] != '\\' || in[i + 1] != '\n') return i;
    i += 2;
  }
}

/// The index at or after `at` past the line continuations ("\\" and a newline)
/// that stand there: bash reads a text without them, even inside a word.
inline uint32_t skip_continuations(const char* in, uint32_t size, uint32_t at) {
  while (at + 1 < size && in[at] == '\\' && in[at + 1] == '\n') at += 2;
  return at;
}

/// First index at or after `start` whose character is in `set`; `size` if none.
inline uint32_t skip_to(const char* in, uint32_t size, uint32_t start, const char_set& set) {
  uint32_t i = start;
  while (i < size && !set.has(in[i])) i++;
  return i < size ? i : size;
}

/// The index of the newline that ends the line at `start`; `size` if none.
uint32_t line_end(const char* in, uint32_t size, uint32_t start);

/// Whether the text at `at` begins with `word`.
inline bool starts_with(const char* in, uint32_t size, uint32_t at, const char* word) {
  if (at > size) return false;
  // Mostly the first character differs, which the NUL after the text may be.
  if (in[at] != word[0]) return word[0] == '\0';
  size_t n = std::strlen(word);
  return size - at >= n && std::memcmp(in + at, word, n) == 0;
}

/// The note of an error that `--bash` would not raise.
extern const char* const bash_note;

/// First index at or after `start` whose character is not in `set`; `size` if none.
uint32_t skip_chars(const char* in, uint32_t size, uint32_t start, const char* set);
/// First index at or after `start` whose character is in `set`; `size` if none.
uint32_t skip_until(const char* in, uint32_t size, uint32_t start, const char* set);
/// Whether `word` stands at `start`, followed by a character of `end_set` or the
/// end of the text when `end_set` is given.
bool word_eq(const char* word, const char* in, uint32_t size, uint32_t start,
             const char* end_set = nullptr);
