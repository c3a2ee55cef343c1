#pragma once
// The shell's reserved words and operators, one table for the parser, the
// printer and the inliner, and what makes a word an assignment.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

/// The compound command that a reserved word opens.
enum class compound_kind : uint8_t {
  none,
  if_clause,    ///< "if"
  loop,         ///< "while", "until"
  word_loop,    ///< "for", "select": a loop over words, which end at a newline
  case_clause,  ///< "case"
  group,        ///< "{"
  function,     ///< "function", before a function's name
};

/// A word that bash reads as reserved where a command may start.
struct reserved_word {
  std::string_view text;
  compound_kind opens = compound_kind::none;
  /// Ends the lists of the part before it.
  bool closes = false;
  /// The smaller grammar reads it as a word of a command, and a command's
  /// words may go on after it with another command's name, as in "if [[ a ]]".
  bool leads = false;
  /// The lists of a body follow it.
  bool body = false;
  /// Qualifies the command after it.
  bool prefix = false;
  /// Opens or ends one of the compounds that the smaller grammar reads as words.
  bool word_compound = false;
};

/// Every reserved word of bash; "[[" and "]]" are read as a test's words.
inline constexpr reserved_word reserved_words[] = {
    {.text = "!", .leads = true, .prefix = true},
    {.text = "{", .opens = compound_kind::group},
    {.text = "}", .closes = true},
    {.text = "if", .opens = compound_kind::if_clause, .leads = true, .word_compound = true},
    {.text = "elif", .closes = true, .leads = true},
    {.text = "then", .closes = true, .leads = true, .body = true},
    {.text = "else", .closes = true, .leads = true, .body = true},
    {.text = "fi", .closes = true, .word_compound = true},
    {.text = "while", .opens = compound_kind::loop, .leads = true, .word_compound = true},
    {.text = "until", .opens = compound_kind::loop, .leads = true, .word_compound = true},
    {.text = "for", .opens = compound_kind::word_loop, .word_compound = true},
    {.text = "select", .opens = compound_kind::word_loop, .word_compound = true},
    {.text = "in"},
    {.text = "do", .closes = true, .leads = true, .body = true},
    {.text = "done", .closes = true, .word_compound = true},
    {.text = "case", .opens = compound_kind::case_clause},
    {.text = "esac", .closes = true},
    {.text = "function", .opens = compound_kind::function},
    {.text = "time", .leads = true, .prefix = true},
    {.text = "coproc", .prefix = true},
};

namespace words_detail {

/// The longest reserved word.
inline constexpr size_t longest = 8;

/// The slot of a word of 1 to `longest` characters in `slots`.
constexpr size_t slot(std::string_view text) {
  return (text.size() * 6 + static_cast<unsigned char>(text.front()) +
          2u * static_cast<unsigned char>(text.back())) %
         64;
}

/// The index in `reserved_words` of the word in each slot, plus one; 0 for none.
inline constexpr std::array<uint8_t, 64> slots = [] {
  std::array<uint8_t, 64> all{};
  for (size_t k = 0; k < std::size(reserved_words); k++) {
    const std::string_view text = reserved_words[k].text;
    // Two words in one slot: change the constants of `slot`.
    if (text.empty() || text.size() > longest || all[slot(text)] != 0) throw "slot taken";
    all[slot(text)] = static_cast<uint8_t>(k + 1);
  }
  return all;
}();

}  // namespace words_detail

/// The reserved word that `text` is; nullptr when it is none.
constexpr const reserved_word* find_reserved(std::string_view text) {
  if (text.empty() || text.size() > words_detail::longest) return nullptr;
  const uint8_t k = words_detail::slots[words_detail::slot(text)];
  if (k == 0 || reserved_words[k - 1].text != text) return nullptr;
  return &reserved_words[k - 1];
}

/// What `text` opens as a reserved word; `none` when it is no reserved word.
constexpr compound_kind opens_compound(std::string_view text) {
  const reserved_word* word = find_reserved(text);
  return word == nullptr ? compound_kind::none : word->opens;
}

/// Whether a command's words may go on after `word` with another command's
/// name: a reserved word such as "if" or "then", which the smaller grammar reads
/// as an ordinary word.
constexpr bool leads_command(std::string_view word) {
  const reserved_word* reserved = find_reserved(word);
  return reserved != nullptr && reserved->leads;
}

/// The redirection operators, each before the shorter ones that start it.
inline constexpr std::string_view redirection_operators[] = {"&>>", "&>", "<<<", "<<-", "<<", "<&",
                                                             "<>",  ">>", ">&",  ">|",  "<",  ">"};

/// The length of the redirection operator that `text` starts with; 0 when none.
constexpr size_t redirection_operator_length(std::string_view text) {
  for (std::string_view op : redirection_operators)
    if (text.substr(0, op.size()) == op) return op.size();
  return 0;
}

/// The terminator of a case item that every shell reads.
inline constexpr std::string_view case_terminator = ";;";
/// The terminators of a case item that bash reads, each before the shorter
/// ones that start it.
inline constexpr std::string_view bash_case_terminators[] = {";;&", ";;", ";&"};

/// Whether `word` assigns a variable: NAME=, NAME+=, NAME[...]= or NAME[...]+=,
/// the subscript read to the ']' that matches its '[' past quotes and escapes.
bool assigns_variable(std::string_view word);
