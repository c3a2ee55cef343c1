// The recursive-descent parser and the reading of script files.
#include "parse.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <optional>
#include <set>
#include <tuple>

#include "vesk/error.hpp"

std::string g_origin;

namespace {

bool in_set(char c, const char* set) { return c != '\0' && std::strchr(set, c) != nullptr; }

// A set of characters looked up in a table, for the scans that test every
// character they pass.
class char_set {
 public:
  constexpr explicit char_set(const char* chars) {
    for (; *chars != '\0'; chars++) member_[static_cast<unsigned char>(*chars)] = true;
  }
  bool has(char c) const { return member_[static_cast<unsigned char>(c)]; }

 private:
  bool member_[256] = {};
};

constexpr char_set blanks(" \t");
constexpr char_set word_terminators(" \t|&;\n()");
constexpr char_set list_separators("&|;\n#()");
// What may end a word or start a quote, an expansion or an operator inside it.
constexpr char_set word_specials(" \t|&;\n()\\\"'`$<>");

uint32_t skip_set(const char* in, uint32_t size, uint32_t start, const char_set& set) {
  uint32_t i = start;
  while (i < size && set.has(in[i])) i++;
  return i;
}

// The index of the newline that ends the line at `start`; `size` if none.
uint32_t line_end(const char* in, uint32_t size, uint32_t start) {
  if (start >= size) return size;
  const void* nl = std::memchr(in + start, '\n', size - start);
  return nl == nullptr ? size : static_cast<uint32_t>(static_cast<const char*>(nl) - in);
}

bool starts_with(const char* in, uint32_t size, uint32_t at, const char* word) {
  size_t n = std::strlen(word);
  return size - at >= n && std::memcmp(in + at, word, n) == 0;
}

[[noreturn]] void fail(const std::string& message, const char* in, uint32_t size, uint32_t at) {
  throw vesk::format_error(message, g_origin, std::string(in, size), static_cast<int32_t>(at));
}

// Opens a level of nesting for the construct whose opening token is at `at`.
nesting_level open_level(const char* in, uint32_t size, uint32_t at) {
  if (nesting_level::open() >= max_nesting)
    fail(strf("Nesting too deep: more than %d levels", max_nesting), in, size, at);
  return nesting_level();
}

// How an error message names the character at `at`: the end of the text has none.
std::string char_name(const char* in, uint32_t size, uint32_t at) {
  return at < size ? std::string(1, in[at]) : std::string("end of file");
}

// The items of the lists being read, innermost last. A list gathers its items
// here and takes them in one allocation of the exact size when it ends, where
// a vector of its own would grow step by step and keep the slack.
template <class T>
class item_stack {
 public:
  size_t open() const { return items_.size(); }
  void push(T&& item) { items_.push_back(std::move(item)); }
  // The items pushed since `open()` returned `base`, taken off the stack.
  std::vector<T> close(size_t base) {
    auto first = items_.begin() + static_cast<std::ptrdiff_t>(base);
    std::vector<T> out(std::make_move_iterator(first), std::make_move_iterator(items_.end()));
    items_.erase(first, items_.end());
    return out;
  }
  void clear() { items_.clear(); }

