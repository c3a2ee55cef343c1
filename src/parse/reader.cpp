// A whole text: its #! line, then its top-level lists, read one at a time.
#include <cstring>
#include <iterator>

#include "heredoc.hpp"
#include "parse.hpp"
#include "scan.hpp"
#include "state.hpp"
#include "vesk/error.hpp"

struct list_reader::state {
  const char* in;
  uint32_t size;
  uint32_t at = 0;
  bool done = false;
  std::string shebang;
  parse_scope scope;  // the parser state of the whole text

  state(const char* text, uint32_t length);
  std::vector<condlist> read();
};

list_reader::state::state(const char* text, uint32_t length) : in(text), size(length) {
  if (const void* nul = std::memchr(in, '\0', size))
    fail("Unexpected NUL character", in, size,
         static_cast<uint32_t>(static_cast<const char*>(nul) - in));
  if (size > 1 && in[0] == '#' && in[1] == '!') {
    at = line_end(in, size, 0);
    shebang.assign(in, at);
  }
  at = skip_unread(in, size, at);
}

std::vector<condlist> list_reader::state::read() {
  std::vector<condlist> lists;
  if (done) return lists;
  heredoc_table& docs = parser_state::current().docs;
  while (at < size) {
    auto [cl, end] = parse_condlist(in, size, at);
    lists.push_back(std::move(cl));
    at = skip_unread(in, size, end);
    if (at < size && in[at] == ')') fail_bash("Unexpected token: ')'", in, size, at);
    // A list that ended before its bodies were read waits for them together
    // with the lists after it on its line.
    if (!docs.waiting()) {
      docs.deal(lists);
      return lists;
    }
  }
  done = true;
  docs.finish(lists, in, size);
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

// Keeps the note of an error only when the bash language reads the whole text.
void settle_note(vesk::format_error& e, const char* in, uint32_t size) {
  if (e.note.empty()) return;
  struct bash_trial {
    bash_trial() { opt_bash = true; }
    ~bash_trial() { opt_bash = false; }
  } trial;
  try {
    list_reader::state text(in, size);
    whole_text(text.shebang, [&] { return text.read(); });
  } catch (const vesk::format_error&) {
    e.note.clear();
  }
}

}  // namespace

list_reader::list_reader(const char* in, uint32_t size)
    : state_(std::make_unique<state>(in, size)) {}

list_reader::~list_reader() = default;

const std::string& list_reader::shebang() const { return state_->shebang; }

std::vector<condlist> list_reader::next() {
  try {
    return state_->read();
  } catch (vesk::format_error& e) {
    settle_note(e, state_->in, state_->size);
    throw;
  }
}

block parse(const char* in, uint32_t size) {
  list_reader reader(in, size);
  return whole_text(reader.shebang(), [&] { return reader.next(); });
}
