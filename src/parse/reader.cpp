// A whole text: its #! line, then its top-level lists, read one at a time.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory_resource>

#include "parser.hpp"
#include "vesk/error.hpp"

parser::parser(const char* text, uint32_t length, const parse_setting& how)
    : in(text),
      size(length),
      bash_(how.language == grammar::bash),
      origin_(how.origin),
      depth_(how.nesting),
      docs_(*this) {}

void parser::start() {
  if (const void* nul = std::memchr(in, '\0', size))
    fail("Unexpected NUL character", static_cast<uint32_t>(static_cast<const char*>(nul) - in));
  if (size > 1 && in[0] == '#' && in[1] == '!') {
    at_ = line_end(0);
    shebang_.assign(in, at_);
  }
  at_ = skip_unread(at_);
}

std::vector<condlist> parser::next_lists() {
  std::vector<condlist> lists;
  if (done_) return lists;
  while (at_ < size) {
    auto [cl, end] = parse_condlist(at_);
    lists.push_back(std::move(cl));
    at_ = skip_unread(end);
    if (at_ < size && in[at_] == ')') fail_bash("Unexpected token: ')'", at_);
    // A list that ended before its bodies were read waits for them together
    // with the lists after it on its line.
    if (!docs_.waiting()) {
      docs_.deal(lists);
      return lists;
    }
  }
  done_ = true;
  check_unread_braces();
  docs_.finish(lists);
  return lists;
}

namespace {

// The text of a body's lists that one call of `next_pieces` reads at least.
constexpr uint32_t body_batch = 2048;

// How far after the start of a list the "()" of a function whose body
// `next_pieces` gives a list at a time may stand.
constexpr uint32_t head_reach = 128;

// The characters of a function name that `next_pieces` gives the body of a
// list at a time: a word of them is the name the whole parse reads, before a
// blank or a '(', in both grammars.
constexpr char_set plain_name("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_.:-");

// Whether a '(' stands near enough to `at` for a function's head, `next`
// being the first '(' at or after where it was last looked for. Mostly none
// does, which is told by one search for the next '(' of the text, made again
// once the lists pass it.
bool paren_near(const char* in, uint32_t size, uint32_t at, uint32_t& next) {
  if (next < at) {
    const void* paren = std::memchr(in + at, '(', size - at);
    next = paren != nullptr ? static_cast<uint32_t>(static_cast<const char*>(paren) - in) : size;
  }
  return next - at <= head_reach;
}

}  // namespace

std::vector<text_piece> parser::next_pieces() {
  std::vector<text_piece> pieces;
  if (done_) return pieces;
  const uint32_t start = at_;
  while (at_ < size) {
    uint32_t end;
    if (!open_.empty() && closes_at(at_, '}')) {
      end = close_function(pieces);
    } else if (function_head head = docs_.waiting() || !paren_near(in, size, at_, next_paren_)
                                        ? function_head{}
                                        : function_brace();
               head.brace != 0) {
      open_function(head, pieces);
      docs_.deal(pieces);
      return pieces;
    } else {
      auto [cl, e] = parse_condlist(at_);
      if (!open_.empty()) open_.back()->any = true;
      pieces.emplace_back(text_piece::list, std::move(cl));
      end = e;
    }
    // A ')' that ends a list is stray at the top level as in a group.
    at_ = skip_unread(end);
    if (at_ < size && in[at_] == ')') fail_bash("Unexpected token: ')'", at_);
    // A body's short lists come a few at a time, which costs less than one
    // call each; the top level's come one at a time, as `next_lists` gives them.
    if (!docs_.waiting() && (open_.empty() || at_ - start >= body_batch)) {
      docs_.deal(pieces);
      return pieces;
    }
  }
  if (!open_.empty()) fail("Expecting }", open_.back()->brace);
  done_ = true;
  docs_.finish(pieces);
  return pieces;
}

// Where the list at `at_` starts with "NAME() {" or, in bash, "function
// NAME() {", NAME a plain word and no here-document waiting, where the name
// and the '{' stand, as `read_cmd`, `parse_function_word` and `parse_function`
// find them; else a head whose `brace` is 0.
parser::function_head parser::function_brace() {
  function_head none{};
  function_head head{at_, at_, 0, bash_ && reserved_at("function", at_)};
  if (head.keyword) head.name = head.name_end = skip_blanks(reserved_after("function", at_));
  while (plain_name.has(in[head.name_end])) head.name_end++;  // the text ends in a NUL
  uint32_t end = head.name_end;
  if (end == head.name || end >= size) return none;
  if (in[end] != '(') {
    if (!blanks.has(in[end])) return none;
    // Mostly a blank and the command's next word follow its first word.
    char c = in[end + 1];
    if (c != '(' && !blanks.has(c) && c != '\\' && (bash_ || (c != '\n' && c != '#'))) return none;
  }
  uint32_t parens = parens_end(bash_ ? skip_blanks(end) : skip_unread(end));
  if (parens == 0) return none;
  head.brace = skip_unread(parens);
  if (head.brace >= size || in[head.brace] != '{' || docs_.unclaimed() > 0 ||
      (!head.keyword &&
       find_reserved(std::string_view(in + head.name, end - head.name)) != nullptr))
    return none;
  return head;
}

