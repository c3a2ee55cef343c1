// Commands, pipelines and lists.
#include <tuple>

#include "parser.hpp"
#include "vesk/error.hpp"
#include "word.hpp"
#include "words.hpp"

namespace {

constexpr char_set pipeline_ends("&;\n#)");
// What bash refuses where a command should start.
constexpr char_set empty_command_end(";&|");

// The length of the redirection operator that `word` starts with, its number
// or {NAME} included; 0 when it starts with none.
size_t redirection_length(std::string_view word) {
  size_t i = word.find_first_not_of("0123456789");
  if (i == 0 && word.size() > 1 && word[0] == '{') {
    size_t close = word.find('}');
    if (close != std::string_view::npos && is_name(word.substr(1, close - 1))) i = close + 1;
  }
  if (i == std::string_view::npos) return 0;
  size_t op = redirection_operator_length(word.substr(i));
  return op == 0 ? 0 : i + op;
}

}  // namespace

// A command that is one word kept as written, "((...))" or "[[ ... ]]", at
// `start`, with the words after it.
std::optional<std::pair<block, uint32_t>> parser::parse_unit_cmd(uint32_t start) {
  auto word = parse_arith_word(start);
  if (!word) word = parse_test_word(start);
  if (!word) return std::nullopt;
  block cmd;
  cmd.type = block::cmd;
  uint32_t end = skip_blanks(word->second);
  // In bash these are compound commands, which "then", "}" and the like may follow.
  if (bash_ && closer_at(end)) {
    cmd.args.args.push_back(std::move(word->first));
    return std::pair{std::move(cmd), end};
  }
  std::tie(cmd.args, end) = continue_arglist(std::move(word->first), word->second);
  return std::pair{std::move(cmd), end};
}

// Whether a brace group opens at `i`: in bash only as a word of its own.
bool parser::opens_brace(uint32_t i) { return in[i] == '{' && (!bash_ || reserved_at("{", i)); }

// Whether a case statement opens at `i`: only as a word of its own, which
// "casefile" and 'case"x"' are not.
bool parser::opens_case(uint32_t i) {
  return bash_ ? reserved_at("case", i) : word_eq("case", i, " \t\n;&|()<>");
}

// Where the command after the operator of `length` characters at `op` starts.
// Every shell refuses a text that ends after one, where an included text would
// run on into the text that includes it.
uint32_t parser::operand_start(uint32_t op, uint32_t length) {
  uint32_t i = skip_unread(op + length);
  if (i >= size) fail("Unexpected end of file after '" + std::string(in + op, length) + "'", op);
  return i;
}

std::pair<condlist, uint32_t> parser::read_condlist(uint32_t start, pipeline* first) {
  condlist cl;
  uint32_t i = first != nullptr ? start : skip_unread(start);
  if (i >= size && first == nullptr) return {std::move(cl), i};
  bool or_op = false;
  for (;;) {
    if (first != nullptr) {
      cl.add(std::move(*first), false);
      first = nullptr;
    } else {
      auto [pl, end] = parse_pipeline(i);
      cl.add(std::move(pl), or_op);
      i = end;
    }
    if (i >= size) return {std::move(cl), i};
    char c = in[i];
    if (c == ')' || c == '#' || closer_at(i)) return {std::move(cl), i};
    if (c == ';') {
      cl.semicolon = true;
      return {std::move(cl), i + 1};
    }
    if (c == '\n') return {std::move(cl), docs_.read_bodies(i + 1)};
    if (c == '&') refuse_split_operator(i, ">");
    // The second character of "&&" or "||", which a line continuation may precede.
    uint32_t second = skip_continuations(i + 1);
    if (c == '&' && in[second] != '&') {
      cl.parallel = true;
      return {std::move(cl), i + 1};
    }
    if ((c == '&' || c == '|') && in[second] == c) {
      or_op = c == '|';
    } else if (i < size - 1) {
      fail(strf("Unexpected token: '%c%c'", c, in[i + 1]), i);
    } else {
      fail("Unexpected end of file", i);
    }
    i = operand_start(i, second + 1 - i);
  }
}

// Reads into `cmd` the simple command from `start` whose first word `first`
// ended at `end`; returns the index after it.
uint32_t parser::simple_command(block& cmd, uint32_t start, arg&& first, uint32_t end) {
  cmd.type = block::cmd;
  if (start >= size) return start;  // after a final '|': no words at all
  std::tie(cmd.args, end) = continue_arglist(std::move(first), end);
  return end;
}

// Reads into `out` the simple command or function definition at `start`.
// Commands are read in place, where they are kept, rather than moved there.
uint32_t parser::read_cmd(block& out, uint32_t start) {
  auto [first, end] = parse_command_word(start);
  if (bash_ && first.raw.empty() && start < size && empty_command_end.has(in[start]))
    fail(strf("Unexpected token: '%c'", in[start]), start);
  if (end < size && in[end] == '(' && is_assignment(first.raw))
    fail_bash("Unexpected token: '('", end);  // an array: NAME=(...)
  // Looks ahead for "()" without reading the bodies of pending here-documents.
  // Bash takes the "()" only on the line of the name.
  uint32_t p = docs_.waiting() || bash_ ? skip_blanks(end) : skip_unread(end);
  if (uint32_t parens = parens_end(p)) {
    // "NAME=" never names a function, with or without blanks before the "()".
    if (is_assignment(first.raw)) fail_bash("Unexpected token: '('", p);
    heredoc_table::held held(docs_);
    auto [fn, fn_end] = parse_function(parens);
    out = std::move(fn);
    out.add_parts().shebang = first.raw;
    return fn_end;
  }
  return simple_command(out, start, std::move(first), end);
}

