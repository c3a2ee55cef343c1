// Where a sourced file reads the variables whose values change once it is
// inlined: the parse tree tells words, substitutions and here-documents apart,
// and a scan of each word's literal pieces tells where the shell expands.
#include "changing_reads.hpp"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "inline_source.hpp"
#include "struc.hpp"
#include "util.hpp"

namespace {

// `name` as a static string when it is a variable whose value changes once the
// file is inlined; else nullptr.
const char* changing(std::string_view name) {
  for (const char* known : {"BASH_SOURCE", "FUNCNAME", "LINENO"})
    if (name == known) return known;
  return nullptr;
}

// The scan of one word, or of a here-document body, through its quotes and
// expansions; the pieces of a word come one after the other, with the
// substitutions between them left out.
class word_scan {
 public:
  enum kind {
    plain,      // the word itself
    code,       // a "$(...)" written out, in a backquote or a here-document
    dquote,     // "..."
    squote,     // '...'
    ansi,       // $'...'
    backquote,  // `...`
    param,      // ${...} outside double quotes
    param_dq,   // ${...} inside double quotes, where a single quote is a character
    arith,      // $((...)) and ((...))
    subscript,  // the [...] after a name in ${...}
    heredoc,    // the body of a here-document with an unquoted delimiter
  };

  // `docs` gets, for each here-document operator of the word, whether its
  // delimiter is quoted; nullptr where none can stand.
  word_scan(std::vector<changing_read>& reads, std::vector<bool>* docs, kind outer)
      : reads_(reads), docs_(docs), stack_{{outer, 0}} {}

  // Scans `piece`, which starts at `at` in the text.
  void scan(std::string_view piece, size_t at) {
    for (size_t i = 0; i < piece.size(); i++) {
      i = step(piece, i, at);
      prev_ = i < piece.size() ? piece[i] : '\0';
      first_ = false;
    }
  }

 private:
  struct level {
    kind what;
    int depth;
  };
  std::vector<changing_read>& reads_;
  std::vector<bool>* docs_;
  std::vector<level> stack_;
  char prev_ = ' ';
  bool first_ = true;

  void read(const char* name, size_t at) {
    if (name != nullptr) reads_.push_back({name, static_cast<uint32_t>(at)});
  }
  void push(kind what) { stack_.push_back({what, 0}); }
  void pop() {
    if (stack_.size() > 1) stack_.pop_back();
  }
  bool quoted() const {
    kind top = stack_.back().what;
    return top == dquote || top == heredoc || top == param_dq;
  }

  // Reads the character at `i`; returns the index of the last one it took.
  size_t step(std::string_view s, size_t i, size_t at) {
    char c = s[i];
    level& top = stack_.back();
    switch (top.what) {
      case squote:
        if (c == '\'') pop();
        return i;
      case ansi:
        if (c == '\\') return i + 1;
        if (c == '\'') pop();
        return i;
      case dquote:
      case heredoc:
      case param_dq:
        if (c == '\\') return i + 1;
        if (c == '$') return dollar(s, i, at);
        if (c == '`')
          push(backquote);
        else if (c == '"' && top.what == dquote)
          pop();
        else if (c == '"' && top.what == param_dq)
          push(dquote);
        else if (c == '}' && top.what == param_dq)
          pop();
        return i;
      default: break;
    }
    switch (c) {
      case '\\': return i + 1;
      case '\'': push(squote); return i;
      case '"': push(dquote); return i;
      case '$': return dollar(s, i, at);
      case '`':
        if (top.what == backquote)
          pop();
        else
          push(backquote);
        return i;
      case '}':
        if (top.what == param) pop();
        return i;
      case '[':
        if (top.what == subscript) top.depth++;
        return i;
      case ']':
        if (top.what == subscript && top.depth-- == 0) pop();
        return i;
      case '(':
        if (top.what == code || top.what == arith) top.depth++;
        if (top.what == plain && first_ && i + 1 < s.size() && s[i + 1] == '(') {
          push(arith);
          return i + 1;
        }
        return i;
      case ')':
        if ((top.what == code || top.what == arith) && top.depth-- == 0) {
          bool arith_end = top.what == arith && i + 1 < s.size() && s[i + 1] == ')';
          pop();
          return arith_end ? i + 1 : i;
        }
        return i;
      case '#':
        if ((top.what == code || top.what == backquote) && std::strchr(" \t\n;&|(`", prev_)) {
          size_t end = s.find('\n', i);
          return end == std::string_view::npos ? s.size() - 1 : end;
        }
        return i;
      case '<':
        if (top.what == plain && stack_.size() == 1 && s.compare(i, 3, "<<<") == 0) return i + 2;
        if (top.what == plain && stack_.size() == 1 && s.compare(i, 2, "<<") == 0)
          return heredoc_operator(s, i);
        return i;
      default: break;
    }
    if ((top.what == arith || top.what == subscript) && name_char(c) && !name_char(prev_)) {
      size_t end = i;
      while (end < s.size() && name_char(s[end])) end++;
      std::string_view name = s.substr(i, end - i);
      if (name_start(c)) read(changing(name), at + i);
      return end - 1;
    }
    return i;
  }

