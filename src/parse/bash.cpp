// if, while, until, for, select and function: compounds made of reserved
// words, read by --bash.
#include <initializer_list>
#include <string_view>
#include <tuple>

#include "parser.hpp"
#include "word.hpp"
#include "words.hpp"

namespace {

constexpr char_set reserved_end(" \t\n;&|()<>");
// The first characters of the reserved words.
constexpr char_set reserved_starts = [] {
  char_set set("");
  for (const reserved_word& word : reserved_words) set = set.with(word.text.front());
  return set;
}();
// What ends the plain word that may name a coprocess.
constexpr char_set name_end_set(" \t\n;&|()<>\"'`$\\");

// Whether the reserved word `found` (or nullptr) ends a part of a compound command.
bool is_closer(const reserved_word* found) { return found != nullptr && found->closes; }

block compound() {
  block blk;
  blk.type = block::compound;
  return blk;
}

}  // namespace

uint32_t parser::reserved_after(const char* word, uint32_t at) {
  for (const char* c = word; *c != '\0'; c++) at = skip_continuations(at) + 1;
  return at;
}

// The reserved word that stands at `at` as a whole word; nullptr if none.
// Found once for a place, rather than once for each word it might be.
// Line continuations inside and after the word are passed, as bash reads them.
const reserved_word* parser::reserved_word_at(uint32_t at) {
  constexpr uint32_t longest = words_detail::longest;
  char text[longest];
  uint32_t n = 0;
  // Most places hold no reserved word, and tell it by their first character.
  at = skip_continuations(at);
  if (at >= size || !reserved_starts.has(in[at])) return nullptr;
  for (uint32_t k = at;; k++) {
    k = skip_continuations(k);
    if (k >= size || reserved_end.has(in[k])) break;
    if (n == longest) return nullptr;
    text[n++] = in[k];
  }
  return find_reserved(std::string_view(text, n));
}

// Whether one of `words` stands at `at` as a reserved word.
bool parser::any_reserved_at(std::initializer_list<const char*> words, uint32_t at) {
  const reserved_word* found = reserved_word_at(at);
  if (found != nullptr)
    for (const char* word : words)
      if (word == found->text) return true;
  return false;
}

// Reads lists from `start` until one of `closers` stands where a list may
// start; `clause` gets them. Returns the index of that word; raises at the
// opening word `open` when the text ends first.
uint32_t parser::read_part(uint32_t start, std::initializer_list<const char*> closers, clause& part,
                           uint32_t open, const char* expected) {
  auto closes = [&](uint32_t p) { return any_reserved_at(closers, p); };
  uint32_t p = read_body(start, closes, ')', part.second);
  if (p >= size) fail(strf("Expecting '%s'", expected), open);
  if (part.second.empty()) fail(strf("Expecting a command after '%s'", part.first.c_str()), p);
  return p;
}

// A part of `blk` opened or closed by `word` at `at`, with no lists yet.
parser::clause& parser::add_clause(block& blk, const char* word, uint32_t at) {
  compound_parts& parts = blk.add_parts();
  parts.clause_at.push_back(at);
  return parts.clauses.emplace_back(word, tree_vector<condlist>());
}

// The lists of a part from `after`, the index after its word `word` at `at`.
uint32_t parser::part_after(block& blk, const char* word, uint32_t at, uint32_t after,
                            std::initializer_list<const char*> closers, uint32_t open,
                            const char* expected) {
  clause& part = add_clause(blk, word, at);
  uint32_t next = skip_set(after, blanks);
  if (next < size && (in[next] == '\n' || in[next] == '#')) part.first += '\n';
  return read_part(after, closers, part, open, expected);
}

// The lists of a part from its reserved word `word` at `at`.
uint32_t parser::add_part(block& blk, const char* word, uint32_t at,
                          std::initializer_list<const char*> closers, uint32_t open,
                          const char* expected) {
  return parser::part_after(blk, word, at, reserved_after(word, at), closers, open, expected);
}