 private:
  std::vector<T> items_;
};

item_stack<arg> open_words;
item_stack<condlist> open_lists;

// Here-documents whose operators stand in the text parsed so far.
struct heredoc {
  std::string delimiter;  // with its quotes removed
  bool strip_tabs;        // "<<-"
  uint32_t op;            // index of the operator, for errors
  uint32_t seq;           // the how-manieth operator of the text
};

// The here-documents of one substitution level: a command substitution has its
// own, since a newline inside it does not end the line that holds it.
struct doc_level {
  std::vector<heredoc> pending;   // bodies not read yet, in operator order
  std::vector<uint32_t> unowned;  // `seq` of the operators not yet claimed by their list
  uint32_t first_unowned = 0;     // index of the first of those
};

doc_level docs;
// The bodies of the current text by `seq`; they are handed to their lists when
// the whole text has been read, as `claims` tells.
std::vector<std::string> bodies;
// The `seq` of the operators of each list, in the order the lists were completed.
std::vector<uint32_t> claims;
// Where "((" was tried as arithmetic and turned out a subshell in a subshell:
// trying again when an enclosing "$((" falls back to a substitution would read
// the text inside once more for every such level around it.
std::set<uint32_t> not_arith;

[[noreturn]] void fail_doc(const char* what, const heredoc& doc, const char* in, uint32_t size) {
  fail(strf(what, doc.delimiter.c_str()), in, size, doc.op);
}

// The line from `start` equals the delimiter of `doc`; `end` is the line's end.
bool closes(const heredoc& doc, const char* in, uint32_t start, uint32_t end) {
  if (doc.strip_tabs)
    while (start < end && in[start] == '\t') start++;
  return doc.delimiter.compare(0, std::string::npos, in + start, end - start) == 0;
}

// Reads the bodies of all pending here-documents from `start`, the beginning of
// the line after their operators; returns the index after the last delimiter line.
uint32_t read_bodies(const char* in, uint32_t size, uint32_t start) {
  for (const heredoc& doc : docs.pending) {
    uint32_t line = start;
    for (;;) {
      if (line >= size) fail_doc("Unterminated here-document, expecting '%s'", doc, in, size);
      uint32_t end = line_end(in, size, line);
      bool last = closes(doc, in, line, end);
      line = end < size ? end + 1 : size;
      if (last) break;
    }
    std::string& body = bodies[doc.seq];
    body.assign(in + start, line - start);
    if (body.back() != '\n') body += '\n';
    start = line;
  }
  docs.pending.clear();
  return start;
}

// Skips blanks, newlines and, with `comments`, comments; the bodies of pending
// here-documents are read at the first newline passed.
uint32_t skip_lines(const char* in, uint32_t size, uint32_t start, bool comments) {
  uint32_t i = start;
  for (;;) {
    i = skip_set(in, size, i, blanks);
    if (i >= size) return size;
    if (in[i] == '\n')
      i = read_bodies(in, size, i + 1);
    else if (comments && in[i] == '#')
      i = line_end(in, size, i);
    else
      return i;
  }
}

// A compound command cannot follow a here-document operator in the same list:
// the lines the generator gives it would come before the document's body.
void check_no_open_heredoc(const char* in, uint32_t size) {
  if (docs.unowned.empty()) return;
  fail("Here-document before a compound command in the same list is not supported", in, size,
       docs.first_unowned);
}

// Hands the operators read since the last list ended to `cl`. When all their
// bodies have been read, as usual, `cl` takes them now; else they come at the
// end of parse, and `cl` holds empty strings until then.
void claim_heredocs(condlist& cl) {
  if (docs.pending.empty()) {
    cl.heredocs.reserve(docs.unowned.size());
    for (uint32_t seq : docs.unowned) cl.heredocs.push_back(std::move(bodies[seq]));
  } else {
    cl.heredocs.resize(docs.unowned.size());
    claims.insert(claims.end(), docs.unowned.begin(), docs.unowned.end());
  }
  docs.unowned.clear();
}

// Reads a here-document operator "<<" or "<<-" at `at` and its delimiter word,
// which may stand after blanks; returns the index after the delimiter.
uint32_t read_heredoc_op(const char* in, uint32_t size, uint32_t at) {
  heredoc doc{"", in[at + 2] == '-', at, static_cast<uint32_t>(bodies.size())};
  const uint32_t word_start = skip_set(in, size, at + (doc.strip_tabs ? 3 : 2), blanks);
  uint32_t k = word_start;
  while (k < size && !in_set(in[k], " \t\n;&|()<>")) {
    char c = in[k];
    if (c == '\'' || c == '"') {
      uint32_t close = skip_until(in, size, k + 1, c == '"' ? "\"" : "'");
      for (uint32_t q = k + 1; q < close; q++) {
        if (c == '"' && in[q] == '\\' && q + 1 < close && in_set(in[q + 1], "\\$`\"")) q++;
        doc.delimiter += in[q];
      }
      k = close < size ? close + 1 : size;
    } else if (c == '\\' && k + 1 < size) {
      doc.delimiter += in[k + 1];
      k += 2;
    } else {
      doc.delimiter += c;
      k++;
    }
  }
  if (k == word_start) fail("Expecting a here-document delimiter", in, size, at);
  if (docs.unowned.empty()) docs.first_unowned = at;
  docs.unowned.push_back(doc.seq);
  docs.pending.push_back(std::move(doc));
  bodies.emplace_back();
  return k;
}

// Appends the literal piece from `j` up to `end` to `word`.
void add_literal(const char* in, uint32_t j, uint32_t end, arg& word) {
  word.sa.emplace_back().val.assign(in + j, end - j);
}

uint32_t read_dollar(const char* in, uint32_t size, uint32_t i, uint32_t& j, arg& word,
                     bool in_dquote);

// Reads "$(...)" whose '$' is at `dollar`: appends the literal before it and the
// substitution to `word`, and returns the index just past its ')'. The
// substitution is a level of its own for here-documents.
uint32_t read_substitution(const char* in, uint32_t size, uint32_t dollar, uint32_t& j,
                           arg& word) {
  // Room for the literal before, the substitution and the literal that ends
  // the word, which a word of one substitution has: one allocation, not three.
  word.sa.reserve(word.sa.size() + 3);
  add_literal(in, j, dollar, word);
  nesting_level level = open_level(in, size, dollar);
  doc_level outer = std::exchange(docs, doc_level());
  auto [body, end] = parse_subshell(in, size, dollar + 2);
  if (!docs.pending.empty())
    fail_doc("Here-document '%s' must end inside its command substitution", docs.pending[0], in,
             size);
  docs = std::move(outer);
  subarg sub;
  sub.type = subarg::subshell;
  sub.sbsh = std::move(body);
  word.sa.push_back(std::move(sub));
  return j = end;
}

uint32_t read_squote(const char* in, uint32_t size, uint32_t i) {
  uint32_t k = skip_until(in, size, i + 1, "'");
  return k >= size ? size : k + 1;
}

// A backquoted substitution, kept as written; returns the index past its closing '`'.
uint32_t read_backquote(const char* in, uint32_t size, uint32_t i) {
  uint32_t k = i + 1;
  while (k < size && in[k] != '`') k += in[k] == '\\' ? 2 : 1;
  return k >= size ? size : k + 1;
}

uint32_t read_dquote(const char* in, uint32_t size, uint32_t i, uint32_t& j, arg& word);

// One stretch inside a word from `k`: an escaped character, a quoted part, a
// backquoted substitution, a '$' expansion, or else one character. Inside
// double quotes a single quote is an ordinary character.
uint32_t read_quoted(const char* in, uint32_t size, uint32_t k, uint32_t& j, arg& word,
                     bool in_dquote) {
  switch (in[k]) {
    case '\\': return k + 2;
    case '"': return read_dquote(in, size, k, j, word);
    case '\'': return in_dquote ? k + 1 : read_squote(in, size, k);
    case '`': return read_backquote(in, size, k);
    case '$': return read_dollar(in, size, k, j, word, in_dquote);
  }
  return k + 1;
}

// A double-quoted part from its '"' at `i`; returns the index past its closing '"'.
uint32_t read_dquote(const char* in, uint32_t size, uint32_t i, uint32_t& j, arg& word) {
  uint32_t k = i + 1;
  while (k < size && in[k] != '"') k = read_quoted(in, size, k, j, word, true);
  return k >= size ? size : k + 1;
}

// "${...}" from its '$' at `i`: blanks and separators inside do not end the
// word; returns the index past its '}'.
uint32_t read_param(const char* in, uint32_t size, uint32_t i, uint32_t& j, arg& word,
                    bool in_dquote) {
  nesting_level level = open_level(in, size, i);
  uint32_t k = i + 2;
  while (k < size && in[k] != '}') k = read_quoted(in, size, k, j, word, in_dquote);
  return k >= size ? size : k + 1;
}

// "((...))" whose first '(' is at `open`, the text of an arithmetic expansion or
// command, with the substitutions inside added to `word`. Returns the index
// past the "))", or 0 when the ')' that closes the second '(' is not followed
// by ')': the text is then a subshell inside a subshell, and `word` is as before.
uint32_t read_arith(const char* in, uint32_t size, uint32_t open, uint32_t& j, arg& word) {
  if (not_arith.count(open) != 0) return 0;
  nesting_level level = open_level(in, size, open);
  const size_t pieces = word.sa.size(), claimed = claims.size();
  const uint32_t literal_start = j;
  uint32_t depth = 0, k = open + 2;
  while (k < size) {
    if (in[k] == ')' && depth == 0) {
      if (in[k + 1] == ')') return k + 2;
      break;
    }
    if (in[k] == '(') depth++;
    if (in[k] == ')') depth--;
    k = read_quoted(in, size, k, j, word, false);
  }
  word.sa.resize(pieces);
  claims.resize(claimed);
  j = literal_start;
  not_arith.insert(open);
  return 0;
}

// What starts with the '$' at `i`: an arithmetic expansion, a command
// substitution, a parameter expansion or just the character.
uint32_t read_dollar(const char* in, uint32_t size, uint32_t i, uint32_t& j, arg& word,
                     bool in_dquote) {
  if (in[i + 1] == '(') {
    if (in[i + 2] == '(')
      if (uint32_t end = read_arith(in, size, i + 1, j, word)) return end;
    return read_substitution(in, size, i, j, word);
  }
  if (in[i + 1] == '{') return read_param(in, size, i, j, word, in_dquote);
  return i + 1;
}

// A redirection operator that holds a character that otherwise ends a word:
// "<&", ">&", ">|", "&>".
bool is_joined_operator(const char* in, uint32_t i) {
  char c = in[i], next = in[i + 1];
  return ((c == '<' || c == '>') && next == '&') || (c == '>' && next == '|') ||
         (c == '&' && next == '>');
}

// One stretch of a word from `i` (not a terminator); returns where the next begins.
uint32_t read_stretch(const char* in, uint32_t size, uint32_t i, uint32_t& j, arg& word) {
  if (in[i] == '<' && in[i + 1] == '<')
    return in[i + 2] == '<' ? i + 3 : read_heredoc_op(in, size, i);
  if (is_joined_operator(in, i)) return i + 2;
  return read_quoted(in, size, i, j, word, false);
}

// The word from `start` whose last stretch ended at `end`, with its last literal from `j`.
std::pair<arg, uint32_t> finish_word(const char* in, uint32_t start, uint32_t j, uint32_t end,
                                     arg word) {
  add_literal(in, j, end, word);
  word.raw.assign(in + start, end - start);
  return {std::move(word), end};
}

// Continues a word list whose first word ended at `i`.
std::pair<arglist, uint32_t> continue_arglist(const char* in, uint32_t size, arglist list,
                                              uint32_t i) {
  const size_t base = open_words.open();
  for (arg& word : list.args) open_words.push(std::move(word));
  for (;;) {
    if (i >= size) {
      i = size;
      break;
    }
    i = skip_set(in, size, i, blanks);
    if (i == size || (list_separators.has(in[i]) && !is_joined_operator(in, i))) break;
    auto [word, end] = parse_arg(in, size, i);
    open_words.push(std::move(word));
    i = end;
  }
  list.args = open_words.close(base);
  return {std::move(list), i};
}

// An arithmetic command "((...))" at `start`, with the words after it.
std::optional<std::pair<block, uint32_t>> parse_arith_cmd(const char* in, uint32_t size,
                                                          uint32_t start) {
  if (in[start] != '(' || in[start + 1] != '(') return std::nullopt;
  arg word;
  uint32_t j = start;
  uint32_t end = read_arith(in, size, start, j, word);
  if (end == 0) return std::nullopt;
  arglist words;
  words.args.push_back(finish_word(in, start, j, end, std::move(word)).first);
  block cmd;
  cmd.type = block::cmd;
  std::tie(cmd.args, end) = continue_arglist(in, size, std::move(words), end);
  return std::pair{std::move(cmd), end};
}

}  // namespace

