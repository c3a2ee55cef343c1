// Turning a tree back into shell text.
#include "printer.hpp"

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "linemap.hpp"
#include "parse.hpp"
#include "struc.hpp"
#include "util.hpp"
#include "words.hpp"

namespace {

// Whether `word` opens a loop over words, "for" or "select", whose words end at
// a newline where bash reads here-document bodies and dash does not.
bool is_loop_word(std::string_view word) {
  return opens_compound(word) == compound_kind::word_loop;
}

// Whether the text of `blk` ends with "esac", which a '|' right after it would
// turn into a case pattern when the text is read again.
bool ends_with_esac(const block& blk) {
  const tree_vector<arg>& words = blk.args.args;  // trailing words, or one empty word
  return blk.type == block::case_ && (words.empty() || (words.size() == 1 && words[0].raw.empty()));
}

// Whether `cl` is only a command of input redirections, as "< f": bash runs
// one that stands alone on the last line of a command substitution as "cat f".
bool only_input(const condlist& cl) {
  if (cl.pls.size() != 1 || cl.pls[0].cmds.size() != 1 || cl.parallel) return false;
  const block& cmd = cl.pls[0].cmds[0];
  if (cmd.type != block::cmd || cmd.args.args.empty()) return false;
  std::string_view first = cmd.args.args[0].raw;
  size_t op = first.find_first_not_of("0123456789");
  return op != std::string_view::npos && first[op] == '<' && first.compare(op, 2, "<<") != 0 &&
         first.compare(op, 2, "<(") != 0;
}

// Whether the last command of `cl` is the words of a "for" or "select", which
// the smaller grammar reads as a simple command.
bool ends_with_loop_words(const condlist& cl) {
  if (cl.pls.empty() || cl.pls.back().cmds.empty()) return false;
  const block& last = cl.pls.back().cmds.back();
  if (last.type != block::cmd || last.args.args.empty()) return false;
  return is_loop_word(last.args.args[0].raw);
}

// Whether the word of a compound's part opens a body: "then", "else", "do",
// "{" and "function NAME {".
bool opens_body(std::string_view word) {
  if (!word.empty() && word.back() == '{') return true;
  const reserved_word* reserved = find_reserved(word);
  return reserved != nullptr && reserved->body;
}

// Whether a here-document stands anywhere in a node: its lists, their bodies
// and the substitutions in its words.
struct heredoc_search {
  bool found = false;
  void operator()(const condlist& cl) {
    found = found || !cl.heredocs.empty();
    if (!found) for_each_child(cl, *this);
  }
  void operator()(const block& blk) {
    if (!found) for_each_child(blk, *this);
  }
  void operator()(const arg& word) {
    if (!found) for_each_child(word, *this);
  }
};

bool holds_heredoc(const condlist& cl) {
  heredoc_search search;
  search(cl);
  return search.found;
}

// Whether a ';' may follow `text` to end a list: not after an operator, a
// newline or a reserved word that more must follow ("then", "do", "in", "!").
bool takes_semicolon(std::string_view text) {
  if (text.empty() || std::strchr("&;|(\n", text.back()) != nullptr) return false;
  size_t start = text.find_last_of(" \t\n;&|(");
  const reserved_word* word = find_reserved(
      text.substr(start == std::string_view::npos ? 0 : start + 1));
  return word == nullptr || (word->closes && !word->body && !word->leads);
}

}  // namespace

