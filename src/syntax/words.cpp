// What makes a word an assignment, read from its text as the shell reads a
// subscript: to the ']' that matches, past quotes, escapes and substitutions.
#include "words.hpp"

#include "util.hpp"

namespace {

constexpr size_t none = std::string_view::npos;

size_t stretch_end(std::string_view word, size_t i);

// The index past the `close` that matches the opening character at `open`,
// the pairs between counted; `none` when the word ends first.
size_t match_end(std::string_view word, size_t open, char close) {
  size_t depth = 0;
  for (size_t i = open + 1; i < word.size();) {
    if (word[i] == close && depth-- == 0) return i + 1;
    if (word[i] == word[open]) depth++;
    i = word[i] == word[open] || word[i] == close ? i + 1 : stretch_end(word, i);
  }
  return none;
}

// The index past the end of a quoted part opened at `i` that `quote` closes,
// where a backslash escapes the next character; past the word when it ends first.
size_t quote_end(std::string_view word, size_t i, char quote) {
  for (i++; i < word.size() && word[i] != quote; i++)
    if (word[i] == '\\') i++;
  return i + 1;
}

// The index past the stretch at `i`: an escaped character, a quoted part, a
// substitution, a parameter expansion, or one character. Past the word where
// it ends inside one.
size_t stretch_end(std::string_view word, size_t i) {
  switch (word[i]) {
    case '\\': return i + 2;
    case '`': return quote_end(word, i, '`');
    case '\'': {
      size_t close = word.find('\'', i + 1);
      return close == none ? word.size() : close + 1;
    }
    case '"':
      for (i++; i < word.size() && word[i] != '"';)
        i = word[i] == '\\'                    ? i + 2
            : word[i] == '$' || word[i] == '`' ? stretch_end(word, i)
                                               : i + 1;
      return i + 1;
    case '$': {
      char next = i + 1 < word.size() ? word[i + 1] : '\0';
      if (next == '\'') return quote_end(word, i + 1, '\'');
      if (next != '(' && next != '{') return i + 1;
      size_t end = match_end(word, i + 1, next == '(' ? ')' : '}');
      return end == none ? word.size() : end;
    }
    default: return i + 1;
  }
}

}  // namespace

bool assigns_variable(std::string_view word) {
  if (word.empty() || !name_start(word[0])) return false;
  size_t i = 1;
  while (i < word.size() && name_char(word[i])) i++;
  if (i < word.size() && word[i] == '[') {
    i = match_end(word, i, ']');
    if (i == none) return false;
  }
  if (i < word.size() && word[i] == '+') i++;
  return i < word.size() && word[i] == '=';
}
