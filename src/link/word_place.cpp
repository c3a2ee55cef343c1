// The quoting around a command substitution, and the bytes that would not
// stay text in its place.
#include "word_place.hpp"

#include <cstring>
#include <string_view>
#include <vector>

#include "struc.hpp"

namespace {

// An expansion or quote open at some point of a word.
struct open_part {
  enum kind { dquote, param, arith, bracket } what;
  int depth = 0;  // the parentheses or brackets open inside it
};

// Whether text at this point stands inside double quotes: an arithmetic
// expansion inside them is read unquoted, a "${...}" keeps their quoting.
bool quoted(const std::vector<open_part>& open) {
  for (auto part = open.rbegin(); part != open.rend(); ++part) {
    if (part->what == open_part::dquote) return true;
    if (part->what != open_part::param) return false;
  }
  return false;
}

// The index of the byte that closes the stretch opened at `at` by the quote
// character `close`, a backslash escaping the byte after it when `escapes`.
size_t stretch_end(std::string_view s, size_t at, char close, bool escapes) {
  size_t k = at + 1;
  while (k < s.size() && s[k] != close) k += escapes && s[k] == '\\' ? 2 : 1;
  return k;
}

// Follows the quotes and expansions that the literal piece `s` opens and closes.
void follow(std::string_view s, bool first, std::vector<open_part>& open) {
  // An arithmetic command "((...))" is a word of its own.
  size_t i = 0;
  if (first && s.compare(0, 2, "((") == 0) {
    open.push_back({open_part::arith});
    i = 2;
  }
  for (; i < s.size(); i++) {
    const char c = s[i];
    const char next = i + 1 < s.size() ? s[i + 1] : '\0';
    open_part* top = open.empty() ? nullptr : &open.back();
    const bool in_dquote = quoted(open);
    if (c == '\\') {
      i++;
    } else if (c == '\'' && !in_dquote) {
      i = stretch_end(s, i, '\'', false);
    } else if (c == '`') {
      i = stretch_end(s, i, '`', true);
    } else if (c == '"') {
      if (top != nullptr && top->what == open_part::dquote)
        open.pop_back();
      else
        open.push_back({open_part::dquote});
    } else if (c == '$' && next == '\'' && !in_dquote) {
      i = stretch_end(s, i + 1, '\'', true);
    } else if (c == '$' && next == '{') {
      open.push_back({open_part::param});
      i++;
    } else if (c == '$' && next == '(' && i + 2 < s.size() && s[i + 2] == '(') {
      open.push_back({open_part::arith});
      i += 2;
    } else if (c == '$' && next == '[') {
      open.push_back({open_part::bracket});
      i++;
    } else if (top != nullptr && top->what == open_part::param && c == '}') {
      open.pop_back();
    } else if (top != nullptr && top->what == open_part::arith && (c == '(' || c == ')')) {
      if (c == '(') {
        top->depth++;
      } else if (top->depth > 0) {
        top->depth--;
      } else if (next == ')') {
        open.pop_back();
        i++;
      }
    } else if (top != nullptr && top->what == open_part::bracket && (c == '[' || c == ']')) {
      if (c == '[')
        top->depth++;
      else if (top->depth-- == 0)
        open.pop_back();
    }
  }
}

}  // namespace

word_place place_in_word(const arg& word, size_t piece) {
  std::vector<open_part> open;
  // Literal pieces stand at even positions; a substitution is whole in itself.
  for (size_t k = 0; k < piece && k < word.sa.size(); k += 2) follow(word.sa[k].val, k == 0, open);
  word_place place;
  place.double_quoted = quoted(open);
  for (auto part = open.rbegin(); part != open.rend() && !place.double_quoted; ++part)
    if (part->what == open_part::arith || part->what == open_part::bracket) {
      place.arithmetic = true;
      break;
    }
  place.word_start = piece == 1 && word.sa[0].val.empty();
  std::string_view literal = word.sa[piece - 1].val;
  if (!literal.empty()) place.before = literal.back();
  if (!open.empty() && open.back().what == open_part::param) place.closer = '}';
  if (!open.empty() && open.back().what == open_part::bracket) place.closer = ']';
  return place;
}

size_t first_code_byte(const std::string& text, const word_place& place) {
  // Blanks and operators end the word, quotes and '\' change what follows,
  // '$' and '`' expand, '{' may start a brace expansion.
  const char* special = place.double_quoted ? "\"`$\\"
                        : place.arithmetic  ? ")'\"`$\\"
                                            : " \t\n;&|<>()'\"`$\\{";
  if (!place.double_quoted && !place.arithmetic && !text.empty()) {
    // A comment, or a tilde prefix where the shell expands one.
    if (text[0] == '#' && place.word_start) return 0;
    if (text[0] == '~' && (place.word_start || place.before == '=' || place.before == ':'))
      return 0;
  }
  for (size_t k = 0; k < text.size(); k++)
    if ((text[k] != '\0' && std::strchr(special, text[k]) != nullptr) ||
        (place.closer != 0 && text[k] == place.closer))
      return k;
  return std::string::npos;
}