// "if ... then ... [elif ... then ...] [else ...] fi" from `at`.
std::pair<block, uint32_t> parser::parse_if(uint32_t at) {
  block blk = compound();
  uint32_t p = add_part(blk, "if", at, {"then"}, at, "then");
  for (;;) {
    p = add_part(blk, "then", p, {"elif", "else", "fi"}, at, "fi");
    if (reserved_at("elif", p)) {
      p = add_part(blk, "elif", p, {"then"}, at, "then");
      continue;
    }
    if (reserved_at("else", p)) p = add_part(blk, "else", p, {"fi"}, at, "fi");
    break;
  }
  add_clause(blk, "fi", p);
  return {std::move(blk), reserved_after("fi", p)};
}

// "do ... done" at `p`, the end of a loop opened at `at`.
uint32_t parser::parse_do(block& blk, uint32_t p, uint32_t at) {
  if (!reserved_at("do", p)) fail("Expecting 'do'", p);
  p = add_part(blk, "do", p, {"done"}, at, "done");
  add_clause(blk, "done", p);
  return reserved_after("done", p);
}

// "while ... do ... done" and "until ...", from `at`.
std::pair<block, uint32_t> parser::parse_while(const char* word, uint32_t at) {
  block blk = compound();
  uint32_t p = add_part(blk, word, at, {"do"}, at, "do");
  p = parse_do(blk, p, at);
  return {std::move(blk), p};
}

// The words "NAME [in WORDS]" of a loop's header from `p`, with the
// separator after them; returns the index after those. Bash takes "in" also on
// a line below the name, and after the name alone no ';' before "in".
uint32_t parser::loop_words(arglist& header, uint32_t p, const char* word) {
  auto [name, end] = parse_arg(p);
  if (name.raw.empty()) fail(strf("Expecting a name after '%s'", word), p);
  header.args.push_back(std::move(name));
  end = skip_blanks(end);
  if (end < size && in[end] == ';') return end + 1;
  uint32_t next = skip_unread(end);
  if (!reserved_at("in", next)) return next;
  arglist words;
  std::tie(words, end) = parse_arglist(next);
  for (arg& w : words.args) header.args.push_back(std::move(w));
  return end < size && in[end] == ';' ? end + 1 : end;
}

// "for NAME [in WORDS]; do ... done", "for ((...)); do ... done" and select,
// from `at`; bash also takes "{ ... }" for "do ... done".
std::pair<block, uint32_t> parser::parse_for(const char* word, uint32_t at) {
  block blk = compound();
  uint32_t p = skip_blanks(reserved_after(word, at));
  block header;
  header.type = block::cmd;
  header.pos = p;
  uint32_t end;
  if (auto arith = parse_arith_word(p)) {
    header.args.args.push_back(std::move(arith->first));
    end = skip_blanks(arith->second);
    if (end < size && in[end] == ';') end++;
  } else {
    end = loop_words(header.args, p, word);
  }
  condlist list;
  list.pls.emplace_back().cmds.push_back(std::move(header));
  clause& head = add_clause(blk, word, at);
  head.second.push_back(std::move(list));
  p = skip_unread(end);
  if (p >= size) fail("Expecting 'do'", at);
  if (reserved_at("{", p)) {
    p = add_part(blk, "{", p, {"}"}, at, "}");
    add_clause(blk, "}", p);
    return {std::move(blk), p + 1};
  }
  p = parse_do(blk, p, at);
  return {std::move(blk), p};
}