uint32_t skip_chars(const char* in, uint32_t size, uint32_t start, const char* set) {
  uint32_t i = start;
  while (i < size && in_set(in[i], set)) i++;
  return i < size ? i : size;
}

uint32_t skip_until(const char* in, uint32_t size, uint32_t start, const char* set) {
  uint32_t i = start;
  while (i < size && !in_set(in[i], set)) i++;
  return i < size ? i : size;
}

uint32_t skip_unread(const char* in, uint32_t size, uint32_t start) {
  return skip_lines(in, size, start, true);
}

bool word_eq(const char* word, const char* in, uint32_t size, uint32_t start, const char* end_set) {
  size_t n = std::strlen(word);
  if (start > size || size - start < n || std::memcmp(in + start, word, n) != 0) return false;
  if (end_set == nullptr) return true;
  return start + n == size || in_set(in[start + n], end_set);
}

std::pair<arg, uint32_t> parse_arg(const char* in, uint32_t size, uint32_t start) {
  arg word;
  uint32_t i = start;
  uint32_t j = start;  // where the current literal piece begins
  while (i < size) {
    if (!word_specials.has(in[i])) {
      i++;
      continue;
    }
    if (word_terminators.has(in[i]) && !is_joined_operator(in, i)) break;
    i = i + 1 == size ? size : std::min(read_stretch(in, size, i, j, word), size);
  }
  return finish_word(in, start, j, i, std::move(word));
}

