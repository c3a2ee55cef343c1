// Words: quotes, escapes, expansions and substitutions, and word lists.
#include "word.hpp"

#include <algorithm>
#include <bit>

#include "parser.hpp"
#include "util.hpp"
#include "words.hpp"

// A word being read into `word`: its pieces so far, and where its current
// literal piece begins.
struct word_reader {
  arg& word;
  uint32_t literal;

  // Makes room for one more piece. A word's first substitution takes room
  // for the three pieces that a word with one has: growing from one would
  // leave the smaller allocations behind in the arena. Past three the room
  // doubles, in powers of two.
  void make_room() {
    const size_t size = word.sa.size();
    if (size == word.sa.capacity()) word.sa.reserve(size < 3 ? 3 : std::bit_ceil(2 * size));
  }
  // Appends the literal piece from `literal` up to `end`.
  void add_literal(const char* in, uint32_t end) {
    make_room();
    word.sa.emplace_back().val = std::string_view(in + literal, end - literal);
  }
  // Appends a substitution piece, after the literal before it.
  subarg& add_substitution() {
    make_room();
    return word.sa.emplace_back();
  }
  // Ends the word from `start` whose last stretch ended at `end`. A word
  // without substitutions keeps no pieces: its text is its one literal piece.
  void finish(const char* in, uint32_t start, uint32_t end) {
    if (!word.sa.empty()) add_literal(in, end);
    word.raw = std::string_view(in + start, end - start);
  }
};

namespace {

// What stands around the words of a "[[ ... ]]".
constexpr char_set test_blanks(" \t\n");
// What a comment may follow: a blank or an operator character.
constexpr char_set comment_after(" \t\n;&|()<>");
// What a command may follow in a "[[" that the shell does not read as one.
constexpr char_set command_before("\n&|()");
// Where a run of a word's ordinary characters ends: what may end the word or
// open a stretch, a '[' that may open a subscript, a NUL.
constexpr char_set run_ends = word_specials.with('[').with('\0');
// What ends a single-quoted stretch.
constexpr char_set squote_end("'");
// Where a run of ordinary characters inside double quotes ends: what ends
// the quotes or opens a stretch inside them, a NUL.
constexpr char_set dquote_run_ends = char_set("\"\\`$").with('\0');
// What makes a '(' right after it an extended glob.
constexpr char_set glob_marks("@!+*?");

// What reading a stretch may add to a word and to the text's here-document
// claims, to be taken back when the stretch turns out to be something else.
class word_mark {
 public:
  word_mark(const word_reader& w, heredoc_table& docs)
      : docs_(docs), pieces_(w.word.sa.size()), literal_(w.literal), claims_(docs.claims()) {}
  void rewind(word_reader& w) const {
    w.word.sa.resize(pieces_);
    w.literal = literal_;
    docs_.unclaim(claims_);
  }

 private:
  heredoc_table& docs_;
  size_t pieces_;
  uint32_t literal_;
  size_t claims_;
};

// What the first character of a word that `parser::note_reserved_word` notes may be.
constexpr char_set noted_starts("ce{}\\");

// The word `raw` as the shell spells it when it looks for reserved words:
// without line continuations. `joined` keeps the text when it holds any.
std::string_view without_continuations(std::string_view raw, std::string& joined) {
  // Mostly a word holds no backslash, which one search tells.
  if (raw.find('\\') == std::string_view::npos || raw.find("\\\n") == std::string_view::npos)
    return raw;
  joined.clear();
  for (size_t at = 0; at < raw.size(); at++)
    if (raw.compare(at, 2, "\\\n") == 0)
      at++;
    else
      joined += raw[at];
  return joined;
}

// Whether the shell reads a reserved word after the word `raw`, which stands
// where it reads reserved words.
bool leads_reserved(std::string_view raw) {
  const reserved_word* reserved;
  if (raw.find('\\') == std::string_view::npos) {
    reserved = find_reserved(raw);
  } else {
    std::string joined;
    reserved = find_reserved(without_continuations(raw, joined));
  }
  return reserved != nullptr && (reserved->leads || reserved->opens == compound_kind::group);
}

}  // namespace