// The here-document bodies whose operators have been written and whose line
// has not ended yet. The shell reads a body after the first newline that ends
// a line of commands, never one inside a word; a command substitution is a
// level of its own, whose lines end its own operators' lines only.
class printer::pending_bodies {
 public:
  void add(const std::string& body) {
    levels_.back().push_back(body);
    added_++;
  }
  size_t size() const { return levels_.back().size(); }
  // Bodies added so far, at every level.
  size_t added() const { return added_; }
  // Whether a command or process substitution is being written.
  bool in_substitution() const { return levels_.size() > 1; }
  // One list being written; should it write nothing or an error end it, the
  // bodies added meanwhile go with their tree. A list written to its end keeps them.
  class list_scope {
   public:
    explicit list_scope(pending_bodies& pending) : pending_(pending), count_(pending.size()) {}
    ~list_scope() {
      if (!kept_) forget();
    }
    void keep() { kept_ = true; }
    // Forgets the bodies added since, whose operators the list did not write.
    void forget() {
      std::vector<std::string>& due = pending_.levels_.back();
      if (due.size() > count_) due.resize(count_);
    }
    list_scope(const list_scope&) = delete;
    list_scope& operator=(const list_scope&) = delete;

   private:
    pending_bodies& pending_;
    size_t count_;
    bool kept_ = false;
  };

  // The bodies due at a newline that ends a line of commands.
  std::vector<std::string> take_due() { return std::exchange(levels_.back(), {}); }
  // The bodies of a newline that is not written: they are due at the next one.
  void give_back(std::vector<std::string> bodies) {
    std::vector<std::string>& due = levels_.back();
    due.insert(due.begin(), std::make_move_iterator(bodies.begin()),
               std::make_move_iterator(bodies.end()));
  }

  // The level of one command substitution while it is written.
  class level {
   public:
    explicit level(pending_bodies& pending) : pending_(pending) { pending_.levels_.emplace_back(); }
    ~level() { pending_.levels_.pop_back(); }
    level(const level&) = delete;
    level& operator=(const level&) = delete;

   private:
    pending_bodies& pending_;
  };

 private:
  std::vector<std::vector<std::string>> levels_{1};
  size_t added_ = 0;
};

// What the commands of one list share while it is written: the bodies of its
// here-documents, which each command passes in the order of its operators. A
// linker command takes those of its own; the others wait for the end of the
// line that holds their command.
class command_site::list_context {
 public:
  list_context(const condlist& cl, bool alone, printer::pending_bodies& pending)
      : alone(alone), bodies_(cl.heredocs), taken_(cl.heredocs.size()), pending_(pending) {}
  const bool alone;  // the list is one command, not in the background

  // Passes the bodies of the next command's `count` operators.
  void pass(uint32_t count) { next_ += count; }
  // Takes the bodies of the next command's `count` operators, as one text.
  std::string take(uint32_t count) {
    std::string input;
    for (uint32_t k = 0; k < count && next_ < bodies_.size(); k++, next_++) {
      input += bodies_[next_];
      taken_[next_] = true;
    }
    return input;
  }
  // The command of the next `count` operators has been written: their bodies
  // that no linker command took are due at the next line end.
  void ended(uint32_t count) {
    if (count != 0 && ended_ < bodies_.size()) add_due(count);
  }
  // The list has been written up to its terminator.
  void finished() {
    if (ended_ < bodies_.size()) add_due(static_cast<uint32_t>(bodies_.size() - ended_));
  }

 private:
  void add_due(uint32_t count) {
    for (size_t end = std::min(bodies_.size(), ended_ + count); ended_ < end; ended_++)
      if (!taken_[ended_]) pending_.add(bodies_[ended_]);
  }

  const tree_vector<std::string>& bodies_;
  std::vector<bool> taken_;
  printer::pending_bodies& pending_;
  size_t next_ = 0, ended_ = 0;
};

command_site::command_site(bool alone, uint32_t heredocs, bool substitution, list_context* list)
    : alone(alone), heredocs(heredocs), substitution(substitution), list_(list) {}

std::string command_site::take_input() {
  taken_ = true;
  return list_ != nullptr ? list_->take(heredocs) : "";
}

printer::printer(print_settings settings, command_linker* linker, line_map* map)
    : settings_(settings),
      linker_(linker),
      map_(map),
      pending_(std::make_shared<pending_bodies>()) {}

printer::~printer() = default;
printer::printer(printer&&) noexcept = default;

