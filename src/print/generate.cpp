// Turning a tree back into shell text.
#include "generate.hpp"

#include <cstring>
#include <exception>

#include "linemap.hpp"
#include "parse.hpp"
#include "struc.hpp"
#include "util.hpp"
#include "words.hpp"

namespace {

// Appends `items` to `out`, each written by `put`, with one space between neighbours.
template <class Items, class Put>
void put_spaced(std::string& out, const Items& items, Put put) {
  bool first = true;
  for (const auto& item : items) {
    if (!first) out += ' ';
    put(item);
    first = false;
  }
}

// Whether `word` opens a loop over words, "for" or "select", whose words end at
// a newline where bash reads here-document bodies and dash does not.
bool is_loop_word(const std::string& word) {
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
  const std::string& first = cmd.args.args[0].raw;
  size_t op = first.find_first_not_of("0123456789");
  return op != std::string::npos && first[op] == '<' && first.compare(op, 2, "<<") != 0 &&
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

}  // namespace

// The here-document bodies whose operators have been written and whose line
// has not ended yet. The shell reads a body after the first newline that ends
// a line of commands, never one inside a word; a command substitution is a
// level of its own, whose lines end its own operators' lines only.
class printer::pending_bodies {
 public:
  void add(const std::string& body) { levels_.back().push_back(body); }
  size_t size() const { return levels_.back().size(); }
  // Whether a command or process substitution is being written.
  bool in_substitution() const { return levels_.size() > 1; }
  // One list being written. Once the outermost is written, no buffer
  // written so far may lose a newline any more; should an error end it, the
  // bodies added meanwhile go with their tree.
  class list_scope {
   public:
    explicit list_scope(pending_bodies& pending)
        : pending_(pending), count_(pending.size()), errors_(std::uncaught_exceptions()) {
      pending_.lists_++;
    }
    ~list_scope() {
      if (--pending_.lists_ == 0) pending_.last_ = {};
      if (std::uncaught_exceptions() != errors_) forget();
    }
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
    int errors_;
  };

  // After a newline that ends a line of commands in `out`: the bodies due there.
  void put(std::string& out) {
    std::vector<std::string>& due = levels_.back();
    if (due.empty()) return;
    last_ = {&out, levels_.size(), out.size(), 0, std::move(due)};
    due.clear();
    for (const std::string& body : last_.bodies) out += body;
    last_.to = out.size();
  }
  // Before `out` loses its final newline, which then ends no line: the bodies
  // put after it wait for the next line end again.
  void take_back(std::string& out, line_map* map) {
    if (last_.out != &out || last_.to != out.size() || last_.level != levels_.size()) return;
    // A buffer written since may stand where the one they went to stood.
    for (size_t at = last_.from; const std::string& body : last_.bodies) {
      if (out.compare(at, body.size(), body) != 0) return;
      at += body.size();
    }
    out.resize(last_.from);
    if (map != nullptr) map->cut(last_.from);
    std::vector<std::string>& due = levels_.back();
    due.insert(due.begin(), last_.bodies.begin(), last_.bodies.end());
    last_ = {};
  }
  // `n` bytes were inserted into `out` at `at`.
  void inserted(const std::string& out, size_t at, size_t n) {
    if (last_.out == &out && at <= last_.from) {
      last_.from += n;
      last_.to += n;
    }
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
  size_t lists_ = 0;  // lists being written
  struct put_span {
    const std::string* out = nullptr;
    size_t level = 0, from = 0, to = 0;  // the bodies last put span [from, to) of `out`
    std::vector<std::string> bodies;
  };
  put_span last_;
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
    for (size_t end = std::min(bodies_.size(), ended_ + count); ended_ < end; ended_++)
      if (!taken_[ended_]) pending_.add(bodies_[ended_]);
  }
  // The list has been written up to its terminator.
  void finished() { ended(static_cast<uint32_t>(bodies_.size() - ended_)); }