// Reads the substitution "$(...)", "<(...)" or ">(...)" whose first character
// is at `at`: appends the literal before it and a piece of kind `type` holding
// the parsed body, and returns the index just past its ')'. The substitution
// is a level of its own for here-documents.
uint32_t parser::read_substitution(uint32_t at, word_reader& w, int32_t type) {
  w.add_literal(in, at);
  auto nested = open_level(at);
  heredoc_table::level outer = docs_.enter_substitution();
  auto [body, end] = parse_subshell(at + 2);
  docs_.leave_substitution(std::move(outer));
  subarg& sub = w.add_substitution();
  sub.type = type;
  if (type == subarg::process) sub.val = std::string_view(in + at, 1);
  sub.sbsh.make(std::move(body));
  return w.literal = end;
}

// The end of a quoted stretch opened at `open` whose closing character would
// be at `k`. A text that ends inside one is refused, as every shell refuses it:
// an included text would otherwise run on into the text that includes it.
uint32_t parser::quote_end(uint32_t open, uint32_t k, const char* what) {
  if (k < size) return k + 1;
  fail(what, open);
}

uint32_t parser::read_squote(uint32_t i) { return quote_end(i, skip_to(i + 1, squote_end)); }

// A backquoted substitution, kept as written; returns the index past its closing '`'.
uint32_t parser::read_backquote(uint32_t i) {
  uint32_t k = i + 1;
  while (k < size && in[k] != '`') k += in[k] == '\\' ? 2 : 1;
  return quote_end(i, k, "Unterminated backquote");
}

// A double-quoted part from its '"' at `i`; returns the index past its closing '"'.
uint32_t parser::read_dquote(uint32_t i, word_reader& w) {
  uint32_t k = i + 1;
  while (k < size) {
    while (!dquote_run_ends.has(in[k])) k++;  // up to the NUL after the text at the latest
    if (k >= size || in[k] == '"') break;
    k = read_quoted(k, w, true);
  }
  return quote_end(i, k);
}

// "${...}" from its '$' at `i`: blanks and separators inside do not end the
// word; returns the index past its '}'.
uint32_t parser::read_param(uint32_t i, word_reader& w, bool in_dquote) {
  auto nested = open_level(i);
  uint32_t k = i + 2;
  while (k < size && in[k] != '}') k = read_quoted(k, w, in_dquote);
  return quote_end(i, k, "Unterminated parameter expansion, expecting '}'");
}

// "((...))" whose first '(' is at `open`, the text of an arithmetic expansion or
// command, with the substitutions inside added to the word. Returns the index
// past the "))", or 0 when the ')' that closes the second '(' is not followed
// by ')': the text is then a subshell inside a subshell, and the word is as
// before.
uint32_t parser::read_arith(uint32_t open, word_reader& w) {
  if (not_arith_.count(open) != 0) return 0;
  auto nested = open_level(open);
  const word_mark mark(w, docs_);
  uint32_t depth = 0, k = open + 2;
  while (k < size) {
    if (in[k] == ')' && depth == 0) {
      if (in[k + 1] == ')') return k + 2;
      break;
    }
    if (in[k] == '(') depth++;
    if (in[k] == ')') depth--;
    k = read_quoted(k, w, false);
  }
  mark.rewind(w);
  not_arith_.insert(open);
  return 0;
}

// "$'...'" from its '$' at `i`, where a backslash escapes the next character
// (a quote among them); returns the index past its closing quote.
uint32_t parser::read_ansi_c(uint32_t i) {
  uint32_t k = i + 2;
  while (k < size && in[k] != '\'') k += in[k] == '\\' ? 2 : 1;
  return quote_end(i, k);
}