std::pair<arglist, uint32_t> parse_arglist(const char* in, uint32_t size, uint32_t start) {
  if (start >= size) return {arglist(), start};
  auto [first, end] = parse_arg(in, size, start);
  arglist list;
  list.args.push_back(std::move(first));
  return continue_arglist(in, size, std::move(list), end);
}

std::pair<block, uint32_t> parse_cmd(const char* in, uint32_t size, uint32_t start) {
  auto [first, end] = parse_arg(in, size, start);
  // Looks ahead for "()" without reading the bodies of pending here-documents.
  uint32_t p = docs.pending.empty() ? skip_unread(in, size, end) : skip_set(in, size, end, blanks);
  if (starts_with(in, size, p, "()")) {
    check_no_open_heredoc(in, size);
    auto [fn, fn_end] = parse_function(in, size, p + 2);
    fn.shebang = first.raw;
    return {std::move(fn), fn_end};
  }
  block cmd;
  cmd.type = block::cmd;
  if (start >= size) return {std::move(cmd), start};  // after a final '|': no words at all
  arglist words;
  words.args.push_back(std::move(first));
  auto [list, list_end] = continue_arglist(in, size, std::move(words), end);
  cmd.args = std::move(list);
  return {std::move(cmd), list_end};
}

namespace {

// The command at `i` without the words after a compound command; built in
// place of the result, since a block is large to move.
std::pair<block, uint32_t> read_command(const char* in, uint32_t size, uint32_t i) {
  if (auto arith = parse_arith_cmd(in, size, i)) return *std::move(arith);
  if (in[i] != '{' && in[i] != '(' && !starts_with(in, size, i, "case"))
    return parse_cmd(in, size, i);
  check_no_open_heredoc(in, size);
  nesting_level level = open_level(in, size, i);
  if (in[i] == '{') return parse_brace(in, size, i + 1);
  if (in[i] == '(') return parse_subshell(in, size, i + 1);
  return parse_case(in, size, skip_unread(in, size, i + 4));
}

}  // namespace

