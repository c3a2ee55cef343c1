// Subshells, brace groups, function bodies and case statements.
#include <iterator>

#include "bash.hpp"
#include "command.hpp"
#include "parse.hpp"
#include "scan.hpp"
#include "state.hpp"
#include "words.hpp"

namespace {

// Whether `close` ends the group at `p`; in bash a '}' only as a word of its own.
bool closes_at(const char* in, uint32_t size, uint32_t p, char close) {
  return in[p] == close && (close != '}' || !opt_bash || reserved_at("}", in, size, p));
}

// Reads the lists of a group body from `start` until `close` stands where a list
// may start; returns the index of that closing character. `stray` is a character
// that must not end a list inside this group.
uint32_t parse_body(const char* in, uint32_t size, uint32_t start, char close, char stray,
                    std::vector<condlist>& lists) {
  return read_body(
      in, size, start, [&](uint32_t p) { return closes_at(in, size, p, close); }, stray, lists);
}

// A list of one command of one empty word.
condlist empty_list() {
  block cmd;
  cmd.type = block::cmd;
  cmd.args.args.emplace_back().sa.emplace_back();
  condlist cl;
  cl.pls.emplace_back().cmds.push_back(std::move(cmd));
  return cl;
}

// The length of the item terminator at `k` that bash knows; 0 for none.
uint32_t case_end_at(const char* in, uint32_t size, uint32_t k) {
  for (std::string_view end : bash_case_terminators)
    if (starts_with(in, size, k, end.data())) return static_cast<uint32_t>(end.size());
  return 0;
}

// Reads the lists of one case item from just after its ')' onto the open lists;
// returns the index after the ";;" that ends it, or of the "esac" that follows
// it. `end` gets the terminator.
uint32_t read_case_lists(const char* in, uint32_t size, uint32_t start, std::string& end) {
  item_stack<condlist>& open_lists = parser_state::current().lists;
  end = case_terminator;
  uint32_t j = start;
  for (;;) {
    if (opt_bash) {
      uint32_t k = skip_unread(in, size, j);
      if (uint32_t n = case_end_at(in, size, k)) {
        // An empty item holds an empty command, as the smaller grammar reads it.
        if (j == start) open_lists.push(empty_list());
        end.assign(in + k, n);
        return k + n;
      }
      if (reserved_at("esac", in, size, k)) return k;
      // The skip has read the bodies of the here-documents waiting there.
      j = k;
    }
    auto [cl, e] = parse_condlist(in, size, j);
    open_lists.push(std::move(cl));
    if (opt_bash && e > 0 && in[e - 1] == ';' && case_end_at(in, size, e - 1)) {
      uint32_t n = case_end_at(in, size, e - 1);
      end.assign(in + e - 1, n);
      return e - 1 + n;
    }
    if (e + 1 >= size) fail("Expecting ';;'", in, size, e);
    if (in[e] == ')') fail_bash("Unexpected token ')', expecting ';;'", in, size, e);
    if (in[e - 1] == ';' && in[e] == ';') return e + 1;
    uint32_t k = skip_unread(in, size, e);
    if (uint32_t n = opt_bash ? case_end_at(in, size, k) : 0) {
      end.assign(in + k, n);
      return k + n;
    }
    if (starts_with(in, size, k, ";;")) return k + 2;
    if (word_eq("esac", in, size, k, " \t\n;()&")) return k;
    j = k;
  }
}

// The body of one case item, like `read_case_lists`.
uint32_t parse_case_body(const char* in, uint32_t size, uint32_t start, std::vector<condlist>& body,
                         std::string& end) {
  item_stack<condlist>& open_lists = parser_state::current().lists;
  const size_t base = open_lists.open();
  uint32_t next = read_case_lists(in, size, start, end);
  body = open_lists.close(base);
  return next;
}

// Joins the pattern `alternative` to `pattern` as "pattern|alternative".
void add_alternative(arg& pattern, arg alternative) {
  pattern.raw += '|' + alternative.raw;
  pattern.sa.back().val += '|' + alternative.sa.front().val;
  pattern.sa.insert(pattern.sa.end(), std::make_move_iterator(alternative.sa.begin() + 1),
                    std::make_move_iterator(alternative.sa.end()));
}

// Every shell wants a word before each ')' and '|' of a pattern.
[[noreturn]] void fail_empty_pattern(const char* in, uint32_t size, uint32_t at) {
  fail("Unexpected token: '" + char_name(in, size, at) + "'", in, size, at);
}

}  // namespace

std::pair<block, uint32_t> parse_subshell(const char* in, uint32_t size, uint32_t start) {
  block sub;
  sub.type = block::subshell;
  uint32_t p = parse_body(in, size, start, ')', '\0', sub.cls);
  if (p >= size) fail("Expecting )", in, size, start - 1);
  // The shell reads this ')' as a pattern's, as it would at the top level.
  if (parser_state::current().unread_case == nesting_level::open())
    fail_bash("Unexpected token: ')'", in, size, p);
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
  if (opt_bash && p < size && in[p] != '{' && compound_at(in, size, p)) {
    nesting_level level = open_level(in, size, p);
    block fn;
    fn.type = block::function;
    block& body = fn.body.emplace_back();
    uint32_t end = read_command(body, in, size, p);
    body.pos = p;
    return {std::move(fn), end};
  }
  if (p >= size || in[p] != '{') fail_bash("Expecting { after ()", in, size, p);
  nesting_level level = open_level(in, size, p);
  auto [body, end] = parse_brace(in, size, p + 1);
  if (opt_bash && body.cls.empty()) fail("Unexpected word: '}'", in, size, end - 1);
  block fn;
  fn.type = block::function;
  fn.cls = std::move(body.cls);
  return {std::move(fn), end};
}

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
    if (opt_bash ? reserved_at("esac", in, size, i) : word_eq("esac", in, size, i, " \t\n;()&"))
      return {std::move(cs), opt_bash ? reserved_after("esac", in, size, i) : i + 4};
    if (opt_bash && in[i] == '(') i = skip_blanks(in, size, i + 1);
    auto [pattern, pattern_end] = parse_arg(in, size, i);
    uint32_t k = skip_unread(in, size, pattern_end);
    if (pattern.raw.empty() && (in[k] == ')' || (opt_bash && in[k] == '|')))
      fail_empty_pattern(in, size, k);
    while (opt_bash && k < size && in[k] == '|') {
      uint32_t at = skip_blanks(in, size, k + 1);
      auto [alternative, alternative_end] = parse_arg(in, size, at);
      if (alternative.raw.empty()) fail_empty_pattern(in, size, at);
      add_alternative(pattern, std::move(alternative));
      k = skip_unread(in, size, alternative_end);
    }
    if (k < size && (in[k] == '|' || (in[k] == '(' && k == i)))
      fail_bash("Unexpected token '" + char_name(in, size, k) + "', expecting ')'", in, size, k);
    if (k >= size || in[k] != ')')
      fail("Unexpected token '" + char_name(in, size, k) + "', expecting ')'", in, size, k);
    std::vector<condlist> body;
    std::string end;
    uint32_t next = parse_case_body(in, size, k + 1, body, end);
    cs.cases.emplace_back(std::move(pattern), std::move(body));
    cs.case_ends.push_back(std::move(end));
    i = skip_unread(in, size, next);
    if (i >= size) fail("Expecting 'esac'", in, size, i);
  }
}