printer printer::nested() {
  printer inner(settings_, linker_, map_);
  inner.parent_ = this;
  inner.pending_ = pending_;
  inner.depth_ = depth_;
  inner.level_ = level_;
  inner.in_substitution_ = in_substitution_;
  inner.substitution_bodies_ = substitution_bodies_;
  return inner;
}

bool printer::in_substitution() const { return pending_->in_substitution(); }

void printer::tree(const block& tree, bool shebang) { put_block(tree, shebang); }

void printer::lists(const tree_vector<condlist>& lists, bool indent_first) {
  put_lists(lists, indent_first);
}

namespace {

size_t newlines(std::string_view text) { return count_newlines(text); }

// The newlines in [p, end) of a buffer that starts at `begin`: the text
// written since the last count, short, where a newline is rare. Sixteen bytes
// at a time, the last sixteen of the buffer for the rest.
size_t scan_newlines(const char* begin, const char* p, const char* end) {
  size_t n = 0;
#ifdef __SSE2__
  const __m128i newline = _mm_set1_epi8('\n');
  auto found = [&newline](const char* at) {
    __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, newline)));
  };
  for (; end - p >= 16; p += 16)
    for (unsigned bits = found(p); bits != 0; bits &= bits - 1) ++n;
  if (p == end) return n;
  if (end - begin >= 16) {
    for (unsigned bits = found(end - 16) >> (16 - (end - p)); bits != 0; bits &= bits - 1) ++n;
    return n;
  }
#else
  (void)begin;
#endif
  for (; p < end; ++p) n += *p == '\n';
  return n;
}

}  // namespace

size_t printer::line() {
  lines_ += scan_newlines(out_.data(), out_.data() + counted_, out_.data() + out_.size());
  counted_ = out_.size();
  return lines_ + held_lines_ + (newline_ ? 1 + bodies_lines_ : 0);
}

void printer::append_counted(std::string_view text, size_t lines) {
  // Text whose newlines are known is not scanned again, where all before it is counted.
  const bool counted = counted_ == out_.size();
  out_ += text;
  if (!counted) return;
  lines_ += lines;
  counted_ = out_.size();
}

void printer::flush_held() {
  append_counted(held_, held_lines_);
  held_.clear();
  held_lines_ = 0;
}

void printer::add_mark(const map_mark& m) { marks_.push_back({line(), m}); }

void printer::substitution_command(const map_mark& m) {
  for (substitution_lines& s : substitutions_)
    if (s.open) {
      s.last = m;
      s.any = true;
    }
}

void printer::substitution_line_break() {
  for (substitution_lines& s : substitutions_) s.open = false;
}

void printer::place_nested(size_t at) {
  for (placed_mark& m : nested_marks_) marks_.push_back({at + m.line, m.mark});
  nested_marks_.clear();
}

std::string printer::take_text() {
  commit();
  if (parent_ != nullptr && !marks_.empty()) {
    std::vector<placed_mark>& to = parent_->nested_marks_;
    to.insert(to.end(), marks_.begin(), marks_.end());
    marks_.clear();
  }
  return std::move(out_);
}

void printer::settle_newline() {
  newline_ = false;
  held_ += '\n';
  held_lines_++;
  if (bodies_.empty()) return;
  flush_held();
  const bool counted = counted_ == out_.size();
  for (const std::string& body : bodies_) out_ += body;
  if (counted) {
    lines_ += bodies_lines_;
    counted_ = out_.size();
  }
  bodies_.clear();
  bodies_lines_ = 0;
}

// Everything waiting is written.
void printer::commit() {
  settle();
  if (!held_.empty()) flush_held();
  // What stands before the marks is written: the top printer's marks are in place.
  if (parent_ == nullptr && !marks_.empty() && map_ != nullptr) {
    for (const placed_mark& m : marks_) map_->place(m.mark, m.line);
    marks_.clear();
  }
}

// Blanks and newlines wait until a token follows them.
void printer::blank(std::string_view text) {
  settle();
  hold_spaces();
  guard_ = 0;
  held_ += text;
  held_lines_ += newlines(text);
  written_++;
}

