// Subshells, brace groups, function bodies and case statements.
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "parser.hpp"
#include "words.hpp"

namespace {

// A list of one command of one empty word.
condlist empty_list() {
  block cmd;
  cmd.type = block::cmd;
  cmd.args.args.emplace_back();
  condlist cl;
  cl.pls.emplace_back().cmds.push_back(std::move(cmd));
  return cl;
}

// Joins the pattern `alternative` to `pattern` as "pattern|alternative". The
// joined text is the source's where only the '|' stands between them, else a
// copy that the pattern keeps.
void add_alternative(arg& pattern, arg alternative) {
  const std::string_view left = pattern.raw, right = alternative.raw;
  std::unique_ptr<std::string> own;
  std::string_view joined;
  if (!pattern.own && !alternative.own && left.data() + left.size() + 1 == right.data()) {
    joined = std::string_view(left.data(), left.size() + 1 + right.size());
  } else {
    own = std::make_unique<std::string>();
    own->reserve(left.size() + 1 + right.size());
    own->append(left).append(1, '|').append(right);
    joined = *own;
  }
  if (!pattern.sa.empty() || !alternative.sa.empty()) {
    if (pattern.sa.empty()) pattern.sa.emplace_back().val = left;
    if (alternative.sa.empty()) alternative.sa.emplace_back().val = right;
    // The literal pieces view into the joined text, at the same places.
    for (subarg& piece : pattern.sa)
      if (piece.type == subarg::string)
        piece.val = joined.substr(static_cast<size_t>(piece.val.data() - left.data()),
                                  piece.val.size());
    for (subarg& piece : alternative.sa)
      if (piece.type == subarg::string)
        piece.val = joined.substr(
            left.size() + 1 + static_cast<size_t>(piece.val.data() - right.data()),
            piece.val.size());
    // The last literal piece on the left, the '|' and the first on the right are one.
    std::string_view& last = pattern.sa.back().val;
    last = joined.substr(static_cast<size_t>(last.data() - joined.data()),
                         last.size() + 1 + alternative.sa.front().val.size());
    for (size_t k = 1; k < alternative.sa.size(); k++)
      pattern.sa.emplace_back() = std::move(alternative.sa[k]);
  }
  pattern.raw = joined;
  pattern.own = std::move(own);
}

}  // namespace

// Whether `close` ends the group at `p`; in bash a '}' only as a word of its
// own, in the smaller grammar not while a "{" read as a word is open there.
bool parser::closes_at(uint32_t p, char close) {
  if (in[p] != close || close != '}') return in[p] == close;
  return bash_ ? reserved_at("}", p) : unread_braces_.size() == unread_base_;
}

// Raises at the innermost "{" read as a word in the body being read, which
// the shell wants closed before the body ends.
void parser::check_unread_braces() const {
  if (unread_braces_.size() > unread_base_) fail_bash("Expecting }", unread_braces_.back());
}

// Reads the lists of a group body from `start` until `close` stands where a list
// may start; returns the index of that closing character. `stray` is a character
// that must not end a list inside this group.
uint32_t parser::parse_body(uint32_t start, char close, char stray, tree_vector<condlist>& lists) {
  const size_t outer = std::exchange(unread_base_, unread_braces_.size());
  uint32_t p = read_body(
      start, [&](uint32_t p) { return closes_at(p, close); }, stray, lists);
  // Where the shell reads the ')' as a pattern's, the subshell tells so.
  if (close != ')' || unread_case_ != depth_) check_unread_braces();
  unread_base_ = outer;
  return p;
}

// The length of the item terminator at `k` that bash knows: ";;&", ";;" or
// ";&"; 0 for none.
uint32_t parser::case_end_at(uint32_t k) {
  for (std::string_view end : bash_case_terminators)
    if (starts_with(k, end.data())) return static_cast<uint32_t>(end.size());
  return 0;
}

// Reads the lists of one case item from just after its ')' onto the open lists;
// returns the index after the ";;" that ends it, or of the "esac" that follows
// it. `end` gets the terminator.
uint32_t parser::read_case_lists(uint32_t start, std::string& end) {
  end = case_terminator;
  uint32_t j = start;
  for (;;) {
    if (bash_) {
      uint32_t k = skip_unread(j);
      if (uint32_t n = case_end_at(k)) {
        // An empty item holds an empty command, as the smaller grammar reads it.
        if (j == start) lists_.push(empty_list());
        end.assign(in + k, n);
        return k + n;
      }
      if (reserved_at("esac", k)) return k;
      // The skip has read the bodies of the here-documents waiting there.
      j = k;
    } else if (j == start) {
      // The last item may hold nothing before "esac".
      uint32_t k = skip_unread(j);
      if (word_eq("esac", k, " \t\n;()&|<>")) return k;
      j = k;
    }
    auto [cl, e] = parse_condlist(j);
    lists_.push(std::move(cl));
    if (bash_ && e > 0 && in[e - 1] == ';' && case_end_at(e - 1)) {
      uint32_t n = case_end_at(e - 1);
      end.assign(in + e - 1, n);
      return e - 1 + n;
    }
    if (e + 1 >= size) fail("Expecting ';;'", e);
    if (in[e] == ')') fail_bash("Unexpected token ')', expecting ';;'", e);
    if (in[e - 1] == ';' && in[e] == ';') return e + 1;
    uint32_t k = skip_unread(e);
    if (uint32_t n = bash_ ? case_end_at(k) : 0) {
      end.assign(in + k, n);
      return k + n;
    }
    if (starts_with(k, ";;")) return k + 2;
    if (word_eq("esac", k, " \t\n;()&|<>")) return k;
    j = k;
  }
}

