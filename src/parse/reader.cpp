// A whole text: its #! line, then its top-level lists, read one at a time.
#include <cstring>
#include <iterator>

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
  docs_.finish(lists);
  return lists;
}

namespace {

// The whole tree of a text whose #! line is `shebang` and whose lists `next`
// gives, a batch at a time, until it gives none.
template <class Next>
block whole_text(const std::string& shebang, Next next) {
  block main;
  main.type = block::main;
  main.shebang = shebang;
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

}  // namespace

list_reader::list_reader(const char* in, uint32_t size, const parse_setting& how)
    : how_(how), parser_(std::make_unique<parser>(in, size, how)) {
  parser_->start();
}

list_reader::~list_reader() = default;

const std::string& list_reader::shebang() const { return parser_->shebang(); }

std::vector<condlist> list_reader::next() {
  try {
    return parser_->next_lists();
  } catch (vesk::format_error& e) {
    settle_note(e, parser_->in, parser_->size, how_);
    throw;
  }
}

block parse(const char* in, uint32_t size, const parse_setting& how) {
  list_reader reader(in, size, how);
  return whole_text(reader.shebang(), [&] { return reader.next(); });
}