void printer::put_waiting(char first) {
  commit();
  if (blank_ != 0) out_.append(static_cast<size_t>(blank_), ' ');
  blank_ = 0;
  if (guard_ != 0 && first == guard_) out_ += ' ';
  guard_ = 0;
}

void printer::put_text(std::string_view text) {
  if (text.empty()) return;
  if (text.find_first_not_of(" \t\n") == std::string_view::npos)
    blank(text);
  else
    put(text);
}

void printer::end_line() {
  settle();
  hold_spaces();
  guard_ = 0;
  newline_ = true;
  if (pending_->size() > 0) {
    bodies_ = pending_->take_due();
    for (const std::string& body : bodies_) bodies_lines_ += newlines(body);
    tokens_++;
  } else {
    bodies_.clear();
  }
  written_++;
}

void printer::drop_final_newline() {
  if (!newline_) return;
  newline_ = false;
  if (bodies_.empty()) return;
  tokens_--;
  bodies_lines_ = 0;
  pending_->give_back(std::exchange(bodies_, {}));
}

// Minimize mode ends a body directly before its closing token, except after a
// here-document, whose delimiter line must keep its newline.
void printer::end_body(const tree_vector<condlist>& lists) {
  if (lists.empty() || lists.back().heredocs.empty()) drop_final_newline();
}

void printer::indent() {
  if (settings_.minimize || depth_ <= 0) return;
  settle();
  hold_spaces();
  guard_ = 0;
  written_++;
  append_indent(held_, depth_);
}

printer::body_start printer::start_body() {
  settle();
  // The line places the map's marks alone; counting it costs a scan of the text.
  return {tokens_, held_.size(), map_ != nullptr ? line() : 0};
}

void printer::fill_empty(const body_start& start, const char* filler, bool indented) {
  if (tokens_ != start.tokens) return;
  held_.resize(start.held);
  held_lines_ = newlines(held_);
  newline_ = false;
  bodies_lines_ = 0;
  // The marks in the blanks not written stand where the filler does.
  for (placed_mark& m : marks_) m.line = std::min(m.line, start.line);
  if (indented) indent();
  std::string_view text(filler);
  bool line = !text.empty() && text.back() == '\n';
  put(line ? text.substr(0, text.size() - 1) : text);
  if (line) end_line();
}

// The lists of a body one level deeper; ':' where they write nothing.
void printer::put_body(const tree_vector<condlist>& lists) {
  deeper body(*this);
  body_start start = start_body();
  put_lists(lists);
  if (!lists.empty()) fill_empty(start, ":\n");
}

void printer::put_subshell(const block& blk) {
  put('(');
  if (!settings_.minimize) end_line();
  // "((" would open an arithmetic command or expansion.
  if (settings_.minimize) guard_ = '(';
  put_body(blk.cls);
  if (settings_.minimize) end_body(blk.cls);
  indent();
  put(')');
}

// "{", the body lists one level deeper, "}".
void printer::put_group(const block& blk) {
  put('{');
  end_line();
  put_body(blk.cls);
  indent();
  put('}');
}