std::pair<block, uint32_t> parse_block(const char* in, uint32_t size, uint32_t start) {
  uint32_t i = skip_lines(in, size, start, false);
  std::pair<block, uint32_t> result = read_command(in, size, i);
  auto& [blk, end] = result;
  blk.pos = i;
  if (blk.args.args.empty()) {
    auto [words, words_end] = parse_arglist(in, size, end);
    blk.args = std::move(words);
    end = words_end;
  }
  return result;
}

std::pair<pipeline, uint32_t> parse_pipeline(const char* in, uint32_t size, uint32_t start) {
  pipeline pl;
  uint32_t i = skip_unread(in, size, start);
  if (i >= size) return {std::move(pl), i};
  for (;;) {
    auto [cmd, end] = parse_block(in, size, i);
    pl.cmds.push_back(std::move(cmd));
    if (end >= size) return {std::move(pl), size};
    uint32_t j = skip_set(in, size, end, blanks);
    if (j == size) return {std::move(pl), size};
    char c = in[j];
    if (in_set(c, "&;\n#)") || (c == '|' && in[j + 1] == '|')) return {std::move(pl), j};
    if (c != '|') fail(strf("Unexpected token: '%c'", c), in, size, j);
    i = j + 1;
    if (i >= size) return {std::move(pl), i};
  }
}

namespace {

std::pair<condlist, uint32_t> read_condlist(const char* in, uint32_t size, uint32_t start) {
  condlist cl;
  uint32_t i = skip_unread(in, size, start);
  if (i >= size) return {std::move(cl), i};
  bool or_op = false;
  for (;;) {
    auto [pl, end] = parse_pipeline(in, size, i);
    cl.add(std::move(pl), or_op);
    i = end;
    if (i >= size) return {std::move(cl), i};
    char c = in[i];
    if (c == ')' || c == '#') return {std::move(cl), i};
    if (c == ';') return {std::move(cl), i + 1};
    if (c == '\n') return {std::move(cl), read_bodies(in, size, i + 1)};
    if (c == '&' && in[i + 1] != '&') {
      cl.parallel = true;
      return {std::move(cl), i + 1};
    }
    if (starts_with(in, size, i, "&&") || starts_with(in, size, i, "||")) {
      or_op = c == '|';
      i += 2;
    } else if (i < size - 1) {
      fail(strf("Unexpected token: '%c%c'", c, in[i + 1]), in, size, i);
    } else {
      fail("Unexpected end of file", in, size, i);
    }
    i = skip_unread(in, size, i);
    if (i >= size) return {std::move(cl), size};
  }
}

}  // namespace