  // What the '$' at `i` starts; returns the index of the last character it takes.
  size_t dollar(std::string_view s, size_t i, size_t at) {
    if (i + 1 >= s.size()) return i;
    char d = s[i + 1];
    if (d == '0') {
      read("$0", at + i);
      return i + 1;
    }
    if (name_start(d)) {
      size_t end = i + 1;
      while (end < s.size() && name_char(s[end])) end++;
      std::string_view name = s.substr(i + 1, end - i - 1);
      read(changing(name), at + i);
      return end - 1;
    }
    if (d == '{') return parameter(s, i, at);
    if (d == '(') {
      bool arithmetic = i + 2 < s.size() && s[i + 2] == '(';
      push(arithmetic ? arith : code);
      return arithmetic ? i + 2 : i + 1;
    }
    if (d == '\'' && !quoted()) {
      push(ansi);
      return i + 1;
    }
    if (std::strchr("$?#!-*@", d) != nullptr) return i + 1;
    return i;
  }

  // "${" at `i`: the name it reads, then the rest up to its '}'.
  size_t parameter(std::string_view s, size_t i, size_t at) {
    size_t k = i + 2;
    if (k + 1 < s.size() && (s[k] == '#' || s[k] == '!') && s[k + 1] != '}') k++;
    size_t begin = k;
    if (k < s.size() && s[k] >= '0' && s[k] <= '9')
      while (k < s.size() && s[k] >= '0' && s[k] <= '9') k++;
    else
      while (k < s.size() && name_char(s[k])) k++;
    std::string_view name = s.substr(begin, k - begin);
    read(name == "0" ? "$0" : changing(name), at + i);
    push(quoted() ? param_dq : param);
    if (k < s.size() && s[k] == '[') {
      push(subscript);
      return k;
    }
    return k - 1;
  }

  // "<<" or "<<-" at `i` and its delimiter; returns the index of the
  // delimiter's last character.
  size_t heredoc_operator(std::string_view s, size_t i) {
    size_t k = i + 2;
    if (k < s.size() && s[k] == '-') k++;
    while (k < s.size() && (s[k] == ' ' || s[k] == '\t')) k++;
    bool is_quoted = false;
    while (k < s.size() && std::strchr(" \t\n;&|()<>", s[k]) == nullptr) {
      char c = s[k];
      if (c == '\\') {
        is_quoted = true;
        k += 2;
      } else if (c == '\'' || c == '"') {
        is_quoted = true;
        size_t close = s.find(c, k + 1);
        k = close == std::string_view::npos ? s.size() : close + 1;
      } else {
        k++;
      }
    }
    if (docs_ != nullptr) docs_->push_back(is_quoted);
    return std::min(k, s.size()) - 1;
  }
};

// Whether a source operand names a file from the script's place alone, so
// that its reads of the script's names are not made when the file is inlined.
bool names_known_file(std::string_view raw) {
  operand_context any;
  any.main = "/main";
  any.file = "/file";
  any.canonical = [](const std::string& path) { return path; };
  return read_source_operand(std::string(raw), any).how != source_operand::unknown;
}

// The walk over the tree, in text order, that places each word in the text.
class read_finder {
 public:
  explicit read_finder(const std::string& text) : text_(text) {}

  std::vector<changing_read> reads;

  // `docs` gets the quoting of the here-document delimiters of the list that
  // holds `blk`.
  void visit(const block& blk, std::vector<bool>* docs) {
    cursor_ = std::max<size_t>(cursor_, blk.pos);
    if (blk.type == block::cmd) {
      const tree_vector<arg>& words = blk.args.args;
      // The words of a simple command follow one another from where it starts,
      // blanks between them; a loop's header leaves out its "in".
      size_t at = blk.pos;
      for (size_t k = 0; k < words.size(); k++) {
        if (k == 1 && is_source_word(words[0].raw) && names_known_file(words[1].raw))
          place(words[k], at);
        else
          scan(words[k], docs, at);
        at = text_.find_first_not_of(" \t", cursor_);
      }
      return;
    }
    for_each_child(blk, [&](const auto& child) {
      using node = std::decay_t<decltype(child)>;
      if constexpr (std::is_same_v<node, arg>)
        scan(child, docs);
      else if constexpr (std::is_same_v<node, condlist>)
        list(child);
      else
        visit(child, docs);
    });
  }