// Opens the body of the function whose head `function_brace` found at `at_`,
// at the levels of nesting that the whole parse opens there, and adds the
// head to `pieces`.
void parser::open_function(const function_head& head, std::vector<text_piece>& pieces) {
  if (!open_.empty()) open_.back()->any = true;
  auto body = std::make_unique<open_body>();
  body->brace = head.brace;
  body->pos = at_;
  body->keyword = head.keyword;
  body->name.assign(in + head.name, head.name_end - head.name);
  // "function" opens a level of its own; `open_level` checks each.
  if (head.keyword) {
    (void)open_level(at_);
    body->word_level.emplace(depth_);
  }
  (void)open_level(head.brace);
  body->nesting.emplace(depth_);
  text_piece& piece = pieces.emplace_back(text_piece::opens);
  pipeline pl;
  block& fn = pl.cmds.emplace_back();
  fn.type = block::function;
  fn.keyword = head.keyword;
  fn.pos = at_;
  fn.add_parts().shebang = body->name;
  piece.cl.add(std::move(pl), false);
  open_.push_back(std::move(body));
  at_ = skip_unread(head.brace + 1);
}

// At the '}' at `at_` that closes the innermost body open: adds to `pieces`
// the list that the definition starts, read on after the '}' as
// `parse_condlist` reads it, without the body's lists; returns where it ends.
uint32_t parser::close_function(std::vector<text_piece>& pieces) {
  std::unique_ptr<open_body> body = std::move(open_.back());
  open_.pop_back();
  if (bash_ && !body->any) fail("Unexpected word: '}'", at_);
  block fn;
  fn.type = block::function;
  fn.keyword = body->keyword;
  fn.pos = body->pos;
  fn.add_parts().shebang = std::move(body->name);
  body.reset();  // the words after the body are read at the level around it
  auto [pl, pipeline_end] = parse_pipeline(at_ + 1, &fn);
  auto [cl, end] = read_condlist(pipeline_end, &pl);
  docs_.claim(cl);
  pieces.emplace_back(text_piece::closes, std::move(cl));
  return end;
}

namespace {

// The whole tree of a text whose #! line is `shebang` and whose lists `next`
// gives, a batch at a time, until it gives none.
template <class Next>
block whole_text(const std::string& shebang, Next next) {
  block main;
  main.type = block::main;
  if (!shebang.empty()) main.add_parts().shebang = shebang;
  for (;;) {
    std::vector<condlist> lists = next();
    if (lists.empty()) return main;
    main.cls.insert(main.cls.end(), std::make_move_iterator(lists.begin()),
                    std::make_move_iterator(lists.end()));
  }
}

// Keeps the note of an error only when the bash language reads the whole text,
// which a second parser tries.
void settle_note(vesk::format_error& e, const char* in, uint32_t size, parse_setting how) {
  if (e.note.empty()) return;
  how.language = grammar::bash;
  try {
    parser trial(in, size, how);
    trial.start();
    whole_text(trial.shebang(), [&] { return trial.next_lists(); });
  } catch (const vesk::format_error&) {
    e.note.clear();
  }
}

// Makes `memory` the default resource, which the vectors of a tree take, for
// as long as it lives.
class default_memory {
 public:
  explicit default_memory(std::pmr::memory_resource* memory)
      : outer_(std::pmr::set_default_resource(memory)) {}
  ~default_memory() { std::pmr::set_default_resource(outer_); }
  default_memory(const default_memory&) = delete;
  default_memory& operator=(const default_memory&) = delete;

 private:
  std::pmr::memory_resource* outer_;
};

}  // namespace

list_reader::list_reader(const char* in, uint32_t size, const parse_setting& how)
    : how_(how), parser_(std::make_unique<parser>(in, size, how)) {
  for (auto& a : arenas_) a = std::make_unique<tree_arena>();
  parser_->start();
}

list_reader::~list_reader() = default;

const std::string& list_reader::shebang() const { return parser_->shebang(); }

template <class Read>
auto list_reader::read(Read read_lists) {
  tree_arena& memory = *arenas_[calls_++ % arenas_.size()];
  memory.release();
  default_memory use(&memory);
  try {
    return read_lists(*parser_);
  } catch (vesk::format_error& e) {
    settle_note(e, parser_->in, parser_->size, how_);
    throw;
  }
}

std::vector<condlist> list_reader::next() {
  return read([](parser& p) { return p.next_lists(); });
}

std::vector<text_piece> list_reader::next_pieces() {
  return read([](parser& p) { return p.next_pieces(); });
}

block parse(const char* in, uint32_t size, const parse_setting& how) {
  parser whole(in, size, how);
  try {
    whole.start();
    return whole_text(whole.shebang(), [&] { return whole.next_lists(); });
  } catch (vesk::format_error& e) {
    settle_note(e, in, size, how);
    throw;
  }
}