std::pair<condlist, uint32_t> parse_condlist(const char* in, uint32_t size, uint32_t start) {
  auto result = read_condlist(in, size, start);
  claim_heredocs(result.first);
  return result;
}

namespace {

// Reads the lists of a group body from `start` until `close` stands where a list
// may start; returns the index of that closing character. `stray` is a character
// that must not end a list inside this group.
uint32_t parse_body(const char* in, uint32_t size, uint32_t start, char close, char stray,
                    std::vector<condlist>& lists) {
  const size_t base = open_lists.open();
  uint32_t p = skip_unread(in, size, start);
  while (p < size && in[p] != close) {
    auto [cl, end] = parse_condlist(in, size, p);
    open_lists.push(std::move(cl));
    p = skip_unread(in, size, end);
    if (stray != '\0' && p < size && in[p] == stray)
      fail(strf("Unexpected token: '%c'", stray), in, size, p);
  }
  lists = open_lists.close(base);
  return p < size ? p : size;
}

}  // namespace

std::pair<block, uint32_t> parse_subshell(const char* in, uint32_t size, uint32_t start) {
  block sub;
  sub.type = block::subshell;
  uint32_t p = parse_body(in, size, start, ')', '\0', sub.cls);
  if (p >= size) fail("Expecting )", in, size, start - 1);
  return {std::move(sub), p + 1};
}

std::pair<block, uint32_t> parse_brace(const char* in, uint32_t size, uint32_t start) {
  block brace;
  brace.type = block::brace;
  uint32_t p = parse_body(in, size, start, '}', ')', brace.cls);
  if (p >= size) fail("Expecting }", in, size, start - 1);
  return {std::move(brace), p + 1};
}

std::pair<block, uint32_t> parse_function(const char* in, uint32_t size, uint32_t start) {
  uint32_t p = skip_unread(in, size, start);
  if (p >= size || in[p] != '{') fail("Expecting { after ()", in, size, p);
  nesting_level level = open_level(in, size, p);
  auto [body, end] = parse_brace(in, size, p + 1);
  block fn;
  fn.type = block::function;
  fn.cls = std::move(body.cls);
  return {std::move(fn), end};
}

namespace {

// Reads the lists of one case item from just after its ')' onto `open_lists`;
// returns the index after the ";;" that ends it, or of the "esac" that follows it.
uint32_t read_case_lists(const char* in, uint32_t size, uint32_t start) {
  uint32_t j = start;
  for (;;) {
    auto [cl, e] = parse_condlist(in, size, j);
    open_lists.push(std::move(cl));
    if (e + 1 >= size) fail("Expecting ';;'", in, size, e);
    if (in[e] == ')') fail("Unexpected token ')', expecting ';;'", in, size, e);
    if (in[e - 1] == ';' && in[e] == ';') return e + 1;
    uint32_t k = skip_unread(in, size, e);
    if (starts_with(in, size, k, ";;")) return k + 2;
    if (starts_with(in, size, k, "esac")) return k;
    j = k;
  }
}

// The body of one case item, like `read_case_lists`.
uint32_t parse_case_body(const char* in, uint32_t size, uint32_t start,
                         std::vector<condlist>& body) {
  const size_t base = open_lists.open();
  uint32_t next = read_case_lists(in, size, start);
  body = open_lists.close(base);
  return next;
}

}  // namespace

