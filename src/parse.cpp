// The recursive-descent parser and the reading of script files.
#include "parse.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "vesk/error.hpp"

std::string g_origin;

namespace {

const char* const blanks = " \t";
const char* const word_terminators = " \t|&;\n()";
const char* const list_separators = "&|;\n#()";

bool in_set(char c, const char* set) { return c != '\0' && std::strchr(set, c) != nullptr; }

bool starts_with(const char* in, uint32_t size, uint32_t at, const char* word) {
  size_t n = std::strlen(word);
  return size - at >= n && std::memcmp(in + at, word, n) == 0;
}

[[noreturn]] void fail(const std::string& message, const char* in, uint32_t size, uint32_t at) {
  throw vesk::format_error(message, g_origin, std::string(in, size), static_cast<int32_t>(at));
}

// How an error message names the character at `at`: the end of the text has none.
std::string char_name(const char* in, uint32_t size, uint32_t at) {
  return at < size ? std::string(1, in[at]) : std::string("end of file");
}

// Reads "$(...)" whose '(' is at `open`: appends the literal before it and the
// substitution to `word`, and returns the index just past its ')'.
uint32_t read_substitution(const char* in, uint32_t size, uint32_t literal_start, uint32_t dollar,
                           arg& word) {
  subarg literal;
  literal.val.assign(in + literal_start, dollar - literal_start);
  word.sa.push_back(std::move(literal));
  auto [body, end] = parse_subshell(in, size, dollar + 2);
  subarg sub;
  sub.type = subarg::subshell;
  sub.sbsh = std::move(body);
  word.sa.push_back(std::move(sub));
  return end;
}

// Continues a word list whose first word ended at `i`.
std::pair<arglist, uint32_t> continue_arglist(const char* in, uint32_t size, arglist list,
                                              uint32_t i) {
  for (;;) {
    if (i >= size) return {std::move(list), size};
    i = skip_chars(in, size, i, blanks);
    if (i == size || in_set(in[i], list_separators)) return {std::move(list), i};
    auto [word, end] = parse_arg(in, size, i);
    list.args.push_back(std::move(word));
    i = end;
  }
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
  uint32_t i = start;
  for (;;) {
    i = skip_chars(in, size, i, " \t\n");
    if (i >= size || in[i] != '#') return i;
    i = skip_until(in, size, i, "\n");
  }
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
    char ch = in[i];
    if (in_set(ch, word_terminators)) break;
    if (i + 1 == size) {
      i = size;
      break;
    }
    if ((ch == '<' || ch == '>') && in[i + 1] == '&') {
      i += 2;
    } else if (ch == '\\') {
      i += 2;
    } else if (ch == '"') {
      uint32_t k = i + 1;
      for (;;) {
        if (k >= size) break;
        if (in[k] == '"') break;
        if (in[k] == '\\') {
          k = k + 1 == size ? size : k + 2;
        } else if (in[k] == '$' && k + 1 < size && in[k + 1] == '(') {
          k = j = read_substitution(in, size, j, k, word);
        } else {
          k++;
        }
      }
      i = k >= size ? size : k + 1;
    } else if (ch == '\'') {
      uint32_t k = skip_until(in, size, i + 1, "'");
      i = k >= size ? size : k + 1;
    } else if (ch == '$' && in[i + 1] == '(') {
      i = j = read_substitution(in, size, j, i, word);
    } else {
      i++;
    }
  }
  subarg literal;
  literal.val.assign(in + j, i - j);
  word.sa.push_back(std::move(literal));
  word.raw.assign(in + start, i - start);
  return {std::move(word), i};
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
  uint32_t p = skip_unread(in, size, end);
  if (starts_with(in, size, p, "()")) {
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

std::pair<block, uint32_t> parse_block(const char* in, uint32_t size, uint32_t start) {
  uint32_t i = skip_chars(in, size, start, " \n\t");
  std::pair<block, uint32_t> result;
  if (in[i] == '{')
    result = parse_brace(in, size, i + 1);
  else if (in[i] == '(')
    result = parse_subshell(in, size, i + 1);
  else if (starts_with(in, size, i, "case"))
    result = parse_case(in, size, skip_unread(in, size, i + 4));
  else
    result = parse_cmd(in, size, i);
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
    uint32_t j = skip_chars(in, size, end, blanks);
    if (j == size) return {std::move(pl), size};
    char c = in[j];
    if (in_set(c, "&;\n#)") || (c == '|' && in[j + 1] == '|')) return {std::move(pl), j};
    if (c != '|') fail(strf("Unexpected token: '%c'", c), in, size, j);
    i = j + 1;
    if (i >= size) return {std::move(pl), i};
  }
}

std::pair<condlist, uint32_t> parse_condlist(const char* in, uint32_t size, uint32_t start) {
  condlist cl;
  uint32_t i = skip_unread(in, size, start);
  if (i >= size) return {std::move(cl), i};
  bool or_op = false;
  for (;;) {
    auto [pl, end] = parse_pipeline(in, size, i);
    cl.add(pl, or_op);
    i = end;
    if (i >= size) return {std::move(cl), i};
    char c = in[i];
    if (c == ')' || c == '#') return {std::move(cl), i};
    if (c == ';' || c == '\n') return {std::move(cl), i + 1};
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
    if (skip_unread(in, size, i) >= size) return {std::move(cl), size};
  }
}

namespace {

// Reads the lists of a group body from `start` until `close` stands where a list
// may start; returns the index of that closing character. `stray` is a character
// that must not end a list inside this group.
uint32_t parse_body(const char* in, uint32_t size, uint32_t start, char close, char stray,
                    std::vector<condlist>& lists) {
  uint32_t p = skip_unread(in, size, start);
  while (p < size) {
    if (in[p] == close) return p;
    auto [cl, end] = parse_condlist(in, size, p);
    lists.push_back(std::move(cl));
    p = skip_unread(in, size, end);
    if (stray != '\0' && p < size && in[p] == stray)
      fail(strf("Unexpected token: '%c'", stray), in, size, p);
  }
  return size;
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
  auto [body, end] = parse_brace(in, size, p + 1);
  block fn;
  fn.type = block::function;
  fn.cls = std::move(body.cls);
  return {std::move(fn), end};
}

namespace {

// Reads the body of one case item from just after its ')'; returns the index
// after the ";;" that ends it, or of the "esac" that follows it.
uint32_t parse_case_body(const char* in, uint32_t size, uint32_t start,
                         std::vector<condlist>& body) {
  uint32_t j = start;
  for (;;) {
    auto [cl, e] = parse_condlist(in, size, j);
    body.push_back(std::move(cl));
    if (e + 1 >= size) fail("Expecting ';;'", in, size, e);
    if (in[e] == ')') fail("Unexpected token ')', expecting ';;'", in, size, e);
    if (in[e - 1] == ';' && in[e] == ';') return e + 1;
    uint32_t k = skip_unread(in, size, e);
    if (starts_with(in, size, k, ";;")) return k + 2;
    if (starts_with(in, size, k, "esac")) return k;
    j = k;
  }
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

block parse(const char* in, uint32_t size) {
  if (const void* nul = std::memchr(in, '\0', size))
    fail("Unexpected NUL character", in, size,
         static_cast<uint32_t>(static_cast<const char*>(nul) - in));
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
    return std::runtime_error("Cannot read '" + path + "': " + std::strerror(err));
  };
  struct stat st;
  if (::fstat(fd, &st) != 0) throw read_error(errno);
  if (S_ISDIR(st.st_mode)) throw read_error(EISDIR);
  if (S_ISREG(st.st_mode)) text.reserve(static_cast<size_t>(st.st_size) + 1);
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw read_error(errno);
    if (n == 0) break;
    text.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  if (!text.empty() && text.back() != '\n') text += '\n';
  return text;
}