// "function NAME [()] COMPOUND" from `at`.
std::pair<block, uint32_t> parser::parse_function_word(uint32_t at) {
  uint32_t p = skip_blanks(reserved_after("function", at));
  auto [name, end] = parse_arg(p);
  if (name.raw.empty()) fail("Expecting a name after 'function'", p);
  end = skip_blanks(end);
  if (uint32_t parens = parens_end(end)) {
    end = parens;
  } else if (reserved_at("{", end)) {
    // "function NAME { ... }" is written as the smaller grammar writes those
    // words: the brace's lists at the depth of the function.
    block blk = compound();
    std::string word = "function " + std::string(name.raw) + " {";
    uint32_t p = part_after(blk, word.c_str(), at, end + 1, {"}"}, at, "}");
    add_clause(blk, "}", p);
    return {std::move(blk), p + 1};
  }
  auto [fn, fn_end] = parse_function(end);
  fn.add_parts().shebang = name.raw;
  fn.keyword = true;
  return {std::move(fn), fn_end};
}

bool parser::reserved_at(const char* word, uint32_t at) {
  if (at >= size || in[at] != word[0]) return false;
  for (const char* c = word; *c != '\0'; c++, at++) {
    at = skip_continuations(at);
    if (at >= size || in[at] != *c) return false;
  }
  at = skip_continuations(at);
  return at >= size || reserved_end.has(in[at]);
}

uint32_t parser::parens_end(uint32_t at) {
  if (starts_with(at, "()")) return at + 2;
  if (!bash_ || at >= size || in[at] != '(') return 0;
  uint32_t close = skip_blanks(at + 1);
  return close < size && in[close] == ')' ? close + 1 : 0;
}

bool parser::closer_at(uint32_t at) {
  if (!bash_) return at < size && in[at] == '}' && word_eq("}", at, " \t\n;&|()<>");
  return is_closer(reserved_word_at(at));
}

std::optional<std::pair<block, uint32_t>> parser::parse_reserved(uint32_t at) {
  if (!bash_) return std::nullopt;
  const reserved_word* found = reserved_word_at(at);
  if (found == nullptr) return std::nullopt;
  // The reserved words are literals, which end in a NUL.
  const char* word = found->text.data();
  if (is_closer(found) || found->text == "in") fail(strf("Unexpected word: '%s'", word), at);
  // A case and a brace group are the commands of both grammars.
  const compound_kind kind = found->opens;
  if (kind == compound_kind::none || kind == compound_kind::case_clause ||
      kind == compound_kind::group)
    return std::nullopt;
  heredoc_table::held held(docs_);
  auto nested = open_level(at);
  if (kind == compound_kind::if_clause) return parse_if(at);
  if (kind == compound_kind::loop) return parse_while(word, at);
  if (kind == compound_kind::word_loop) return parse_for(word, at);
  return parse_function_word(at);
}

bool parser::compound_at(uint32_t at) {
  if (at >= size || in[at] == '(' || starts_with(at, "[[")) return at < size;
  const reserved_word* found = reserved_word_at(at);
  return found != nullptr && found->opens != compound_kind::none &&
         found->opens != compound_kind::function;
}

uint32_t parser::read_prefix(uint32_t at, tree_vector<std::string>& prefix) {
  for (;;) {
    const reserved_word* found = reserved_word_at(at);
    if (found == nullptr || !found->prefix) return at;
    if (found->text == "coproc") {
      // A word before a compound command names the coprocess; else the
      // command starts there.
      uint32_t p = skip_blanks(reserved_after("coproc", at));
      prefix.emplace_back("coproc");
      if (compound_at(p)) return p;
      uint32_t name_end = skip_to(p, name_end_set);
      uint32_t q = skip_set(name_end, blanks);
      if (name_end == p || !compound_at(q)) return p;
      prefix.back() += ' ' + std::string(in + p, name_end - p);
      return q;
    }
    if (found->text == "!") {
      prefix.push_back("!");
      at = skip_blanks(at + 1);
    } else {
      uint32_t p = skip_blanks(reserved_after("time", at));
      bool posix = reserved_at("-p", p);
      prefix.push_back(posix ? "time -p" : "time");
      at = posix ? skip_blanks(reserved_after("-p", p)) : p;
    }
  }
}