// A compound of reserved words. Minimized, as the smaller grammar writes those
// words: each part's word before its first list, its later lists on lines of
// their own, the closing word on a line of its own. Indented, each word starts
// a line at the compound's depth; a condition or a loop's words follow their
// word on its line, and the other lists of a part, a body's all, stand one
// level deeper on lines of their own.
void printer::put_compound(const block& blk) {
  const compound_parts& parts = blk.parts();
  bool joined = false;  // the last part's list ended with "; "
  for (size_t k = 0; k < parts.clauses.size(); k++) {
    const auto& [word, lists] = parts.clauses[k];
    bool alone = word.back() == '\n';  // the word stood alone on its line
    std::string_view text = std::string_view(word).substr(0, word.size() - (alone ? 1 : 0));
    // A word that starts a line maps to its own line of the source.
    bool placed = k > 0 && !joined && k < parts.clause_at.size();
    command_mark mark(placed ? map_ : nullptr, *this, placed ? parts.clause_at[k] : 0);
    if (k > 0 && !joined) indent();
    joined = false;
    alone = alone || (!settings_.minimize && opens_body(text));
    put(text);
    if (alone) end_line();
    if (lists.empty()) continue;
    if (!alone) put(' ');
    // The newline after the words of a "for" is no place for a body: bash
    // reads one there, dash does not. With bodies waiting, "do" follows on
    // the line, and they follow the first line end after it.
    if (k == 0 && is_loop_word(word) && lists.size() == 1 && pending_->size() > 0) {
      put_list(lists[0], false, true);
      joined = true;
      continue;
    }
    body_start start = start_body();
    level_scope level(*this);
    list_writer writer(*this, alone);
    std::optional<deeper> inner;
    for (size_t n = 0; n < lists.size(); n++) {
      if (!settings_.minimize && !inner && (alone || n > 0)) inner.emplace(*this);
      writer.put(lists[n], n + 1 < lists.size() ? &lists[n + 1] : nullptr, n + 2 == lists.size());
    }
    fill_empty(start, ":\n", alone);
    // Bash writes a compound's body on lines of its own in its copy of a substitution.
    if (k == 0) substitution_line_break();
  }
}

void printer::put_case(const block& blk) {
  put("case ");
  put_word(blk.parts().carg);
  put(" in");
  end_line();
  substitution_line_break();
  for (size_t item = 0; item < blk.parts().cases.size(); item++) {
    const auto& [pattern, body] = blk.parts().cases[item];
    deeper item_depth(*this);
    indent();
    put_word(pattern);
    put(')');
    if (!settings_.minimize) end_line();
    deeper body_depth(*this);
    put_lists(body);
    if (settings_.minimize) end_body(body);
    indent();
    put(item < blk.parts().case_ends.size() ? blk.parts().case_ends[item] : case_terminator);
    end_line();
  }
  indent();
  put("esac");
}

void printer::put_words(const arglist& words) {
  for (size_t k = 0, n = words.args.size(); k < n; k++) {
    if (k > 0) put(' ');
    put_word(words.args[k]);
  }
}

void printer::put_cmd(const block& blk, list_context* list) {
  if (blk.args.args.empty()) {
    if (list != nullptr) list->pass(blk.heredocs);
    return;
  }
  command_site site(list == nullptr || list->alone, blk.heredocs, false, list);
  bool linked = linker_ != nullptr && linker_->link(blk, site, *this);
  if (list != nullptr && !site.input_taken()) list->pass(blk.heredocs);
  if (linked) return;
  put_words(blk.args);
  // The words of "if", "while" and the like open a compound for bash.
  if (!substitutions_.empty() && blk.type == block::cmd &&
      opens_compound(blk.args.args[0].raw) != compound_kind::none)
    substitution_line_break();
}

void printer::put_function_name(const block& fn) {
  const std::string& name = fn.parts().shebang;
  put(name);
  // "x!()" would read back as the extended glob "!()", "x$()" as a substitution.
  if (!name.empty() && std::strchr("@!+*?$", name.back()) != nullptr) put(' ');
  put("()");
  if (!settings_.minimize) end_line();
}

void printer::put_block(const block& blk, bool print_shebang, list_context* list) {
  switch (blk.type) {
    case block::cmd: return put_cmd(blk, list);
    case block::subshell: put_subshell(blk); break;
    case block::brace: put_group(blk); break;
    case block::function:
      substitution_line_break();
      if (blk.keyword) put("function ");
      put_function_name(blk);
      {
        command_mark body(map_, *this, blk.pos);  // the body's line is the name's
        indent();
        if (blk.parts().body.empty())
          put_group(blk);
        else
          put_block(blk.parts().body[0], true);
      }
      break;
    case block::compound: put_compound(blk); break;
    case block::coproc:
      put(blk.parts().shebang);
      put(' ');
      return put_block(blk.parts().body[0], true, list);
    case block::main:
      if (print_shebang && !blk.parts().shebang.empty()) {
        put(blk.parts().shebang);
        put('\n');
      }
      put_lists(blk.cls);
      break;
    case block::case_: put_case(blk); break;
    default: break;
  }
  put_trailing(blk, list);
}

