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

// The memory of the trees of one call's lists, handed out from one block after
// the other and dropped at once: the first block holds the trees of most
// lists, and stays for the next lists.
class list_reader::arena final : public std::pmr::memory_resource {
 public:
  arena() { blocks_.push_back(std::make_unique_for_overwrite<std::byte[]>(first_size)); }

  /// Drops what was handed out, keeping the first block.
  void release() {
    blocks_.resize(1);
    next_ = blocks_[0].get();
    end_ = next_ + first_size;
  }

 private:
  static constexpr size_t first_size = 64 * 1024;

  void* do_allocate(size_t bytes, size_t alignment) override {
    auto at = reinterpret_cast<uintptr_t>(next_);
    uintptr_t aligned = (at + alignment - 1) & ~(alignment - 1);
    if (aligned + bytes > reinterpret_cast<uintptr_t>(end_)) return grow(bytes, alignment);
    next_ = reinterpret_cast<std::byte*>(aligned + bytes);
    return reinterpret_cast<void*>(aligned);
  }
  void do_deallocate(void*, size_t, size_t) override {}
  bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override {
    return this == &other;
  }

  // Starts a block that holds `bytes` and more; the blocks double in size up
  // to 64 MiB.
  void* grow(size_t bytes, size_t alignment) {
    size_t size = std::max(first_size << std::min<size_t>(blocks_.size(), 10), bytes + alignment);
    next_ = blocks_.emplace_back(std::make_unique_for_overwrite<std::byte[]>(size)).get();
    end_ = next_ + size;
    return do_allocate(bytes, alignment);
  }

  std::vector<std::unique_ptr<std::byte[]>> blocks_;
  std::byte* next_ = nullptr;
  std::byte* end_ = nullptr;
};

list_reader::list_reader(const char* in, uint32_t size, const parse_setting& how)
    : how_(how), parser_(std::make_unique<parser>(in, size, how)) {
  for (auto& a : arenas_) {
    a = std::make_unique<arena>();
    a->release();
  }
  parser_->start();
}

list_reader::~list_reader() = default;

const std::string& list_reader::shebang() const { return parser_->shebang(); }

std::vector<condlist> list_reader::next() {
  arena& memory = *arenas_[calls_++ % arenas_.size()];
  memory.release();
  default_memory use(&memory);
  try {
    return parser_->next_lists();
  } catch (vesk::format_error& e) {
    settle_note(e, parser_->in, parser_->size, how_);
    throw;
  }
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
