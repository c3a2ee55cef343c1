#pragma once
// Where a command substitution stands in its word, and what of a text written
// in its place the shell would read as more than that text.
#include <cstddef>
#include <string>

class arg;

/// The quoting around a command substitution, read from the word before it.
struct word_place {
  bool double_quoted = false;  ///< inside double quotes
  bool arithmetic = false;     ///< inside "$((...))", "((...))" or "$[...]"
  bool word_start = false;     ///< nothing of the word stands before it
  char before = 0;             ///< the character right before it; 0 for none or a substitution
  /// What ends the expansion that holds it: '}' inside "${...}", ']' inside
  /// "$[...]"; 0 for none.
  char closer = 0;
};

/// The place of the substitution that is piece `piece` of `word`.
word_place place_in_word(const arg& word, size_t piece);

/// The index of the first byte of `text` that, written at `place` in place of
/// the substitution, the shell reads as code or as the end of the word (a
/// blank, an operator, a quote, an expansion, an escape); npos for none.
/// Inside double quotes these are '"', '`', '$' and '\'; in arithmetic, where
/// blanks and operators are the expression's own, these and ')'.
size_t first_code_byte(const std::string& text, const word_place& place);