void printer::put_trailing(const block& blk, list_context* list) {
  // The trailing words, after a space in normal mode when they write any text.
  // After a closing reserved word they are written as the smaller grammar
  // writes the words of that command, which has no empty word at the start.
  const tree_vector<arg>& trailing = blk.args.args;
  if (blk.type == block::compound && !trailing.empty()) {
    arglist rest;
    rest.args.assign(trailing.begin() + (trailing[0].raw.empty() ? 1 : 0), trailing.end());
    if (trailing[0].raw.empty() && !rest.args.empty()) put(' ');
    return put_words(rest);
  }
  // A first word that stood right after the closing token gets the blank that
  // the empty word would give once the space is there: the output reads back
  // to the same tree and the same text.
  if (!settings_.minimize) blank_ = !trailing.empty() && !trailing[0].raw.empty() ? 2 : 1;
  put_cmd(blk, list);
  blank_ = 0;
}

void printer::put_pipeline(const pipeline& pl, list_context* list, size_t from) {
  // Each word of the prefix is followed by a space, which the last drops
  // when no command writes anything: "!" alone, as the smaller grammar writes that word.
  if (from == 0)
    for (const std::string& word : pl.prefix) {
      put(word);
      blank_ = 1;
    }
  for (size_t i = from; i < pl.cmds.size(); i++) {
    if (i > 0 && settings_.minimize && ends_with_esac(pl.cmds[i - 1])) put(' ');
    if (i > 0)
      put(settings_.minimize ? (pl.with_stderr[i - 1] ? "|&" : "|")
                             : (pl.with_stderr[i - 1] ? " |& " : " | "));
    command_mark mark(map_, *this, pl.cmds[i].pos);
    if (pl.cmds[i].type == block::cmd)
      put_cmd(pl.cmds[i], list);
    else
      put_block(pl.cmds[i], true, list);
    if (list != nullptr) list->ended(pl.cmds[i].heredocs);
  }
  blank_ = 0;
}

namespace {

// Whether the list `cl` is one command, which may stand for several lists.
bool alone(const condlist& cl) {
  return cl.pls.size() == 1 && cl.pls[0].cmds.size() == 1 && cl.pls[0].prefix.empty() &&
         !cl.parallel;
}

}  // namespace

void printer::put_list(const condlist& cl, bool indented, bool joined, bool semicolon) {
  size_t start = written_;
  list_start from{expansions_, pending_->added()};
  pending_bodies::list_scope scope(*pending_);
  if (indented) indent();
  list_context context(cl, alone(cl), *pending_);
  put_pipelines(cl, context, 0);
  context.finished();
  if (written_ == start) return;
  end_list(cl, joined, semicolon, from);
  scope.keep();
}

void printer::put_pipelines(const condlist& cl, list_context& context, size_t from) {
  for (size_t k = 0; k < cl.pls.size(); k++) {
    if (k > 0) {
      const char* op = cl.or_ops[k - 1] ? "||" : "&&";
      if (!settings_.minimize || (cl.or_ops[k - 1] && ends_with_esac(cl.pls[k - 1].cmds.back())))
        put(' ');
      put(op);
      if (!settings_.minimize) put(' ');
    }
    put_pipeline(cl.pls[k], &context, k == 0 ? from : 0);
  }
}