// The text from the opening character at `open` up to its match `close`, the
// pairs between counted, with the substitutions inside added to the word.
// Returns the index past the match.
uint32_t parser::read_balanced(uint32_t open, char close, word_reader& w, bool in_dquote) {
  auto nested = open_level(open);
  uint32_t depth = 0, k = open + 1;
  while (k < size) {
    if (in[k] == close && depth-- == 0) return k + 1;
    if (in[k] == in[open]) depth++;
    k = in[k] == in[open] || in[k] == close ? k + 1 : read_quoted(k, w, in_dquote);
  }
  fail(strf("Expecting %s", close == ']' ? "']'" : ")"), open);
}

// Bash's "$[...]" and an array subscript, from the '[' at `open`.
uint32_t parser::read_brackets(uint32_t open, word_reader& w, bool in_dquote) {
  return read_balanced(open, ']', w, in_dquote);
}

// What starts with the '$' at `i`: an arithmetic expansion, a command
// substitution, a parameter expansion, a "$'...'" quote or just the character.
uint32_t parser::read_dollar(uint32_t i, word_reader& w, bool in_dquote) {
  if (in[i + 1] == '\'' && !in_dquote) return read_ansi_c(i);
  if (in[i + 1] == '(') {
    refuse_split_operator(i + 1, "(");
    if (in[i + 2] == '(')
      if (uint32_t end = read_arith(i + 1, w)) return end;
    return read_substitution(i, w, subarg::subshell);
  }
  if (in[i + 1] == '{') return read_param(i, w, in_dquote);
  if (in[i + 1] == '[' && bash_) return read_brackets(i + 1, w, in_dquote);
  return i + 1;
}

// One stretch inside a word from `k`: an escaped character, a quoted part, a
// backquoted substitution, a '$' expansion, or else one character. Inside
// double quotes a single quote is an ordinary character.
uint32_t parser::read_quoted(uint32_t k, word_reader& w, bool in_dquote) {
  switch (in[k]) {
    case '\\': return k + 2;
    case '"': return read_dquote(k, w);
    case '\'': return in_dquote ? k + 1 : read_squote(k);
    case '`': return read_backquote(k);
    case '$': return read_dollar(k, w, in_dquote);
  }
  return k + 1;
}

// An extended glob "@(...)", "!(...)", "+(...)", "*(...)" or "?(...)" from its
// '(' at `open`, kept as written; returns the index past its ')'.
uint32_t parser::read_glob_group(uint32_t open, word_reader& w) {
  return read_balanced(open, ')', w, false);
}

// The elements of an array assignment "NAME=(...)" from its '(' at `open`, kept
// as written but for the substitutions inside, process substitutions among
// them; a comment among them runs to the end of its line. Returns the index
// past the ')'.
uint32_t parser::read_array(uint32_t open, word_reader& w) {
  auto nested = open_level(open);
  uint32_t k = open + 1;
  while (k < size && in[k] != ')') {
    bool word_start = k == open + 1 || test_blanks.has(in[k - 1]);
    if (in[k] == '#' && word_start)
      k = line_end(k);
    else if (in[k] == '[' && word_start)
      k = read_brackets(k, w, false);  // "[KEY]=VALUE"
    else if (in[k] == '(' && k > open + 1 && glob_marks.has(in[k - 1]))
      k = read_glob_group(k, w);
    else if ((in[k] == '<' || in[k] == '>') && in[k + 1] == '(')
      k = read_substitution(k, w, subarg::process);
    else
      k = read_quoted(k, w, false);
  }
  if (k >= size) fail("Expecting )", open);
  return k + 1;
}

// What a '(' at `i` inside the word from `start` opens in the bash language: an
// array, an extended glob, or nothing (0) where it ends the word.
uint32_t parser::read_bash_paren(uint32_t start, uint32_t i, word_reader& w) {
  if (is_assignment(std::string_view(in + start, i - start))) return read_array(i, w);
  if (i > start && glob_marks.has(in[i - 1])) return read_glob_group(i, w);
  return 0;
}

