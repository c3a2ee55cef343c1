// if, while, until, for, select and function: compounds made of reserved
// words, read by --bash.
#include "bash.hpp"

#include <initializer_list>
#include <string_view>
#include <tuple>

#include "command.hpp"
#include "parse.hpp"
#include "scan.hpp"
#include "state.hpp"
#include "word.hpp"
#include "words.hpp"

uint32_t reserved_after(const char* word, const char* in, uint32_t size, uint32_t at) {
  for (const char* c = word; *c != '\0'; c++) at = skip_continuations(in, size, at) + 1;
  return at;
}

namespace {

constexpr char_set reserved_end(" \t\n;&|()<>");
// What ends the plain word that may name a coprocess.
constexpr char_set name_end_set(" \t\n;&|()<>\"'`$\\");

using clause = std::pair<std::string, std::vector<condlist>>;

// The reserved word that stands at `at` as a whole word; nullptr if none.
// Found once for a place, rather than once for each word it might be.
// Line continuations inside and after the word are passed, as bash reads them.
const reserved_word* reserved_word_at(const char* in, uint32_t size, uint32_t at) {
  constexpr uint32_t longest = words_detail::longest;
  char text[longest];
  uint32_t n = 0;
  for (uint32_t k = at;; k++) {
    k = skip_continuations(in, size, k);
    if (k >= size || reserved_end.has(in[k])) break;
    if (n == longest) return nullptr;
    text[n++] = in[k];
  }
  return find_reserved(std::string_view(text, n));
}

// Whether one of `words` stands at `at` as a reserved word.
bool any_reserved_at(std::initializer_list<const char*> words, const char* in, uint32_t size,
                     uint32_t at) {
  const reserved_word* found = reserved_word_at(in, size, at);
  if (found != nullptr)
    for (const char* word : words)
      if (word == found->text) return true;
  return false;
}

// Whether the reserved word `found` (or nullptr) ends a part of a compound command.
bool is_closer(const reserved_word* found) { return found != nullptr && found->closes; }

// Reads lists from `start` until one of `closers` stands where a list may
// start; `clause` gets them. Returns the index of that word; raises at the
// opening word `open` when the text ends first.
uint32_t read_part(const char* in, uint32_t size, uint32_t start,
                   std::initializer_list<const char*> closers, clause& part, uint32_t open,
                   const char* expected) {
  auto closes = [&](uint32_t p) { return any_reserved_at(closers, in, size, p); };
  uint32_t p = read_body(in, size, start, closes, ')', part.second);
  if (p >= size) fail(strf("Expecting '%s'", expected), in, size, open);
  if (part.second.empty())
    fail(strf("Expecting a command after '%s'", part.first.c_str()), in, size, p);
  return p;
}

// The lists of a part from `after`, the index after its word `word`.
uint32_t part_after(block& blk, const char* word, const char* in, uint32_t size, uint32_t after,
                    std::initializer_list<const char*> closers, uint32_t open,
                    const char* expected) {
  clause& part = blk.clauses.emplace_back(word, std::vector<condlist>());
  uint32_t next = skip_set(in, size, after, blanks);
  if (next < size && (in[next] == '\n' || in[next] == '#')) part.first += '\n';
  return read_part(in, size, after, closers, part, open, expected);
}

// The lists of a part from its reserved word `word` at `at`.
uint32_t add_part(block& blk, const char* word, const char* in, uint32_t size, uint32_t at,
                  std::initializer_list<const char*> closers, uint32_t open, const char* expected) {
  return part_after(blk, word, in, size, reserved_after(word, in, size, at), closers, open,
                    expected);
}

block compound() {
  block blk;
  blk.type = block::compound;
  return blk;
}

// "if ... then ... [elif ... then ...] [else ...] fi" from `at`.
std::pair<block, uint32_t> parse_if(const char* in, uint32_t size, uint32_t at) {
  block blk = compound();
  uint32_t p = add_part(blk, "if", in, size, at, {"then"}, at, "then");
  for (;;) {
    p = add_part(blk, "then", in, size, p, {"elif", "else", "fi"}, at, "fi");
    if (reserved_at("elif", in, size, p)) {
      p = add_part(blk, "elif", in, size, p, {"then"}, at, "then");
      continue;
    }
    if (reserved_at("else", in, size, p)) p = add_part(blk, "else", in, size, p, {"fi"}, at, "fi");
    break;
  }
  blk.clauses.emplace_back("fi", std::vector<condlist>());
  return {std::move(blk), reserved_after("fi", in, size, p)};
}

// "do ... done" at `p`, the end of a loop opened at `at`.
uint32_t parse_do(block& blk, const char* in, uint32_t size, uint32_t p, uint32_t at) {
  if (!reserved_at("do", in, size, p)) fail("Expecting 'do'", in, size, p);
  p = add_part(blk, "do", in, size, p, {"done"}, at, "done");
  blk.clauses.emplace_back("done", std::vector<condlist>());
  return reserved_after("done", in, size, p);
}

// "while ... do ... done" and "until ...", from `at`.
std::pair<block, uint32_t> parse_while(const char* word, const char* in, uint32_t size,
                                       uint32_t at) {
  block blk = compound();
  uint32_t p = add_part(blk, word, in, size, at, {"do"}, at, "do");
  p = parse_do(blk, in, size, p, at);
  return {std::move(blk), p};
}

// The words "NAME [in WORDS]" of a loop's header from `p`, with the
// separator after them; returns the index after those. Bash takes "in" also on
// a line below the name, and after the name alone no ';' before "in".
uint32_t loop_words(arglist& header, const char* in, uint32_t size, uint32_t p, const char* word) {
  auto [name, end] = parse_arg(in, size, p);
  if (name.raw.empty()) fail(strf("Expecting a name after '%s'", word), in, size, p);
  header.args.push_back(std::move(name));
  end = skip_blanks(in, size, end);
  if (end < size && in[end] == ';') return end + 1;
  uint32_t next = skip_unread(in, size, end);
  if (!reserved_at("in", in, size, next)) return next;
  arglist words;
  std::tie(words, end) = parse_arglist(in, size, next);
  for (arg& w : words.args) header.args.push_back(std::move(w));
  return end < size && in[end] == ';' ? end + 1 : end;
}

// "for NAME [in WORDS]; do ... done", "for ((...)); do ... done" and select,
// from `at`; bash also takes "{ ... }" for "do ... done".
std::pair<block, uint32_t> parse_for(const char* word, const char* in, uint32_t size, uint32_t at) {
  block blk = compound();
  uint32_t p = skip_blanks(in, size, reserved_after(word, in, size, at));
  block header;
  header.type = block::cmd;
  header.pos = p;
  uint32_t end;
  if (auto arith = parse_arith_word(in, size, p)) {
    header.args.args.push_back(std::move(arith->first));
    end = skip_blanks(in, size, arith->second);
    if (end < size && in[end] == ';') end++;
  } else {
    end = loop_words(header.args, in, size, p, word);
  }
  condlist list;
  list.pls.emplace_back().cmds.push_back(std::move(header));
  clause& head = blk.clauses.emplace_back(word, std::vector<condlist>());
  head.second.push_back(std::move(list));
  p = skip_unread(in, size, end);
  if (p >= size) fail("Expecting 'do'", in, size, at);
  if (reserved_at("{", in, size, p)) {
    p = add_part(blk, "{", in, size, p, {"}"}, at, "}");
    blk.clauses.emplace_back("}", std::vector<condlist>());
    return {std::move(blk), p + 1};
  }
  p = parse_do(blk, in, size, p, at);
  return {std::move(blk), p};
}

// "function NAME [()] COMPOUND" from `at`.
std::pair<block, uint32_t> parse_function_word(const char* in, uint32_t size, uint32_t at) {
  uint32_t p = skip_blanks(in, size, reserved_after("function", in, size, at));
  auto [name, end] = parse_arg(in, size, p);
  if (name.raw.empty()) fail("Expecting a name after 'function'", in, size, p);
  end = skip_blanks(in, size, end);
  if (uint32_t parens = parens_end(in, size, end)) {
    end = parens;
  } else if (reserved_at("{", in, size, end)) {
    // "function NAME { ... }" is written as the smaller grammar writes those
    // words: the brace's lists at the depth of the function.
    block blk = compound();
    std::string word = "function " + name.raw + " {";
    uint32_t p = part_after(blk, word.c_str(), in, size, end + 1, {"}"}, at, "}");
    blk.clauses.emplace_back("}", std::vector<condlist>());
    return {std::move(blk), p + 1};
  }
  auto [fn, fn_end] = parse_function(in, size, end);
  fn.shebang = name.raw;
  fn.keyword = true;
  return {std::move(fn), fn_end};
}

}  // namespace