 private:
  const std::vector<std::string>& bodies_;
  std::vector<bool> taken_;
  printer::pending_bodies& pending_;
  size_t next_ = 0, ended_ = 0;
};

command_site::command_site(int depth, bool alone, uint32_t heredocs, bool substitution,
                           list_context* list)
    : depth(depth), alone(alone), heredocs(heredocs), substitution(substitution), list_(list) {}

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

printer printer::nested() const {
  printer inner(settings_, linker_, map_);
  inner.pending_ = pending_;
  return inner;
}

void printer::tree(const block& tree, int depth, bool shebang) { put_block(tree, depth, shebang); }

void printer::lists(const tree_vector<condlist>& lists, int depth, bool indent_first) {
  put_lists(lists, depth, indent_first);
}

void printer::cut(size_t size) {
  out_.resize(size);
  if (map_ != nullptr) map_->cut(size);
}

// Inserts `text` at `at`, which the line map follows.
void printer::insert_text(size_t at, const std::string& text) {
  out_.insert(at, text);
  if (map_ != nullptr) map_->inserted(at, text.size());
  pending_->inserted(out_, at, text.size());
}

void printer::end_line() {
  out_ += '\n';
  pending_->put(out_);
}

void printer::drop_final_newline() {
  pending_->take_back(out_, map_);
  if (!out_.empty() && out_.back() == '\n') out_.pop_back();
}

// Minimize mode ends a body directly before its closing token, except after a
// here-document, whose delimiter line must keep its newline.
void printer::end_body(const tree_vector<condlist>& lists) {
  if (lists.empty() || lists.back().heredocs.empty()) drop_final_newline();
}

void printer::indent(int depth) {
  if (!settings_.minimize) append_indent(out_, depth);
}

bool printer::blank_from(size_t start) const {
  return out_.find_first_not_of(" \t\n", start) == std::string::npos;
}

void printer::fill_empty(size_t start, int depth, const char* filler) {
  if (!blank_from(start)) return;
  cut(start);
  indent(depth);
  out_ += filler;
  if (out_.back() == '\n') {
    out_.pop_back();
    end_line();
  }
}

// The lists of a body one level deeper than `depth`; ':' where they write nothing.
void printer::put_body(const tree_vector<condlist>& lists, int depth) {
  size_t start = out_.size();
  put_lists(lists, depth + 1);
  if (!lists.empty()) fill_empty(start, depth + 1, ":\n");
}

void printer::put_subshell(const block& blk, int depth) {
  size_t open = out_.size();
  out_ += '(';
  if (!settings_.minimize) end_line();
  put_body(blk.cls, depth);
  // "((" would open an arithmetic command or expansion.
  if (settings_.minimize && out_.size() > open + 1 && out_[open + 1] == '(')
    insert_text(open + 1, " ");
  if (settings_.minimize) end_body(blk.cls);
  indent(depth);
  out_ += ')';
}

// "{", the body lists one level deeper, "}".
void printer::put_group(const block& blk, int depth) {
  out_ += '{';
  end_line();
  put_body(blk.cls, depth);
  indent(depth);
  out_ += '}';
}

// A compound of reserved words as the smaller grammar writes those words: each
// part's word before its first list, its later lists on lines of their own at
// the same depth, the closing word on a line of its own.
void printer::put_compound(const block& blk, int depth) {
  bool joined = false;  // the last part's list ended with "; "
  for (size_t k = 0; k < blk.parts().clauses.size(); k++) {
    const auto& [word, lists] = blk.parts().clauses[k];
    if (k > 0 && !joined) indent(depth);
    joined = false;
    bool alone = word.back() == '\n';  // the word stood alone on its line
    out_.append(word, 0, word.size() - (alone ? 1 : 0));
    if (alone) end_line();
    if (lists.empty()) continue;
    if (!alone) out_ += ' ';
    size_t start = out_.size();
    // The newline after the words of a "for" is no place for a body: bash
    // reads one there, dash does not. With bodies waiting, "do" follows on
    // the line, and they follow the line of its first list.
    if (k == 0 && is_loop_word(word) && lists.size() == 1 && pending_->size() > 0) {
      put_list(lists[0], depth, false, true);
      joined = true;
      continue;
    }
    put_lists(lists, depth, alone);
    fill_empty(start, alone ? depth : 0, ":\n");
  }
}

void printer::put_case(const block& blk, int depth) {
  out_ += "case ";
  put_word(blk.parts().carg, depth);
  out_ += " in";
  end_line();
  for (size_t item = 0; item < blk.parts().cases.size(); item++) {
    const auto& [pattern, body] = blk.parts().cases[item];
    indent(depth + 1);
    put_word(pattern, depth + 1);
    out_ += ')';
    if (!settings_.minimize) end_line();
    put_lists(body, depth + 2);
    if (settings_.minimize) end_body(body);
    indent(depth + 2);
    out_ += item < blk.parts().case_ends.size() ? blk.parts().case_ends[item] : case_terminator;
    end_line();
  }
  indent(depth);
  out_ += "esac";
}

void printer::put_words(const arglist& words, int depth) {
  put_spaced(out_, words.args, [&](const arg& word) { put_word(word, depth); });
}

void printer::put_cmd(const block& blk, int depth, list_context* list) {
  if (blk.args.args.empty()) {
    if (list != nullptr) list->pass(blk.heredocs);
    return;
  }
  command_site site(depth, list == nullptr || list->alone, blk.heredocs, false, list);
  bool linked = linker_ != nullptr && linker_->link(blk, site, *this);
  if (list != nullptr && !site.input_taken()) list->pass(blk.heredocs);
  if (!linked) put_words(blk.args, depth);
}

void printer::put_block(const block& blk, int depth, bool print_shebang, list_context* list) {
  switch (blk.type) {
    case block::cmd: return put_cmd(blk, depth, list);
    case block::subshell: put_subshell(blk, depth); break;
    case block::brace: put_group(blk, depth); break;
    case block::function:
      if (blk.keyword) out_ += "function ";
      out_ += blk.shebang;
      // "x!()" would read back as the extended glob "!()".
      if (!blk.shebang.empty() && std::strchr("@!+*?", blk.shebang.back()) != nullptr) out_ += ' ';
      out_ += "()";
      if (!settings_.minimize) end_line();
      {
        command_mark body(map_, out_, blk.pos);  // the body's line is the name's
        indent(depth);
        if (blk.parts().body.empty())
          put_group(blk, depth);
        else
          put_block(blk.parts().body[0], depth, true);
      }
      break;
    case block::compound: put_compound(blk, depth); break;
    case block::coproc:
      out_ += blk.shebang + ' ';
      return put_block(blk.parts().body[0], depth, true, list);
    case block::main:
      if (print_shebang && !blk.shebang.empty()) out_ += blk.shebang + "\n";
      put_lists(blk.cls, depth);
      break;
    case block::case_: put_case(blk, depth); break;
    default: break;
  }
  // The trailing words, after a space in normal mode when they write any text.
  // After a closing reserved word they are written as the smaller grammar
  // writes the words of that command, which has no empty word at the start.
  const tree_vector<arg>& trailing = blk.args.args;
  if (blk.type == block::compound && !trailing.empty()) {
    arglist rest;
    rest.args.assign(trailing.begin() + (trailing[0].raw.empty() ? 1 : 0), trailing.end());
    if (trailing[0].raw.empty() && !rest.args.empty()) out_ += ' ';
    return put_words(rest, depth);
  }
  size_t words = out_.size();
  put_cmd(blk, depth, list);
  // A first word that stood right after the closing token gets the blank that
  // the empty word would give once the space is there: the output reads back
  // to the same tree and the same text.
  size_t blank = !trailing.empty() && !trailing[0].raw.empty() ? 2 : 1;
  if (!settings_.minimize && out_.size() > words) insert_text(words, std::string(blank, ' '));
}

void printer::put_pipeline(const pipeline& pl, int depth, list_context* list) {
  for (const std::string& word : pl.prefix) out_ += word + ' ';
  size_t first = out_.size();
  for (size_t i = 0; i < pl.cmds.size(); i++) {
    if (i > 0 && settings_.minimize && ends_with_esac(pl.cmds[i - 1])) out_ += ' ';
    if (i > 0) {
      const char* op = pl.with_stderr[i - 1] ? "|&" : "|";
      if (!settings_.minimize) out_ += ' ';
      out_ += op;
      if (!settings_.minimize) out_ += ' ';
    }
    command_mark mark(map_, out_, pl.cmds[i].pos);
    put_block(pl.cmds[i], depth, true, list);
    if (list != nullptr) list->ended(pl.cmds[i].heredocs);
  }
  // "!" alone, as the smaller grammar writes that word.
  if (!pl.prefix.empty() && out_.size() == first) out_.pop_back();
}

void printer::put_list(const condlist& cl, int depth, bool indented, bool joined) {
  size_t start = out_.size();
  pending_bodies::list_scope scope(*pending_);
  if (indented) indent(depth);
  list_context context(
      cl,
      cl.pls.size() == 1 && cl.pls[0].cmds.size() == 1 && cl.pls[0].prefix.empty() && !cl.parallel,
      *pending_);
  for (size_t k = 0; k < cl.pls.size(); k++) {
    if (k > 0) {
      const char* op = cl.or_ops[k - 1] ? "||" : "&&";
      if (!settings_.minimize || (cl.or_ops[k - 1] && ends_with_esac(cl.pls[k - 1].cmds.back())))
        out_ += ' ';
      out_ += op;
      if (!settings_.minimize) out_ += ' ';
    }
    put_pipeline(cl.pls[k], depth, &context);
  }
  context.finished();
  if (out_.size() == start) return scope.forget();
  if (joined) {
    out_ += settings_.minimize ? ";" : "; ";
    return;
  }
  if (cl.parallel) out_ += '&';
  // A minimized "&" ends the list without a newline, unless a body must follow.
  if (!cl.parallel || !settings_.minimize || !cl.heredocs.empty() || pending_->size() > 0)
    end_line();
}

void printer::list_writer::put(const condlist& cl, const condlist* next, bool next_is_last) {
  const pending_bodies& pending = *p_.pending_;
  std::string& out = p_.out_;
  // The last list, when only "< f", stays after the ';' that ended the one before.
  bool joined = next != nullptr && next_is_last && cl.semicolon && cl.heredocs.empty() &&
                !cl.parallel && only_input(*next);
  // Bash writes a substitution's text again before it runs it, and there
  // puts the bodies of a list run in the background before its '&' unless a
  // ';' joins that list to the one before: such a ';' stays.
  joined = joined || (next != nullptr && pending.in_substitution() && cl.semicolon &&
                      !cl.parallel && cl.heredocs.empty() && pending.size() == 0 &&
                      next->parallel && !next->heredocs.empty());
  // As after the words of a "for" compound, bodies wait for the line of "do".
  joined = joined || (next != nullptr && !cl.parallel && ends_with_loop_words(cl) &&
                      (!cl.heredocs.empty() || pending.size() > 0));
  size_t start = out.size();
  p_.put_list(cl, depth_, indent_, joined);
  indent_ = (indent_ || out.size() > start) && !(joined && out.size() > start);
  // After a minimized "&", a list that starts with '>' would read as "&>".
  if (start > 0 && out[start - 1] == '&' && out.size() > start && out[start] == '>')
    p_.insert_text(start, " ");
}

// Each body written is a level of nesting, also for the texts that linker
// commands in it parse.
void printer::put_lists(const tree_vector<condlist>& lists, int depth, bool indent_first) {
  nesting_level level;
  list_writer writer(*this, depth, indent_first);
  for (size_t k = 0; k < lists.size(); k++)
    writer.put(lists[k], k + 1 < lists.size() ? &lists[k + 1] : nullptr, k + 2 == lists.size());
}

void printer::put_piece(const subarg& piece, int depth) {
  if (piece.type == subarg::string) {
    out_ += piece.val;
    return;
  }
  if (piece.type == subarg::process) {
    out_ += piece.val;
    pending_bodies::level level(*pending_);
    return put_block(*piece.sbsh, depth, true);
  }
  // A linker command that makes up the whole substitution may replace it.
  const block* sc = piece.sbsh->single_cmd();
  if (sc != nullptr && !sc->args.args.empty() && linker_ != nullptr) {
    list_context context(piece.sbsh->cls[0], true, *pending_);
    command_site site(depth, true, sc->heredocs, true, &context);
    if (linker_->link(*sc, site, *this)) return;
  }
  out_ += '$';
  pending_bodies::level level(*pending_);
  put_block(*piece.sbsh, depth, true);
}

void printer::put_word(const arg& word, int depth) {
  for (const subarg& piece : word.sa) put_piece(piece, depth);
}

std::string print_tree(const block& tree, print_settings settings) {
  printer out(settings);
  out.tree(tree, 0);
  return std::move(out.text());
}