// One stretch of a word from `i` (not a terminator); returns where the next begins.
uint32_t parser::read_stretch(uint32_t i, word_reader& w) {
  // Bash reads the operators ">>" and "<>" first, which no '(' may follow.
  if (bash_ && (starts_with(i, ">>(") || starts_with(i, "<>(") || starts_with(i, "&>>(")))
    fail("Unexpected token: '('", in[i] == '&' ? i + 3 : i + 2);
  if (bash_ && (in[i] == '<' || in[i] == '>') && in[i + 1] == '(')
    return read_substitution(i, w, subarg::process);
  if (in[i] == '<' && in[i + 1] == '<') return in[i + 2] == '<' ? i + 3 : docs_.read_operator(i);
  if (is_joined_operator(in, i)) return i + 2;
  if (in[i] == '<' || in[i] == '>') refuse_split_operator(i, "<>&|");
  return read_quoted(i, w, false);
}

bool is_joined_operator(const char* in, uint32_t i) {
  char c = in[i], next = in[i + 1];
  return ((c == '<' || c == '>') && next == '&') || (c == '>' && next == '|') ||
         (c == '&' && next == '>');
}

std::optional<std::pair<arg, uint32_t>> parser::parse_arith_word(uint32_t start) {
  if (in[start] != '(' || in[start + 1] != '(') return std::nullopt;
  arg word;
  word_reader w{word, start};
  uint32_t end = read_arith(start, w);
  if (end == 0) return std::nullopt;
  w.finish(in, start, end);
  return std::pair{std::move(word), end};
}

// Whether bash reads the newline at `k` inside the "[[" at `start` as part of
// it, as it does after "&&", "||" and "(", and before "]]", "&&", "||" and ")";
// the smaller grammar reads others, as the shell does, as the end of a list.
bool parser::test_newline(uint32_t start, uint32_t k) const {
  uint32_t before = k;
  while (blanks.has(in[before - 1])) before--;
  if (before > start + 3 &&
      (starts_with(before - 2, "&&") || starts_with(before - 2, "||") || in[before - 1] == '('))
    return true;
  uint32_t after = k;
  while (after < size && test_blanks.has(in[after])) after++;
  return starts_with(after, "]]") || starts_with(after, "&&") || starts_with(after, "||") ||
         (after < size && in[after] == ')');
}

// Whether the smaller grammar's scan for the "]]" of the "[[" at `start` stops
// at the stretch at `k`: where the shell reads a comment, a here-document
// body, the end of a list or the end of the group, subshell or case around the
// "[[", or a group opens (a '{' or '}' where a command starts, even glued to
// a word, as this grammar reads them), which this scan would read as words,
// the words are read one by one. `parens` counts the '(' open in the scan.
bool parser::ends_test_scan(uint32_t start, uint32_t k, int& parens) const {
  switch (in[k]) {
    case '#': return comment_after.has(in[k - 1]);
    case '<': return in[k + 1] == '<';
    case '\n': return docs_.waiting() || !test_newline(start, k);
    case ';': return true;
    case '&': return in[k + 1] != '&' && in[k - 1] != '&';
    case '(': parens++; return false;
    case ')': return parens-- == 0;
  }
  // Where the shell starts a command, after an operator or a reserved word
  // such as "!", a group opens or ends, and a case ends.
  if (in[k] != '{' && in[k] != '}' && !word_eq("esac", k, " \t\n;&|()<>")) return false;
  uint32_t before = k;
  while (blanks.has(in[before - 1])) before--;
  uint32_t word = before;
  while (word > start + 2 && !test_blanks.has(in[word - 1]) && !command_before.has(in[word - 1]))
    word--;
  return command_before.has(in[before - 1]) ||
         leads_reserved(std::string_view(in + word, before - word));
}