bool reserved_at(const char* word, const char* in, uint32_t size, uint32_t at) {
  if (at >= size || in[at] != word[0]) return false;
  for (const char* c = word; *c != '\0'; c++, at++) {
    at = skip_continuations(in, size, at);
    if (at >= size || in[at] != *c) return false;
  }
  at = skip_continuations(in, size, at);
  return at >= size || reserved_end.has(in[at]);
}

uint32_t parens_end(const char* in, uint32_t size, uint32_t at) {
  if (starts_with(in, size, at, "()")) return at + 2;
  if (!opt_bash || at >= size || in[at] != '(') return 0;
  uint32_t close = skip_blanks(in, size, at + 1);
  return close < size && in[close] == ')' ? close + 1 : 0;
}

bool closer_at(const char* in, uint32_t size, uint32_t at) {
  return opt_bash && is_closer(reserved_word_at(in, size, at));
}

std::optional<std::pair<block, uint32_t>> parse_reserved(const char* in, uint32_t size,
                                                         uint32_t at) {
  if (!opt_bash) return std::nullopt;
  const reserved_word* found = reserved_word_at(in, size, at);
  if (found == nullptr) return std::nullopt;
  // The reserved words are literals, which end in a NUL.
  const char* word = found->text.data();
  if (is_closer(found) || found->text == "in")
    fail(strf("Unexpected word: '%s'", word), in, size, at);
  // A case and a brace group are the commands of both grammars.
  const compound_kind kind = found->opens;
  if (kind == compound_kind::none || kind == compound_kind::case_clause ||
      kind == compound_kind::group)
    return std::nullopt;
  heredoc_table::held held(parser_state::current().docs, in, size);
  nesting_level level = open_level(in, size, at);
  if (kind == compound_kind::if_clause) return parse_if(in, size, at);
  if (kind == compound_kind::loop) return parse_while(word, in, size, at);
  if (kind == compound_kind::word_loop) return parse_for(word, in, size, at);
  return parse_function_word(in, size, at);
}