uint32_t parser::read_command(block& out, uint32_t i) {
  auto take = [&out](std::pair<block, uint32_t>&& read) {
    out = std::move(read.first);
    return read.second;
  };
  if (auto unit = parse_unit_cmd(i)) return take(*std::move(unit));
  if (auto reserved = parse_reserved(i)) return take(*std::move(reserved));
  bool brace = opens_brace(i);
  if (!brace && in[i] != '(' && !opens_case(i)) return read_cmd(out, i);
  // In a case that the shell opened and this grammar did not, a '(' where a
  // command would start opens a pattern.
  if (in[i] == '(' && unread_case_ == depth_) fail_bash("Unexpected token: '('", i);
  heredoc_table::held held(docs_);
  auto nested = open_level(i);
  if (brace || in[i] == '(') {
    auto group = brace ? parse_brace(i + 1) : parse_subshell(i + 1);
    // Bash wants a command in a group; a substitution may be empty.
    if (bash_ && group.first.cls.empty())
      fail(brace ? "Unexpected word: '}'" : "Unexpected token: ')'", group.second - 1);
    return take(std::move(group));
  }
  uint32_t subject = bash_ ? reserved_after("case", i) : i + 4;
  return take(parse_case(skip_unread(subject)));
}

// Bash takes only redirections after a compound command: raises at the first
// other word of `words`, the trailing words read from `at`.
void parser::check_trailing(uint32_t at, const arglist& words) {
  bool target = false;
  for (const arg& word : words.args) {
    at = skip_set(at, blanks);
    size_t start = 0;  // past the line continuations, which are no text
    while (word.raw.compare(start, 2, "\\\n") == 0) start += 2;
    std::string_view text = word.raw.substr(start);
    if (text.empty()) {
    } else if (target) {
      target = false;
    } else if (size_t op = redirection_length(text);
               op != 0 && (op == text.size() || text[op] != '(')) {
      target = op == text.size();  // "<(a)" is a process substitution
    } else {
      fail("Unexpected word: '" + std::string(text) + "'", at + static_cast<uint32_t>(start));
    }
    at += static_cast<uint32_t>(word.raw.size());
  }
}

// Reads into `blk` the command at `start` with the words after it.
uint32_t parser::read_block(block& blk, uint32_t start, bool command_read) {
  const size_t docs_before = command_read ? 0 : docs_.unclaimed();
  uint32_t end = start;
  if (!command_read) {
    uint32_t i = skip_unread(start);
    end = read_command(blk, i);
    blk.pos = i;
  }
  if (blk.type != block::cmd && closer_at(skip_blanks(end))) {
    end = skip_blanks(end);  // "if (a) then": no words, and no separator
  } else if (bash_ && blk.type == block::subshell && end < size && in[end] == '#') {
    // A comment starts right after the ')', which ends a token.
  } else if (blk.args.args.empty()) {
    uint32_t after = end;
    std::tie(blk.args, end) = parse_arglist(end);
    if (bash_ && blk.type != block::cmd) check_trailing(after, blk.args);
  }
  if (docs_.unclaimed() > docs_before)
    blk.heredocs = static_cast<uint32_t>(docs_.unclaimed() - docs_before);
  return end;
}

// Reads into `blk` a command after a '|' at `start`, where bash also takes a
// coprocess of a compound command, which a pipeline's prefix cannot hold.
uint32_t parser::read_piped(block& blk, uint32_t start) {
  if (!bash_ || !reserved_at("coproc", start)) return read_block(blk, start);
  tree_vector<std::string> prefix;
  uint32_t p = read_prefix(start, prefix);
  if (prefix.size() != 1 || !compound_at(p)) return read_block(blk, start);
  blk.type = block::coproc;
  blk.pos = start;
  blk.add_parts().shebang = std::move(prefix[0]);
  return read_block(blk.add_parts().body.emplace_back(), p);
}

std::pair<pipeline, uint32_t> parser::parse_pipeline(uint32_t start, block* first) {
  pipeline pl;
  uint32_t i = first != nullptr ? start : skip_unread(start);
  if (i >= size && first == nullptr) return {std::move(pl), i};
  if (bash_ && first == nullptr) i = read_prefix(i, pl.prefix);
  if (!pl.prefix.empty() && (i >= size || pipeline_ends.has(in[i]))) {
    pl.cmds.emplace_back().type = block::cmd;  // "!" alone: a pipeline of no words
    return {std::move(pl), i};
  }
  for (;;) {
    uint32_t end = first != nullptr  ? read_block(pl.cmds.emplace_back(std::move(*first)), i, true)
                   : pl.cmds.empty() ? read_block(pl.cmds.emplace_back(), i)
                                     : read_piped(pl.cmds.emplace_back(), i);
    first = nullptr;
    if (end >= size) return {std::move(pl), size};
    uint32_t j = skip_set(end, blanks);
    if (j == size) return {std::move(pl), size};
    char c = in[j];
    uint32_t second = skip_continuations(j + 1);
    if (pipeline_ends.has(c) || (c == '|' && in[second] == '|') || closer_at(j))
      return {std::move(pl), j};
    if (c == '(') fail_bash("Unexpected token: '('", j);
    if (c != '|') fail(strf("Unexpected token: '%c'", c), j);
    bool with_stderr = in[second] == '&';
    i = operand_start(j, with_stderr ? second + 1 - j : 1);
    pl.with_stderr.push_back(with_stderr);
  }
}

std::pair<condlist, uint32_t> parser::parse_condlist(uint32_t start) {
  auto result = read_condlist(start);
  docs_.claim(result.first);
  return result;
}
