// Subshells, brace groups, function bodies and case statements.
#include "parse.hpp"
#include "scan.hpp"
#include "state.hpp"

namespace {

// Reads the lists of a group body from `start` until `close` stands where a list
// may start; returns the index of that closing character. `stray` is a character
// that must not end a list inside this group.
uint32_t parse_body(const char* in, uint32_t size, uint32_t start, char close, char stray,
                    std::vector<condlist>& lists) {
  item_stack<condlist>& open_lists = parser_state::current().lists;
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

// Reads the lists of one case item from just after its ')' onto the open lists;
// returns the index after the ";;" that ends it, or of the "esac" that follows it.
uint32_t read_case_lists(const char* in, uint32_t size, uint32_t start) {
  item_stack<condlist>& open_lists = parser_state::current().lists;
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
  item_stack<condlist>& open_lists = parser_state::current().lists;
  const size_t base = open_lists.open();
  uint32_t next = read_case_lists(in, size, start);
  body = open_lists.close(base);
  return next;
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