std::optional<std::pair<arg, uint32_t>> parser::parse_test_word(uint32_t start) {
  if (!starts_with(start, "[[")) return std::nullopt;
  // Bash reads "[[" before an operator as the reserved word, which needs a test.
  if (bash_ && start + 2 < size && !test_blanks.has(in[start + 2]) &&
      parser::reserved_at("[[", start))
    fail("Unexpected token: '" + char_name(start + 2) + "'", start + 2);
  if (!test_blanks.has(in[start + 2])) return std::nullopt;
  auto nested = open_level(start);
  arg word;
  word_reader w{word, start};
  const word_mark mark(w, docs_);
  uint32_t k = start + 2;
  int parens = 0;
  while (k < size) {
    if (in[k] == ']' && in[k + 1] == ']' && test_blanks.has(in[k - 1]) &&
        (k + 2 == size || word_terminators.has(in[k + 2]))) {
      if (parens > 0) break;  // a '(' of the smaller grammar's subshell
      w.finish(in, start, k + 2);
      return std::pair{std::move(word), k + 2};
    }
    if (!bash_ && ends_test_scan(start, k, parens)) break;
    k = read_quoted(k, w, false);
  }
  // Without "]]" the smaller grammar reads the words one by one, as ever.
  if (!bash_) {
    mark.rewind(w);
    return std::nullopt;
  }
  fail("Expecting ']]'", start);
}

bool is_name(std::string_view word) {
  if (word.empty()) return false;
  if (!name_start(word[0])) return false;
  for (char c : word.substr(1))
    if (!name_char(c)) return false;
  return true;
}

bool is_assignment(std::string_view word) {
  if (word.find("\\\n") != std::string_view::npos) {
    // Bash reads a word without its line continuations: "x=\\\n(a)" is an array.
    std::string joined;
    return is_assignment(without_continuations(word, joined));
  }
  if (word.empty() || word.back() != '=') return false;
  size_t n = word.size() - 1;
  if (n > 0 && word[n - 1] == '+') n--;
  return is_name(word.substr(0, n));
}

uint32_t parser::expansion_end(uint32_t at) {
  if (in[at] == '`') return read_backquote(at);
  arg word;
  word_reader w{word, at};
  return read_dollar(at, w, true);
}

// One word from `start`. Where an assignment may stand (`assigning`), bash
// reads the subscript of "NAME[...]" whole, blanks and parentheses included.
std::pair<arg, uint32_t> parser::read_word(uint32_t start, bool assigning) {
  // Mostly a word is ordinary characters up to a blank, a newline or a ';',
  // which is told without the frame of the whole reading.
  if (start >= size) return {arg(std::string_view(in + start, 0)), start};
  uint32_t i = start;
  while (!run_ends.has(in[i])) i++;  // up to the NUL after the text at the latest
  if (i == size || blanks.has(in[i]) || in[i] == '\n' || in[i] == ';')
    return {arg(std::string_view(in + start, i - start)), i};
  return read_word_from(start, i, assigning);
}

// The word from `start` whose ordinary characters before `i` are read.
std::pair<arg, uint32_t> parser::read_word_from(uint32_t start, uint32_t i, bool assigning) {
  std::pair<arg, uint32_t> result;  // returned in place: a word is not moved out
  word_reader w{result.first, start};
  while (i < size) {
    // Ordinary characters, up to the NUL after the text at the latest.
    while (!run_ends.has(in[i])) i++;
    if (i >= size) break;
    if (!word_specials.has(in[i])) {
      if (in[i] == '[' && assigning && i > start &&
          is_name(std::string_view(in + start, i - start))) {
        i = read_brackets(i, w, false);
        assigning = false;
      } else {
        i++;
      }
      continue;
    }
    if (in[i] == '(' && bash_)
      if (uint32_t end = read_bash_paren(start, i, w)) {
        i = end;
        continue;
      }
    if (word_terminators.has(in[i]) && !is_joined_operator(in, i)) break;
    i = i + 1 == size ? size : std::min(read_stretch(i, w), size);
  }
  w.finish(in, start, i);
  result.second = i;
  return result;
}