 private:
  const std::string& text_;
  size_t cursor_ = 0;     // the end of the last word placed
  size_t doc_reach_ = 0;  // the end of the last here-document body placed

  // Where `word` starts: at `at` where the text holds it there, else the first
  // place from the cursor that does.
  size_t place(const arg& word, size_t at = std::string::npos) {
    bool there = at <= text_.size() && text_.compare(at, word.raw.size(), word.raw) == 0;
    size_t start = there ? at : text_.find(word.raw, cursor_);
    if (start == std::string::npos) start = cursor_;
    cursor_ = std::max(cursor_, start + word.raw.size());
    return start;
  }

 public:
  // A list of the text; lists come in text order.
  void list(const condlist& cl) {
    std::vector<bool> docs;
    for (const pipeline& pl : cl.pls)
      for (const block& cmd : pl.cmds) visit(cmd, &docs);
    size_t from = cursor_;
    for (size_t k = 0; k < cl.heredocs.size(); k++) {
      const std::string& body = cl.heredocs[k];
      if (body.empty()) continue;
      size_t at = text_.find(body, from);
      // The text may end without the newline that ends the body.
      if (at == std::string::npos) at = text_.find(body.substr(0, body.size() - 1), from);
      if (at == std::string::npos) continue;
      from = at + body.size();
      doc_reach_ = std::max(doc_reach_, std::min(from, text_.size()));
      if (k < docs.size() && docs[k]) continue;
      // The last line is the delimiter.
      size_t last_line = body.size() < 2 ? 0 : body.rfind('\n', body.size() - 2);
      size_t length = last_line == std::string::npos ? 0 : last_line + 1;
      word_scan(reads, nullptr, word_scan::heredoc)
          .scan(std::string_view(body).substr(0, length), at);
    }
  }

 private:
  // Scans `word`, which the tree places at `at` where it can.
  void scan(const arg& word, std::vector<bool>* docs, size_t at = std::string::npos) {
    size_t start = place(word, at);
    size_t end = start + word.raw.size();
    word_scan s(reads, docs, word_scan::plain);
    size_t p = start;
    for (size_t k = 0; k < word.pieces(); k++) {
      if (word.literal_at(k)) {
        s.scan(word.literal(k), p);
        p += word.literal(k).size();
        continue;
      }
      const subarg& piece = word.sa[k];
      // "$(", "<(" or ">(" at `p`; the literal after it starts past its ')'.
      cursor_ = p + 2;
      size_t docs_before = doc_reach_;
      visit(*piece.sbsh, nullptr);
      size_t after = std::max(cursor_, doc_reach_ > docs_before ? doc_reach_ : 0);
      p = literal_after(after, end, word.sa, k + 1);
    }
    cursor_ = std::max(cursor_, end);
  }

  // Where the literal piece `next` of a word that ends at `end` begins, the
  // substitution before it having been read up to `after`.
  size_t literal_after(size_t after, size_t end, const tree_vector<subarg>& pieces, size_t next) {
    if (next >= pieces.size()) return after;
    std::string_view val = pieces[next].val;
    if (next + 1 == pieces.size() && end >= val.size()) return end - val.size();
    size_t q = after;
    while (q < end) {
      if (text_[q] == '#') {
        q = text_.find('\n', q);
        if (q == std::string::npos) break;
      } else if (std::strchr(" \t\n;&", text_[q]) == nullptr) {
        break;
      }
      q++;
    }
    if (q < end && text_[q] == ')' && text_.compare(q + 1, val.size(), val) == 0) return q + 1;
    size_t found = text_.find(val, after);
    return found != std::string::npos && found < end ? found : after;
  }
};

}  // namespace

namespace {

std::vector<changing_read> in_text_order(std::vector<changing_read> reads) {
  std::stable_sort(reads.begin(), reads.end(),
                   [](const changing_read& a, const changing_read& b) { return a.at < b.at; });
  return reads;
}

}  // namespace

std::vector<changing_read> changing_reads(const block& tree, const std::string& text) {
  read_finder finder(text);
  finder.visit(tree, nullptr);
  return in_text_order(std::move(finder.reads));
}

struct changing_read_search::finder : read_finder {
  using read_finder::read_finder;
};

changing_read_search::changing_read_search(const std::string& text)
    : finder_(std::make_unique<finder>(text)) {}

changing_read_search::~changing_read_search() = default;

void changing_read_search::add(const condlist& cl) { finder_->list(cl); }

std::vector<changing_read> changing_read_search::found() {
  return in_text_order(std::move(finder_->reads));
}
