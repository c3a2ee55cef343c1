// Here-document operators, bodies and their hand-out to lists.
#include "heredoc.hpp"

#include <utility>

#include "parser.hpp"

namespace {

using doc = heredoc_table::level::doc;

[[noreturn]] void fail_doc(const char* what, const doc& d, const parser& text) {
  text.fail(strf(what, d.delimiter.c_str()), d.op);
}

// The line from `start` equals the delimiter of `d`; `end` is the line's end.
bool closes(const doc& d, const char* in, uint32_t start, uint32_t end) {
  if (d.strip_tabs)
    while (start < end && in[start] == '\t') start++;
  return d.delimiter.compare(0, std::string::npos, in + start, end - start) == 0;
}

constexpr char_set delimiter_end(" \t\n;&|()<>");
constexpr char_set dquote_escapable("\\$`\"");

// Appends the delimiter word at `k` to `delimiter` with its quotes removed, as
// the shell compares it; returns the index after the word.
uint32_t read_delimiter(const char* in, uint32_t size, uint32_t k, std::string& delimiter) {
  while (k < size && !delimiter_end.has(in[k])) {
    char c = in[k];
    if (c == '\'' || c == '"') {
      uint32_t close = skip_to(in, size, k + 1, char_set(c == '"' ? "\"" : "'"));
      for (uint32_t q = k + 1; q < close; q++) {
        if (c == '"' && in[q] == '\\' && q + 1 < close && dquote_escapable.has(in[q + 1])) q++;
        delimiter += in[q];
      }
      k = close < size ? close + 1 : size;
    } else if (c == '\\' && k + 1 < size) {
      delimiter += in[k + 1];
      k += 2;
    } else {
      delimiter += c;
      k++;
    }
  }
  return k;
}

// Hands out the bodies that were read after their lists ended, visiting the
// lists in the order they ended: each after what it holds. A list waiting for
// bodies holds empty strings, since every body ends with a newline.
class dealer {
 public:
  dealer(std::vector<std::string>& bodies, const std::vector<uint32_t>& claims)
      : bodies_(bodies), claims_(claims) {}

  void operator()(block& blk) {
    if (next_ < claims_.size()) for_each_child(blk, *this);
  }
  void operator()(arg& word) { for_each_child(word, *this); }
  void operator()(condlist& cl) {
    for_each_child(cl, *this);
    if (cl.heredocs.empty() || !cl.heredocs[0].empty()) return;
    for (std::string& body : cl.heredocs)
      if (next_ < claims_.size()) body = std::move(bodies_[claims_[next_++]]);
  }

 private:
  std::vector<std::string>& bodies_;
  const std::vector<uint32_t>& claims_;
  size_t next_ = 0;
};

}  // namespace

uint32_t heredoc_table::read_operator(uint32_t at) {
  const char* in = text_.in;
  const uint32_t size = text_.size;
  doc d{"", in[at + 2] == '-', at, static_cast<uint32_t>(bodies_.size())};
  const uint32_t word_start = skip_set(in, size, at + (d.strip_tabs ? 3 : 2), blanks);
  uint32_t k = read_delimiter(in, size, word_start, d.delimiter);
  if (k == word_start) text_.fail("Expecting a here-document delimiter", at);
  // No line equals such a delimiter: bash reads the rest of the text as the
  // body, which would run on into a text that includes this one.
  if (d.delimiter.find('\n') != std::string::npos)
    text_.fail("A here-document delimiter with a newline in it never ends its body", at);
  if (level_.unowned.empty()) level_.first_unowned = at;
  level_.unowned.push_back(d.seq);
  level_.pending.push_back(std::move(d));
  bodies_.emplace_back();
  return k;
}

uint32_t heredoc_table::read_bodies(uint32_t start) {
  const char* in = text_.in;
  const uint32_t size = text_.size;
  for (const doc& d : level_.pending) {
    uint32_t line = start;
    for (;;) {
      if (line >= size) fail_doc("Unterminated here-document, expecting '%s'", d, text_);
      uint32_t end = line_end(in, size, line);
      bool last = closes(d, in, line, end);
      line = end < size ? end + 1 : size;
      if (last) break;
    }
    std::string& body = bodies_[d.seq];
    body.assign(in + start, line - start);
    if (body.back() != '\n') body += '\n';
    start = line;
  }
  level_.pending.clear();
  return start;
}

heredoc_table::held::held(heredoc_table& table)
    : table_(table), first_unowned_(table.level_.first_unowned) {
  level& lv = table_.level_;
  if (lv.unowned.empty()) return;
  if (!table.text_.bash())
    table.text_.fail_bash(
        "Here-document before a compound command in the same list is not supported",
        lv.first_unowned);
  unowned_ = std::move(lv.unowned);
  lv.unowned.clear();
}

heredoc_table::held::~held() {
  if (unowned_.empty()) return;
  level& lv = table_.level_;
  lv.unowned.insert(lv.unowned.begin(), unowned_.begin(), unowned_.end());
  lv.first_unowned = first_unowned_;
}

void heredoc_table::claim(condlist& cl) {
  if (level_.pending.empty()) {
    cl.heredocs.reserve(level_.unowned.size());
    for (uint32_t seq : level_.unowned) cl.heredocs.push_back(std::move(bodies_[seq]));
  } else {
    cl.heredocs.resize(level_.unowned.size());
    claims_.insert(claims_.end(), level_.unowned.begin(), level_.unowned.end());
  }
  level_.unowned.clear();
}

heredoc_table::level heredoc_table::enter_substitution() { return std::exchange(level_, level()); }

void heredoc_table::leave_substitution(level outer) {
  if (!level_.pending.empty())
    fail_doc("Here-document '%s' must end inside its command substitution", level_.pending[0],
             text_);
  level_ = std::move(outer);
}

void heredoc_table::deal(std::vector<condlist>& lists) {
  if (claims_.empty()) return;
  dealer hand_out(bodies_, claims_);
  for (condlist& cl : lists) hand_out(cl);
  claims_.clear();
}

void heredoc_table::deal(std::vector<text_piece>& pieces) {
  if (claims_.empty()) return;
  // A body's lists come before the list that holds the body, as they end.
  dealer hand_out(bodies_, claims_);
  for (text_piece& piece : pieces) hand_out(piece.cl);
  claims_.clear();
}

void heredoc_table::finish(std::vector<condlist>& lists) {
  if (!level_.pending.empty())
    fail_doc("Unterminated here-document, expecting '%s'", level_.pending[0], text_);
  deal(lists);
  bodies_.clear();
}

void heredoc_table::finish(std::vector<text_piece>& pieces) {
  if (!level_.pending.empty())
    fail_doc("Unterminated here-document, expecting '%s'", level_.pending[0], text_);
  deal(pieces);
  bodies_.clear();
}

uint32_t parser::skip_lines(uint32_t start, bool comments) {
  uint32_t i = start;
  for (;;) {
    i = skip_blanks(i);  // a line continuation is no text at all
    if (i >= size) return size;
    if (in[i] == '\n')
      i = docs_.read_bodies(i + 1);
    else if (comments && in[i] == '#')
      i = line_end(i);
    else
      return i;
  }
}