void printer::end_list(const condlist& cl, bool joined, bool semicolon, list_start from) {
  // Bash writes here-document bodies on lines of their own in its copy of a
  // substitution, and drops a ';' after a compound that holds one.
  if (pending_->added() != from.bodies) substitution_line_break();
  if (joined) {
    put(settings_.minimize ? ";" : "; ");
    return;
  }
  // The text of a linker command may end in anything, a comment included.
  if (semicolon && pending_->added() == substitution_bodies_ && from.expansions == expansions_ &&
      !newline_ && held_.empty() && pending_->size() == 0 && takes_semicolon(out_))
    put(';');
  if (cl.parallel) put('&');
  // A minimized "&" ends the list without a newline, unless a body must follow.
  if (!cl.parallel || !settings_.minimize || !cl.heredocs.empty() || pending_->size() > 0)
    end_line();
}

bool printer::list_writer::joins(const condlist& cl, const condlist* next, bool next_is_last,
                                 size_t pending) const {
  // The last list, when only "< f", stays after the ';' that ended the one before.
  bool joined = next != nullptr && next_is_last && cl.semicolon && cl.heredocs.empty() &&
                !cl.parallel && only_input(*next);
  // Bash writes a substitution's text again before it runs it, and there
  // puts the bodies of a list run in the background before its '&' unless a
  // ';' joins that list to the one before: such a ';' stays.
  joined = joined ||
           (next != nullptr && p_.pending_->in_substitution() && cl.semicolon && !cl.parallel &&
            cl.heredocs.empty() && pending == 0 && next->parallel && !next->heredocs.empty());
  // As after the words of a "for" compound, bodies wait for the line of "do".
  return joined || (next != nullptr && !cl.parallel && ends_with_loop_words(cl) &&
                    (!cl.heredocs.empty() || pending > 0));
}

bool printer::list_writer::ends_with_semicolon(const condlist& cl, const condlist* next,
                                               bool joined) const {
  // Bash numbers the lines of its own copy of a command substitution, where a
  // newline between two lists breaks the line and a ';' does not: there a
  // list followed by another ends with ';' before its newline, so that bash
  // reports the commands at the substitution's closing line, as it does those
  // of a one-line body, and dash each at its own line.
  // Not before "< f" alone, which bash runs as "cat f" on a last line of its own.
  // Bash drops a ';' after a here-document there, and its own after one
  // before a here-document.
  return !joined && next != nullptr && p_.in_substitution_ > 0 && !cl.parallel &&
         !only_input(*next) && !holds_heredoc(*next);
}

bool printer::list_writer::begin() {
  // After a minimized "&", a list that starts with '>' would read as "&>".
  bool after_background = p_.held_.empty() && !p_.newline_ && !p_.out_.empty() &&
                          p_.out_.back() == '&';
  if (after_background) p_.guard_ = '>';
  return after_background;
}

void printer::list_writer::end(size_t start, bool after_background, bool joined) {
  if (after_background) p_.guard_ = 0;
  bool wrote = p_.written_ > start;
  indent_ = (indent_ || wrote) && !(joined && wrote);
}

void printer::list_writer::put(const condlist& cl, const condlist* next, bool next_is_last) {
  bool joined = joins(cl, next, next_is_last, p_.pending_->size());
  bool semicolon = ends_with_semicolon(cl, next, joined);
  size_t start = p_.written_;
  bool after_background = begin();
  p_.put_list(cl, indent_, joined, semicolon);
  end(start, after_background, joined);
}

// What a list that a function definition starts keeps while its body is
// written, in the order of the whole list's writing.
struct printer::function_list::state {
  state(list_writer& outer, const block& fn)
      : outer(outer),
        p(outer.p_),
        start(p.written_),
        from{p.expansions_, p.pending_->added()},
        pending(p.pending_->size()),
        after_background(outer.begin()),
        bodies(*p.pending_) {
    if (outer.indent_) p.indent();
    mark.emplace(p.map_, p, fn.pos);
    if (fn.keyword) p.put("function ");
    p.put_function_name(fn);
    body_mark.emplace(p.map_, p, fn.pos);
    p.indent();
    p.put('{');
    p.end_line();
    depth.emplace(p);
    body_begin = p.start_body();
    level.emplace(p);
    writer.emplace(p, true);
  }