std::pair<arg, uint32_t> parser::parse_arg(uint32_t start) { return read_word(start, false); }

std::pair<arg, uint32_t> parser::parse_command_word(uint32_t start) {
  return read_word(start, bash_);
}

// Notes the word `raw` at `at` of a word list in the smaller grammar, whose
// words before it all stand where the shell reads reserved words (`reserved`):
// a "case" there opens a case statement, which only "esac" ends, and a "{" a
// group, which only the word "}" there closes. Returns whether the word is
// such a "}", after which the shell reads reserved words too.
bool parser::note_reserved_word(std::string_view raw, bool reserved, uint32_t at) {
  // Only "case", "esac", "{" and "}" matter, which line continuations may split.
  if (bash_ || raw.empty() || !noted_starts.has(raw[0])) return false;
  return note_word(raw, reserved, at);
}

bool parser::note_word(std::string_view raw, bool reserved, uint32_t at) {
  std::string joined;
  const std::string_view word = without_continuations(raw, joined);
  if (reserved && word == "case") {
    unread_case_ = depth_;
  } else if (word == "esac" && unread_case_ == depth_) {
    unread_case_ = -1;
  } else if (reserved && word == "{") {
    unread_braces_.push_back(at);
  } else if (reserved && word == "}") {
    if (unread_braces_.size() == unread_base_) fail_bash("Unexpected word: '}'", at);
    unread_braces_.pop_back();
    return true;
  }
  return false;
}

std::pair<arglist, uint32_t> parser::continue_arglist(arg&& first, uint32_t i, bool command) {
  const size_t base = words_.open();
  // Words that a command may follow, as in "if [[ ... ]]".
  bool command_next = leads_command(first.raw);
  // Assignments may follow assignments.
  bool assigning = bash_ && assigns_variable(first.raw);
  // Words that a reserved word may follow, "{" among them. A first word that
  // is "case" only once its lines are joined is one too.
  bool reserved_next = command &&
                       (note_reserved_word(first.raw, true,
                                           i - static_cast<uint32_t>(first.raw.size())) ||
                        leads_reserved(first.raw));
  words_.push(std::move(first));
  for (;;) {
    if (i >= size) {
      i = size;
      break;
    }
    i = skip_set(i, blanks);
    // The shell joins continued lines first: a '#' after them starts a comment.
    if (in[i] == '\\' && in[i + 1] == '\n') {
      uint32_t j = skip_blanks(i);
      if (j < size && in[j] == '#') i = j;
    }
    if (i == size || (list_separators.has(in[i]) && !is_joined_operator(in, i))) break;
    if (command_next)
      if (auto test = parse_test_word(i)) {
        words_.push(std::move(test->first));
        i = test->second;
        command_next = reserved_next = false;
        continue;
      }
    auto [word, end] = read_word(i, assigning);
    assigning = assigning && assigns_variable(word.raw);
    bool closed = note_reserved_word(word.raw, reserved_next, i);
    command_next = command_next && leads_command(word.raw);
    reserved_next = reserved_next && (closed || leads_reserved(word.raw));
    words_.push(std::move(word));
    i = end;
  }
  std::pair<arglist, uint32_t> result;
  result.first.args = words_.close(base);
  result.second = i;
  return result;
}

std::pair<arglist, uint32_t> parser::parse_arglist(uint32_t start) {
  if (start >= size) return {arglist(), start};
  auto [first, end] = parse_arg(start);
  return continue_arglist(std::move(first), end, false);
}

std::pair<arg, uint32_t> parse_arg(const char* in, uint32_t size, uint32_t start,
                                   const parse_setting& how) {
  parser p(in, size, how);
  return p.parse_arg(start);
}

uint32_t expansion_end(const char* in, uint32_t size, uint32_t at, const parse_setting& how) {
  parser p(in, size, how);
  return p.expansion_end(at);
}
