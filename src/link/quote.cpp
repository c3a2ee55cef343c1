// Quoting a file's text as one word.
#include "quote.hpp"

#include "parse.hpp"
#include "printer.hpp"

// Both functions return the text with its surrounding quotes: single quotes keep every character
// literal, double quotes leave expansions live.
std::string single_quoted(const std::string& text) {
  std::string out = "'";
  out.reserve(text.size() + 2);
  for (char c : text) {
    // No escape works inside single quotes, so the quote closes, an escaped one follows and it
    // reopens: a'b gives 'a'\''b'.
    if (c == '\'')
      out += "'\\''";
    else
      out += c;
  }
  return out + "'";
}

std::string double_quoted(const std::string& text, grammar language, int nesting) {
  const char* in = text.c_str();
  const auto size = static_cast<uint32_t>(text.size());
  const parse_setting how{language, "", nesting};
  std::string out = "\"";
  out.reserve(text.size() + 2);
  for (uint32_t i = 0; i < size;) {
    char c = in[i];
    // Copied whole, because quotes inside an expansion are its own syntax and must not gain
    // backslashes. At the last character, in[i + 1] is the terminating NUL.
    if (c == '`' || (c == '$' && (in[i + 1] == '(' || in[i + 1] == '{'))) {
      uint32_t end = expansion_end(in, size, i, how);
      out.append(in + i, end - i);
      i = end;
      continue;
    }
    if (c == '\\' || c == '"') out += '\\';
    out += c;
    i++;
  }
  return out + "\"";
}