  list_writer& outer;
  printer& p;
  size_t start;  // writes before the list
  list_start from;
  size_t pending;  // bodies waiting before it
  bool after_background;
  pending_bodies::list_scope bodies;
  std::optional<command_mark> mark, body_mark;
  std::optional<deeper> depth;
  printer::body_start body_begin{};
  std::optional<level_scope> level;
  std::optional<list_writer> writer;
};

printer::function_list::function_list(list_writer& outer, const block& fn)
    : s_(std::make_unique<state>(outer, fn)) {}

printer::function_list::~function_list() = default;

printer::list_writer& printer::function_list::body() { return *s_->writer; }

void printer::function_list::close(const condlist& cl, const condlist* next, bool next_is_last,
                                   bool body_empty) {
  state& s = *s_;
  printer& p = s.p;
  s.writer.reset();
  s.level.reset();
  if (!body_empty) p.fill_empty(s.body_begin, ":\n");
  s.depth.reset();
  p.indent();
  p.put('}');
  s.body_mark.reset();
  bool joined = s.outer.joins(cl, next, next_is_last, s.pending);
  const block& fn = cl.pls[0].cmds[0];
  list_context context(cl, alone(cl), *p.pending_);
  p.put_trailing(fn, &context);
  context.ended(fn.heredocs);
  s.mark.reset();
  p.put_pipelines(cl, context, 1);
  context.finished();
  // Outside a substitution, where function bodies alone are written in pieces.
  p.end_list(cl, joined, false, s.from);
  s.bodies.keep();
  s.outer.end(s.start, s.after_background, joined);
}

void printer::put_lists(const tree_vector<condlist>& lists, bool indent_first) {
  level_scope level(*this);
  list_writer writer(*this, indent_first);
  for (size_t k = 0; k < lists.size(); k++)
    writer.put(lists[k], k + 1 < lists.size() ? &lists[k + 1] : nullptr, k + 2 == lists.size());
}

void printer::put_literal(std::string_view text) {
  put(text);
  // Only the substitutions that the line map follows care, which most texts are in none of.
  if (!substitutions_.empty() && text.find('\n') != std::string_view::npos)
    substitution_line_break();
}

void printer::put_piece(const arg& word, size_t k) {
  const subarg& piece = word.sa[k];
  if (piece.type == subarg::string) return put_literal(piece.val);
  put_substitution(word, k);
}

void printer::put_substitution(const arg& word, size_t k) {
  const subarg& piece = word.sa[k];
  if (piece.type == subarg::process) {
    put(piece.val);
    pending_bodies::level level(*pending_);
    return put_block(*piece.sbsh, true);
  }
  // A linker command that makes up the whole substitution may replace it.
  const block* sc = piece.sbsh->single_cmd();
  if (sc != nullptr && !sc->args.args.empty() && linker_ != nullptr) {
    list_context context(piece.sbsh->cls[0], true, *pending_);
    command_site site(true, sc->heredocs, true, &context);
    site.word = &word;
    site.piece = k;
    if (linker_->link(*sc, site, *this)) return;
  }
  put('$');
  pending_bodies::level level(*pending_);
  if (in_substitution_ == 0) substitution_bodies_ = pending_->added();
  count_scope inside(in_substitution_);
  if (map_ == nullptr) return put_block(*piece.sbsh, true);
  substitutions_.emplace_back();
  put_block(*piece.sbsh, true);
  // The closing line, where bash reports the commands of the first line of its copy.
  substitution_lines lines = substitutions_.back();
  substitutions_.pop_back();
  if (lines.any) add_mark({lines.last.file, lines.last.line, map_mark::begins});
}

void printer::put_word(const arg& word) {
  if (word.sa.empty()) return put_literal(word.raw);
  for (size_t k = 0, n = word.sa.size(); k < n; k++) put_piece(word, k);
}

std::string print_tree(const block& tree, print_settings settings) {
  printer out(settings);
  out.tree(tree);
  return out.take_text();
}