// The body of one case item, like `read_case_lists`.
uint32_t parser::parse_case_body(uint32_t start, tree_vector<condlist>& body, std::string& end) {
  const size_t base = lists_.open();
  const size_t outer = std::exchange(unread_base_, unread_braces_.size());
  uint32_t next = read_case_lists(start, end);
  check_unread_braces();
  unread_base_ = outer;
  body = lists_.close(base);
  return next;
}

// Every shell wants a word before each ')' and '|' of a pattern.
[[noreturn]] void parser::fail_empty_pattern(uint32_t at) {
  fail("Unexpected token: '" + char_name(at) + "'", at);
}

std::pair<block, uint32_t> parser::parse_subshell(uint32_t start) {
  block sub;
  sub.type = block::subshell;
  uint32_t p = parse_body(start, ')', '\0', sub.cls);
  if (p >= size) fail("Expecting )", start - 1);
  // The shell reads this ')' as a pattern's, as it would at the top level.
  if (unread_case_ == depth_) fail_bash("Unexpected token: ')'", p);
  return {std::move(sub), p + 1};
}

std::pair<block, uint32_t> parser::parse_brace(uint32_t start) {
  block brace;
  brace.type = block::brace;
  uint32_t p = parse_body(start, '}', ')', brace.cls);
  if (p >= size) fail("Expecting }", start - 1);
  return {std::move(brace), p + 1};
}

std::pair<block, uint32_t> parser::parse_function(uint32_t start) {
  uint32_t p = skip_unread(start);
  if (bash_ && p < size && in[p] != '{' && compound_at(p)) {
    auto nested = open_level(p);
    block fn;
    fn.type = block::function;
    block& body = fn.add_parts().body.emplace_back();
    uint32_t end = read_command(body, p);
    body.pos = p;
    return {std::move(fn), end};
  }
  if (p >= size || in[p] != '{') fail_bash("Expecting { after ()", p);
  auto nested = open_level(p);
  auto [body, end] = parse_brace(p + 1);
  if (bash_ && body.cls.empty()) fail("Unexpected word: '}'", end - 1);
  block fn;
  fn.type = block::function;
  fn.cls = std::move(body.cls);
  return {std::move(fn), end};
}

std::pair<block, uint32_t> parser::parse_case(uint32_t start) {
  block cs;
  cs.type = block::case_;
  auto [subject, subject_end] = parse_arg(start);
  cs.add_parts().carg = std::move(subject);
  uint32_t p = skip_unread(subject_end);
  if (!starts_with(p, "in")) {
    std::string word(parse_arg(p).first.raw);
    fail("Unexpected word: '" + word + "', expecting 'in' after case", p);
  }
  uint32_t i = skip_unread(p + 2);
  if (i >= size) fail("Expecting 'esac'", i);
  for (;;) {
    if (bash_ ? reserved_at("esac", i) : word_eq("esac", i, " \t\n;()&|<>"))
      return {std::move(cs), bash_ ? reserved_after("esac", i) : i + 4};
    if (bash_ && in[i] == '(') i = skip_blanks(i + 1);
    auto [pattern, pattern_end] = parse_arg(i);
    uint32_t k = skip_unread(pattern_end);
    if (pattern.raw.empty() && (in[k] == ')' || (bash_ && in[k] == '|'))) fail_empty_pattern(k);
    while (bash_ && k < size && in[k] == '|') {
      uint32_t at = skip_blanks(k + 1);
      auto [alternative, alternative_end] = parse_arg(at);
      if (alternative.raw.empty()) fail_empty_pattern(at);
      add_alternative(pattern, std::move(alternative));
      k = skip_unread(alternative_end);
    }
    if (k < size && (in[k] == '|' || (in[k] == '(' && k == i)))
      fail_bash("Unexpected token '" + char_name(k) + "', expecting ')'", k);
    if (k >= size || in[k] != ')')
      fail("Unexpected token '" + char_name(k) + "', expecting ')'", k);
    tree_vector<condlist> body;
    std::string end;
    uint32_t next = parse_case_body(k + 1, body, end);
    cs.add_parts().cases.emplace_back(std::move(pattern), std::move(body));
    cs.add_parts().case_ends.push_back(std::move(end));
    i = skip_unread(next);
    if (i >= size) fail("Expecting 'esac'", i);
  }
}