bool compound_at(const char* in, uint32_t size, uint32_t at) {
  if (at >= size || in[at] == '(' || starts_with(in, size, at, "[[")) return at < size;
  const reserved_word* found = reserved_word_at(in, size, at);
  return found != nullptr && found->opens != compound_kind::none &&
         found->opens != compound_kind::function;
}

uint32_t read_prefix(const char* in, uint32_t size, uint32_t at, std::vector<std::string>& prefix) {
  for (;;) {
    const reserved_word* found = reserved_word_at(in, size, at);
    if (found == nullptr || !found->prefix) return at;
    if (found->text == "coproc") {
      // A word before a compound command names the coprocess; else the
      // command starts there.
      uint32_t p = skip_blanks(in, size, reserved_after("coproc", in, size, at));
      prefix.emplace_back("coproc");
      if (compound_at(in, size, p)) return p;
      uint32_t name_end = skip_to(in, size, p, name_end_set);
      uint32_t q = skip_set(in, size, name_end, blanks);
      if (name_end == p || !compound_at(in, size, q)) return p;
      prefix.back() += ' ' + std::string(in + p, name_end - p);
      return q;
    }
    if (found->text == "!") {
      prefix.push_back("!");
      at = skip_blanks(in, size, at + 1);
    } else {
      uint32_t p = skip_blanks(in, size, reserved_after("time", in, size, at));
      bool posix = reserved_at("-p", in, size, p);
      prefix.push_back(posix ? "time -p" : "time");
      at = posix ? skip_blanks(in, size, reserved_after("-p", in, size, p)) : p;
    }
  }
}