std::pair<block, uint32_t> parse_case(const char* in, uint32_t size, uint32_t start) {
  block cs;
  cs.type = block::case_;
  auto [subject, subject_end] = parse_arg(in, size, start);
  cs.carg = std::move(subject);
  uint32_t p = skip_unread(in, size, subject_end);
  if (!starts_with(in, size, p, "in")) {
    std::string word = parse_arg(in, size, p).first.raw;
    fail("Unexpected word: '" + word + "', expecting 'in' after case", in, size, p);
  }
  uint32_t i = skip_unread(in, size, p + 2);
  if (i >= size) fail("Expecting 'esac'", in, size, i);
  for (;;) {
    if (word_eq("esac", in, size, i, " \t\n;()&")) return {std::move(cs), i + 4};
    auto [pattern, pattern_end] = parse_arg(in, size, i);
    uint32_t k = skip_unread(in, size, pattern_end);
    if (k >= size || in[k] != ')')
      fail("Unexpected token '" + char_name(in, size, k) + "', expecting ')'", in, size, k);
    std::vector<condlist> body;
    uint32_t next = parse_case_body(in, size, k + 1, body);
    cs.cases.emplace_back(std::move(pattern), std::move(body));
    i = skip_unread(in, size, next);
    if (i >= size) fail("Expecting 'esac'", in, size, i);
  }
}

namespace {

// Hands the here-document bodies that came after their lists were completed
// to those lists, visiting the lists in the order they were completed: each
// after what it holds. A list waiting for bodies holds empty strings, since
// every body ends with a newline. Stops when all are handed out.
void deal_bodies(std::vector<condlist>& lists, size_t& next);

void deal_bodies(arg& word, size_t& next) {
  for (subarg& piece : word.sa)
    if (piece.type == subarg::subshell) deal_bodies(piece.sbsh.cls, next);
}

void deal_bodies(block& blk, size_t& next) {
  if (next >= claims.size()) return;
  deal_bodies(blk.carg, next);
  for (auto& [pattern, body] : blk.cases) {
    deal_bodies(pattern, next);
    deal_bodies(body, next);
  }
  deal_bodies(blk.cls, next);
  for (arg& word : blk.args.args) deal_bodies(word, next);
}

void deal_bodies(std::vector<condlist>& lists, size_t& next) {
  for (condlist& cl : lists) {
    for (pipeline& pl : cl.pls)
      for (block& cmd : pl.cmds) deal_bodies(cmd, next);
    if (cl.heredocs.empty() || !cl.heredocs[0].empty()) continue;
    for (std::string& doc : cl.heredocs)
      if (next < claims.size()) doc = std::move(bodies[claims[next++]]);
  }
}

}  // namespace

block parse(const char* in, uint32_t size) {
  if (const void* nul = std::memchr(in, '\0', size))
    fail("Unexpected NUL character", in, size,
         static_cast<uint32_t>(static_cast<const char*>(nul) - in));
  docs = doc_level();
  open_words.clear();
  open_lists.clear();
  bodies.clear();
  claims.clear();
  not_arith.clear();
  block main;
  main.type = block::main;
  uint32_t i = 0;
  if (size > 1 && in[0] == '#' && in[1] == '!') {
    i = skip_until(in, size, 0, "\n");
    main.shebang.assign(in, i);
  }
  i = skip_unread(in, size, i);
  while (i < size) {
    auto [cl, end] = parse_condlist(in, size, i);
    main.cls.push_back(std::move(cl));
    i = skip_unread(in, size, end);
    if (i < size && in[i] == ')') fail("Unexpected token: ')'", in, size, i);
  }
  if (!docs.pending.empty())
    fail_doc("Unterminated here-document, expecting '%s'", docs.pending[0], in, size);
  size_t next = 0;
  if (!claims.empty()) deal_bodies(main.cls, next);
  bodies.clear();
  claims.clear();
  return main;
}

std::string import_file(const std::string& path) {
  int fd;
  do fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) throw std::runtime_error("Cannot open stream to '" + path + "'");
  std::string text;
  auto read_error = [&](int err) {
    ::close(fd);
    return vesk::system_failure("Cannot read", path, err);
  };
  struct stat st;
  if (::fstat(fd, &st) != 0) throw read_error(errno);
  if (S_ISDIR(st.st_mode)) throw read_error(EISDIR);
  if (S_ISREG(st.st_mode) && st.st_size > max_text_size) throw read_error(EFBIG);
  if (S_ISREG(st.st_mode)) text.reserve(static_cast<size_t>(st.st_size) + 1);
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw read_error(errno);
    if (n == 0) break;
    text.append(buffer, static_cast<size_t>(n));
    if (text.size() > max_text_size) throw read_error(EFBIG);
  }
  ::close(fd);
  if (!text.empty() && text.back() != '\n') text += '\n';
  return text;
}
