// Turning a tree back into shell text, and the expansion of the linker commands.
#include "generate.hpp"

#include <cstring>
#include <deque>
#include <exception>
#include <stdexcept>
#include <unordered_set>

#include "budget.hpp"
#include "inline_source.hpp"
#include "linemap.hpp"
#include "locate.hpp"
#include "lookup.hpp"
#include "options.hpp"
#include "output.hpp"
#include "parse.hpp"
#include "paths.hpp"
#include "quote.hpp"
#include "struc.hpp"
#include "util.hpp"
#include "vesk/error.hpp"
#include "vesk/process.hpp"

bool opt_minimize = false;
bool opt_bash = false;
std::string g_origin;
std::vector<std::string> included;
std::vector<std::string> files_read;

namespace {

// The linker commands by the names a script calls them.
struct linker_command {
  const char* name;
  bool keeps_substitution;  // the "_s" spelling: a substitution of it stays one
  std::string (*expand)(std::vector<std::string> words, int depth, const linker_site& site);
};
constexpr linker_command linker_commands[] = {
    {"%include", false, generate_include},
    {"%include_s", true, generate_include},
    {"%resolve", false, generate_resolve},
    {"%resolve_s", true, generate_resolve},
};

const linker_command* find_linker_command(const std::string& word) {
  if (word.empty() || word[0] != '%') return nullptr;  // as for nearly every command
  for (const linker_command& command : linker_commands)
    if (word == command.name) return &command;
  return nullptr;
}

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

// The here-document bodies whose operators have been written and whose line
// has not ended yet. The shell reads a body after the first newline that ends
// a line of commands, never one inside a word; a command substitution is a
// level of its own, whose lines end its own operators' lines only.
class pending_bodies {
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
  void take_back(std::string& out) {
    if (last_.out != &out || last_.to != out.size() || last_.level != levels_.size()) return;
    // A buffer written since may stand where the one they went to stood.
    for (size_t at = last_.from; const std::string& body : last_.bodies) {
      if (out.compare(at, body.size(), body) != 0) return;
      at += body.size();
    }
    out.resize(last_.from);
    line_map::cut(last_.from);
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
pending_bodies pending;

// Inserts `text` into `out` at `at`, which the line map follows.
void insert_text(std::string& out, size_t at, const std::string& text) {
  out.insert(at, text);
  line_map::inserted(at, text.size());
  pending.inserted(out, at, text.size());
}

// Ends a line of commands in `out`, and writes the bodies due there.
void end_line(std::string& out) {
  out += '\n';
  pending.put(out);
}

void drop_final_newline(std::string& text) {
  pending.take_back(text);
  if (!text.empty() && text.back() == '\n') text.pop_back();
}

// What the commands of one list share while it is written: the bodies of its
// here-documents, which each command passes in the order of its operators. A
// linker command takes those of its own; the others wait for the end of the
// line that holds their command.
class list_context {
 public:
  list_context(const condlist& cl, bool alone)
      : alone(alone), bodies_(cl.heredocs), taken_(cl.heredocs.size()) {}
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
      if (!taken_[ended_]) pending.add(bodies_[ended_]);
  }
  // The list has been written up to its terminator.
  void finished() { ended(static_cast<uint32_t>(bodies_.size() - ended_)); }

 private:
  const std::vector<std::string>& bodies_;
  std::vector<bool> taken_;
  size_t next_ = 0, ended_ = 0;
};

// The generator appends to one buffer, `out`; the generate methods wrap these.
// `list` is the context of the list that holds the command, if any.
void put_block(std::string& out, const block& blk, int depth, bool print_shebang,
               list_context* list = nullptr);
void put_word(std::string& out, const arg& word, int depth);

// The lists of a body; `indent_first` false leaves out the indentation of the
// first, for text that stands where a command's line has been begun.
void put_lists(std::string& out, const tree_vector<condlist>& lists, int depth,
               bool indent_first = true);
// One list: its indentation when `indented`, its pipelines and its terminator,
// "; " instead of the newline when `joined` to the next on its line.
void put_list(std::string& out, const condlist& cl, int depth, bool indented = true,
              bool joined = false);

// Minimize mode ends a body directly before its closing token, except after a
// here-document, whose delimiter line must keep its newline.
void end_body(std::string& out, const tree_vector<condlist>& lists) {
  if (lists.empty() || lists.back().heredocs.empty()) drop_final_newline(out);
}

void put_indent(std::string& out, int depth) {
  if (!opt_minimize) append_indent(out, depth);
}

// Whether `out` from `start` holds only blanks and newlines.
bool blank_from(const std::string& out, size_t start) {
  return out.find_first_not_of(" \t\n", start) == std::string::npos;
}

// Where linker commands expanded to nothing, so that `out` from `start` is only
// blanks, that text becomes `filler` indented to `depth`: the shell refuses an
// empty body or list.
void fill_empty(std::string& out, size_t start, int depth, const char* filler) {
  if (!blank_from(out, start)) return;
  out.resize(start);
  line_map::cut(start);
  put_indent(out, depth);
  out += filler;
  if (out.back() == '\n') {
    out.pop_back();
    end_line(out);
  }
}

// The lists of a body one level deeper than `depth`; ':' where they write nothing.
void put_body(std::string& out, const tree_vector<condlist>& lists, int depth) {
  size_t start = out.size();
  put_lists(out, lists, depth + 1);
  if (!lists.empty()) fill_empty(out, start, depth + 1, ":\n");
}

void put_subshell(std::string& out, const block& blk, int depth) {
  size_t open = out.size();
  out += '(';
  if (!opt_minimize) end_line(out);
  put_body(out, blk.cls, depth);
  // "((" would open an arithmetic command or expansion.
  if (opt_minimize && out.size() > open + 1 && out[open + 1] == '(')
    insert_text(out, open + 1, " ");
  if (opt_minimize) end_body(out, blk.cls);
  put_indent(out, depth);
  out += ')';
}

// "{", the body lists one level deeper, "}".
void put_group(std::string& out, const block& blk, int depth) {
  out += '{';
  end_line(out);
  put_body(out, blk.cls, depth);
  put_indent(out, depth);
  out += '}';
}

// Whether `word` opens a loop over words, "for" or "select", whose words end at
// a newline where bash reads here-document bodies and dash does not.
bool is_loop_word(const std::string& word) { return word == "for" || word == "select"; }

// A compound of reserved words as the smaller grammar writes those words: each
// part's word before its first list, its later lists on lines of their own at
// the same depth, the closing word on a line of its own.
void put_compound(std::string& out, const block& blk, int depth) {
  bool joined = false;  // the last part's list ended with "; "
  for (size_t k = 0; k < blk.parts().clauses.size(); k++) {
    const auto& [word, lists] = blk.parts().clauses[k];
    if (k > 0 && !joined) put_indent(out, depth);
    joined = false;
    bool alone = word.back() == '\n';  // the word stood alone on its line
    out.append(word, 0, word.size() - (alone ? 1 : 0));
    if (alone) end_line(out);
    if (lists.empty()) continue;
    if (!alone) out += ' ';
    size_t start = out.size();
    // The newline after the words of a "for" is no place for a body: bash
    // reads one there, dash does not. With bodies waiting, "do" follows on
    // the line, and they follow the line of its first list.
    if (k == 0 && is_loop_word(word) && lists.size() == 1 && pending.size() > 0) {
      put_list(out, lists[0], depth, false, true);
      joined = true;
      continue;
    }
    put_lists(out, lists, depth, alone);
    fill_empty(out, start, alone ? depth : 0, ":\n");
  }
}

void put_case(std::string& out, const block& blk, int depth) {
  out += "case ";
  put_word(out, blk.parts().carg, depth);
  out += " in";
  end_line(out);
  for (size_t item = 0; item < blk.parts().cases.size(); item++) {
    const auto& [pattern, body] = blk.parts().cases[item];
    put_indent(out, depth + 1);
    put_word(out, pattern, depth + 1);
    out += ')';
    if (!opt_minimize) end_line(out);
    put_lists(out, body, depth + 2);
    if (opt_minimize) end_body(out, body);
    put_indent(out, depth + 2);
    out += item < blk.parts().case_ends.size() ? blk.parts().case_ends[item] : ";;";
    end_line(out);
  }
  put_indent(out, depth);
  out += "esac";
}

void put_words(std::string& out, const arglist& words, int depth) {
  put_spaced(out, words.args, [&](const arg& word) { put_word(out, word, depth); });
}

// Whether a list may start after `word`, which the smaller grammar reads as the
// first word of a command: "then", "do", "else".
bool starts_list(const std::string& word) {
  if (word.size() < 2 || word.size() > 4 || std::strchr("tde", word[0]) == nullptr) return false;
  return word == "then" || word == "do" || word == "else";
}

// Warns of a command named like a linker command but for a slip of one or two
// characters; such a name may well be meant (a job number such as "%1").
void check_linker_name(const block& blk) {
  const std::string& name = blk.args.args[0].raw;
  for (const linker_command& command : linker_commands)
    if (edit_distance(name, command.name) <= 2) {
      warn_at(blk.pos,
              "unknown linker command '" + name + "'; did you mean '" + command.name + "'?");
      return;
    }
}

// The index of the word of `args` that names a linker command: the first, or
// the second after a word that starts a list; `args.size()` when none does.
size_t linker_word(const tree_vector<arg>& args) {
  if (args.empty()) return 0;
  if (args.size() > 1 && starts_list(args[0].raw) && find_linker_command(args[1].raw)) return 1;
  return find_linker_command(args[0].raw) ? 0 : args.size();
}

// The index of the word of `args` that names a `source` command that
// --inline-source expands, placed as `linker_word` places a linker command;
// `args.size()` when none does.
size_t source_word(const tree_vector<arg>& args) {
  if (!opt_inline_source || args.empty()) return args.size();
  if (args.size() > 1 && starts_list(args[0].raw) && is_source_word(args[1].raw)) return 1;
  return is_source_word(args[0].raw) ? 0 : args.size();
}

// A `source` command that --inline-source expands: true when the file's text
// is in its place.
bool put_source(std::string& out, const block& blk, int depth, bool alone) {
  const tree_vector<arg>& args = blk.args.args;
  size_t first = source_word(args);
  if (blk.type != block::cmd || first == args.size()) return false;
  size_t begin = out.size();
  if (first > 0) out += args[0].raw + ' ';
  size_t start = out.size();
  expansion_mark mark(out, blk.pos);
  if (!inline_source(out, blk, first, depth, alone)) {
    out.resize(begin);
    return false;
  }
  mark.placed();
  // A file that writes nothing becomes ':', so that the status is 0 as after '.' of it.
  fill_empty(out, start, 0, ":");
  return true;
}

void put_cmd(std::string& out, const block& blk, int depth, list_context* list = nullptr) {
  const tree_vector<arg>& args = blk.args.args;
  size_t first = linker_word(args);
  if (first == args.size()) {
    if (list != nullptr) list->pass(blk.heredocs);
    if (args.empty()) return;
    if (put_source(out, blk, depth, list == nullptr || list->alone)) return;
    if (args[0].raw[0] == '%') check_linker_name(blk);
    return put_words(out, blk.args, depth);
  }
  if (first > 0) {
    out += args[0].raw;
    out += ' ';
  }
  const linker_command* command = find_linker_command(args[first].raw);
  linker_site site;
  site.alone = list == nullptr || list->alone;
  site.heredocs = blk.heredocs;
  if (list != nullptr) site.input = list->take(blk.heredocs);
  size_t start = out.size();
  expansion_mark mark(out, blk.pos);
  out += expand_at(blk.pos,
                   [&] { return command->expand(blk.args.strargs(first + 1), depth, site); });
  mark.placed();
  if (first > 0) fill_empty(out, start, 0, ":");
}

void put_block(std::string& out, const block& blk, int depth, bool print_shebang,
               list_context* list) {
  switch (blk.type) {
    case block::cmd: return put_cmd(out, blk, depth, list);
    case block::subshell: put_subshell(out, blk, depth); break;
    case block::brace: put_group(out, blk, depth); break;
    case block::function:
      if (blk.keyword) out += "function ";
      out += blk.shebang;
      // "x!()" would read back as the extended glob "!()".
      if (!blk.shebang.empty() && std::strchr("@!+*?", blk.shebang.back()) != nullptr) out += ' ';
      out += "()";
      if (!opt_minimize) end_line(out);
      {
        command_mark body(out, blk.pos);  // the body's line is the name's
        put_indent(out, depth);
        if (blk.parts().body.empty())
          put_group(out, blk, depth);
        else
          put_block(out, blk.parts().body[0], depth, true);
      }
      break;
    case block::compound: put_compound(out, blk, depth); break;
    case block::coproc:
      out += blk.shebang + ' ';
      return put_block(out, blk.parts().body[0], depth, true, list);
    case block::main:
      if (print_shebang && !blk.shebang.empty()) out += blk.shebang + "\n";
      put_lists(out, blk.cls, depth);
      break;
    case block::case_: put_case(out, blk, depth); break;
    default: break;
  }
  // The trailing words, after a space in normal mode when they write any text.
  // After a closing reserved word they are written as the smaller grammar
  // writes the words of that command, which has no empty word at the start.
  const tree_vector<arg>& trailing = blk.args.args;
  if (blk.type == block::compound && !trailing.empty()) {
    arglist rest;
    rest.args.assign(trailing.begin() + (trailing[0].raw.empty() ? 1 : 0), trailing.end());
    if (trailing[0].raw.empty() && !rest.args.empty()) out += ' ';
    return put_words(out, rest, depth);
  }
  size_t words = out.size();
  put_cmd(out, blk, depth, list);
  // A first word that stood right after the closing token gets the blank that
  // the empty word would give once the space is there: the output reads back
  // to the same tree and the same text.
  size_t blank = !trailing.empty() && !trailing[0].raw.empty() ? 2 : 1;
  if (!opt_minimize && out.size() > words) insert_text(out, words, std::string(blank, ' '));
}

// Whether the text of `blk` ends with "esac", which a '|' right after it would
// turn into a case pattern when the text is read again.
bool ends_with_esac(const block& blk) {
  const tree_vector<arg>& words = blk.args.args;  // trailing words, or one empty word
  return blk.type == block::case_ && (words.empty() || (words.size() == 1 && words[0].raw.empty()));
}

void put_pipeline(std::string& out, const pipeline& pl, int depth, list_context* list = nullptr) {
  for (const std::string& word : pl.prefix) out += word + ' ';
  size_t first = out.size();
  for (size_t i = 0; i < pl.cmds.size(); i++) {
    if (i > 0 && opt_minimize && ends_with_esac(pl.cmds[i - 1])) out += ' ';
    if (i > 0) {
      const char* op = pl.with_stderr[i - 1] ? "|&" : "|";
      if (!opt_minimize) out += ' ';
      out += op;
      if (!opt_minimize) out += ' ';
    }
    command_mark mark(out, pl.cmds[i].pos);
    put_block(out, pl.cmds[i], depth, true, list);
    if (list != nullptr) list->ended(pl.cmds[i].heredocs);
  }
  // "!" alone, as the smaller grammar writes that word.
  if (!pl.prefix.empty() && out.size() == first) out.pop_back();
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

void put_list(std::string& out, const condlist& cl, int depth, bool indented, bool joined) {
  size_t start = out.size();
  pending_bodies::list_scope scope(pending);
  if (indented) put_indent(out, depth);
  list_context context(cl, cl.pls.size() == 1 && cl.pls[0].cmds.size() == 1 &&
                               cl.pls[0].prefix.empty() && !cl.parallel);
  for (size_t k = 0; k < cl.pls.size(); k++) {
    if (k > 0) {
      const char* op = cl.or_ops[k - 1] ? "||" : "&&";
      if (!opt_minimize || (cl.or_ops[k - 1] && ends_with_esac(cl.pls[k - 1].cmds.back())))
        out += ' ';
      out += op;
      if (!opt_minimize) out += ' ';
    }
    put_pipeline(out, cl.pls[k], depth, &context);
  }
  context.finished();
  if (out.size() == start) return scope.forget();
  if (joined) {
    out += opt_minimize ? ";" : "; ";
    return;
  }
  if (cl.parallel) out += '&';
  // A minimized "&" ends the list without a newline, unless a body must follow.
  if (!cl.parallel || !opt_minimize || !cl.heredocs.empty() || pending.size() > 0) end_line(out);
}

// Whether the last command of `cl` is the words of a "for" or "select", which
// the smaller grammar reads as a simple command.
bool ends_with_loop_words(const condlist& cl) {
  if (cl.pls.empty() || cl.pls.back().cmds.empty()) return false;
  const block& last = cl.pls.back().cmds.back();
  if (last.type != block::cmd || last.args.args.empty()) return false;
  return is_loop_word(last.args.args[0].raw);
}

// Writes the lists of one body in order; each is given with the one after it
// (nullptr for the last) and whether that one is the last.
class list_writer {
 public:
  list_writer(std::string& out, int depth, bool indent_first)
      : out_(out), depth_(depth), indent_(indent_first) {}

  void put(const condlist& cl, const condlist* next, bool next_is_last) {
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
    size_t start = out_.size();
    put_list(out_, cl, depth_, indent_, joined);
    if (opt_inline_source) source_list_written(cl);
    indent_ = (indent_ || out_.size() > start) && !(joined && out_.size() > start);
    // After a minimized "&", a list that starts with '>' would read as "&>".
    if (start > 0 && out_[start - 1] == '&' && out_.size() > start && out_[start] == '>')
      insert_text(out_, start, " ");
  }

 private:
  std::string& out_;
  int depth_;
  bool indent_;
};

// Each body written is a level of nesting, also for the texts that linker
// commands in it parse.
void put_lists(std::string& out, const tree_vector<condlist>& lists, int depth, bool indent_first) {
  nesting_level level;
  list_writer writer(out, depth, indent_first);
  for (size_t k = 0; k < lists.size(); k++)
    writer.put(lists[k], k + 1 < lists.size() ? &lists[k + 1] : nullptr, k + 2 == lists.size());
}

void put_piece(std::string& out, const subarg& piece, int depth) {
  if (piece.type == subarg::string) {
    out += piece.val;
    return;
  }
  if (piece.type == subarg::process) {
    out += piece.val;
    pending_bodies::level level(pending);
    return put_block(out, *piece.sbsh, depth, true);
  }
  const block* sc = piece.sbsh->single_cmd();
  const linker_command* command = sc == nullptr || sc->args.args.empty()
                                      ? nullptr
                                      : find_linker_command(sc->args.args[0].raw);
  if (command != nullptr && !command->keeps_substitution) {
    list_context context(piece.sbsh->cls[0], true);
    return put_block(out, *sc, depth, true, &context);
  }
  out += '$';
  pending_bodies::level level(pending);
  put_block(out, *piece.sbsh, depth, true);
}

void put_word(std::string& out, const arg& word, int depth) {
  for (const subarg& piece : word.sa) put_piece(out, piece, depth);
}

}  // namespace

std::string block::generate(int depth, bool print_shebang) const {
  std::string out;
  put_block(out, *this, depth, print_shebang);
  return out;
}

std::string generate_script(const block& tree, size_t source_size) {
  // The output is about as long as the source.
  std::string out;
  out.reserve(source_size);
  put_block(out, tree, 0, true);
  return out;
}

std::string link_script(const source_scope& scope) {
  const std::string& text = scope.text();
  check_text_size("Cannot link", scope.name(), text.size());
  auto size = static_cast<uint32_t>(text.size());
  // Any parse error of the script is reported before a linker command in it
  // runs: a script that names one is read once first, a list at a time.
  if (text.find("%include") != std::string::npos || text.find("%resolve") != std::string::npos ||
      opt_inline_source)
    scope.located([&] {
      list_reader check(text.c_str(), size, scope.setting());
      while (!check.next().empty()) {
      }
    });
  list_reader reader = scope.located(
      [&] { return list_reader(text.c_str(), size, scope.setting()); });
  std::string out;
  out.reserve(text.size());
  command_mark first(out, 0);
  if (!reader.shebang().empty()) out += reader.shebang() + "\n";
  // Each list is written once the two after it are read, so that the writer
  // knows which is the last; then it is freed. Writing is a level of nesting
  // as for any body; reading is not.
  list_writer writer(out, 0, true);
  std::deque<condlist> held;
  for (bool more = true; more;) {
    std::vector<condlist> lists = scope.located([&] { return reader.next(); });
    more = !lists.empty();
    for (condlist& cl : lists) held.push_back(std::move(cl));
    while (held.size() > (more ? 2 : 0)) {
      nesting_level level;
      writer.put(held[0], held.size() > 1 ? &held[1] : nullptr, held.size() == 2 && !more);
      held.pop_front();
    }
  }
  return out;
}

namespace {

// The key that records the main script as included. Standard input needs
// none: it has one only when it is a file that a script might include.
std::string main_key(const std::string& name, bool from_stdin) {
  try {
    return canonical_path(name);
  } catch (const std::runtime_error&) {
    if (!from_stdin) throw;
    return "";
  }
}

}  // namespace

std::string link_main(const std::string& name, bool from_stdin,
                      std::string (*link)(const source_scope&)) {
  g_origin = name;
  std::string key = main_key(name, from_stdin);
  add_include(key);
  source_scope scope(source_scope::main, name, import_file(name), key);
  if (opt_inline_source) scan_script(scope);
  return link(scope);
}

// How many texts of linker commands may be expanded one inside the other: far
// more than real includes nest, few enough that a command whose output resolves
// itself again ends soon. bench/nesting.sh measures the stack this takes.
constexpr size_t max_expansions = 64;

void check_expansions(const char* command, const std::string& what) {
  if (source_scope::nested() >= max_expansions)
    throw std::runtime_error(strf("%s: expansions nested more than %zu levels deep, at %s", command,
                                  max_expansions, what.c_str()));
}

namespace {

// Appends `item` to `list` unless the list holds it already; true when it did.
// `index` holds the same items, so that the test does not walk the list; it is
// built anew should the list have been changed without it.
bool append_once(std::vector<std::string>& list, std::unordered_set<std::string>& index,
                 std::string item) {
  if (index.size() != list.size())
    index = std::unordered_set<std::string>(list.begin(), list.end());
  if (!index.insert(item).second) return false;
  list.push_back(std::move(item));
  return true;
}
std::unordered_set<std::string> included_index;
std::unordered_set<std::string> files_read_index;

}  // namespace

void check_cycle(const char* command, const std::string& path, const std::string& key) {
  if (key.empty() || !source_scope::file_open(key)) return;
  std::string message = std::string(command) + " cycle: ";
  for (const std::string& name : source_scope::open_files()) message += name + " -> ";
  throw std::runtime_error(message + places.shown(path));
}

namespace {

// Whether `tree` is one command that may stand where a command of a list
// stands: no list around it, no here-document, no linker command whose text
// could be more.
bool one_command(const block& tree) {
  if (tree.cls.size() != 1) return false;
  const condlist& cl = tree.cls[0];
  if (cl.pls.size() != 1 || cl.parallel || !cl.heredocs.empty()) return false;
  const pipeline& pl = cl.pls[0];
  if (pl.cmds.size() != 1 || !pl.prefix.empty()) return false;
  const tree_vector<arg>& args = pl.cmds[0].args.args;
  return pl.cmds[0].type != block::cmd ||
         (linker_word(args) == args.size() && source_word(args) == args.size());
}

// Writes the texts that a linker command stands for, at its depth. Where its
// list is the command alone they stand as lists of their own; else they stand
// as one command: a single text of one command as it is, any other as a group,
// and ':' for none, so that the operators around keep their meaning.
class text_writer {
 public:
  // `single`: the command stands for at most one text.
  text_writer(const linker_site& site, int depth, bool single)
      : alone_(site.alone), single_(single), depth_(depth) {}

  void add(const block& tree) {
    if (opt_inline_source) source_text_added(tree);
    if (alone_) {
      // The enclosing list has written the indentation of the first line.
      put_lists(out_, tree.cls, depth_, !first_);
      // The final newline goes, since the enclosing list ends the line; after a
      // here-document's delimiter line one more stays.
      if (!tree.cls.empty() && !tree.cls.back().heredocs.empty()) out_ += '\n';
    } else if (tree.cls.empty()) {
      return;
    } else if (single_ && one_command(tree)) {
      put_lists(out_, tree.cls, depth_, false);
    } else {
      if (!grouped_) {
        out_ += '{';
        end_line(out_);
        body_ = out_.size();
      }
      grouped_ = true;
      put_lists(out_, tree.cls, depth_ + 1);
    }
    first_ = false;
  }

  std::string finish() {
    if (grouped_) {
      fill_empty(out_, body_, depth_ + 1, ":\n");
      put_indent(out_, depth_);
      out_ += '}';
      return std::move(out_);
    }
    drop_final_newline(out_);
    if (!alone_ && blank_from(out_, 0)) {
      out_ = ":";
      line_map::cut(0);
    }
    return std::move(out_);
  }

 private:
  bool alone_, single_;
  int depth_;
  bool first_ = true, grouped_ = false;
  size_t body_ = 0;  // where the group's lists begin, after the bodies due at "{"
  std::string out_;
};

}  // namespace

std::string read_file(const std::string& path, const char* command) {
  refuse_output_as_input(path);
  std::string text = import_file(path);
  budget.insert(text.size(), command, "'" + places.shown(path) + "'");
  append_once(files_read, files_read_index, places.shown(path));
  return text;
}

std::string linked_text(const block& tree, int depth, const linker_site& site) {
  text_writer out(site, depth, true);
  out.add(tree);
  return out.finish();
}

namespace {

// Raises, located in `text` under `name`, when the text holds a NUL byte: it
// cannot stand in a script.
void refuse_nul(source_scope::kind how, const std::string& name, std::string& text) {
  if (text.find('\0') != std::string::npos) source_scope(how, name, std::move(text)).refuse_nul();
}

using quoting = std::string (*)(const std::string&);

void expand_file(text_writer& out, const std::string& path, const std::string& key, quoting quote) {
  source_scope scope(source_scope::included, path, read_file(path), key);
  if (quote != nullptr) scope.requote(quote);
  out.add(scope.parse());
}

// The words of a linker command that are not its options; an unknown option is
// reported under the command's name.
std::vector<std::string> command_words(vesk::option_set& opts, const char* command,
                                       std::vector<std::string> words) {
  try {
    return opts.process(std::move(words), false, true, false);
  } catch (const vesk::option_error& e) {
    throw std::runtime_error(std::string(command) + ": " + e.what());
  }
}

}  // namespace

bool add_include(const std::string& key) {
  return key.empty() || append_once(included, included_index, key);
}

std::string generate_include(std::vector<std::string> words, int depth, const linker_site& site) {
  if (site.heredocs > 0) throw std::runtime_error("%include: cannot take a here-document");
  vesk::option_set opts = create_include_opts();
  std::vector<std::string> files = command_words(opts, "%include", std::move(words));
  bool raw = opts.find('r')->activated;
  bool force = opts.find('f')->activated;
  quoting quote = opts.find('s')->activated   ? single_quoted
                  : opts.find('d')->activated ? double_quoted
                                              : nullptr;

  std::string raw_text;
  std::vector<std::string> paths;
  for (const std::string& word : files) {
    std::vector<std::string> found = places.find(word, source_scope::innermost_file());
    paths.insert(paths.end(), found.begin(), found.end());
  }
  text_writer out(site, depth, paths.size() == 1);
  for (const std::string& path : paths) {
    // A forced raw text is neither recorded nor expanded: it needs no key.
    std::string key = raw && force ? "" : canonical_path(path);
    if (!force && !add_include(key)) continue;
    if (raw) {
      std::string text = read_file(path);
      refuse_nul(source_scope::included, path, text);
      raw_text += text;
      continue;
    }
    check_cycle("include", path, key);
    check_expansions("%include", "'" + places.shown(path) + "'");
    expand_file(out, path, key, quote);
  }
  return raw ? raw_text : out.finish();
}

std::string concatargs(const std::vector<std::string>& words) {
  std::string out;
  put_spaced(out, words, [&](const std::string& word) { out += word; });
  return out;
}

std::string generate_resolve(std::vector<std::string> words, int depth, const linker_site& site) {
  vesk::option_set opts = create_resolve_opts();
  std::string command = concatargs(command_words(opts, "%resolve", std::move(words)));
  if (opts.find('p')->activated) check_expansions("%resolve", "`" + command + "`");
  // The bodies of the command's here-documents follow the line of its operators.
  std::string script = "exec " + command;
  if (!site.input.empty()) script += "\n" + site.input;
  vesk::run_result run = vesk::shp(script, budget.bytes_left());
  if (run.cut) budget.overflow("%resolve", "`" + command + "`");
  budget.insert(run.output.size(), "%resolve", "`" + command + "`");
  if (!opts.find('f')->activated && run.status != 0)
    throw std::runtime_error(
        strf("command `%s` returned %u", command.c_str(), static_cast<unsigned>(run.status)));
  std::string& out = run.output;
  while (!out.empty() && out.back() == '\n') out.pop_back();
  if (!opts.find('p')->activated) {
    refuse_nul(source_scope::resolved, g_origin, out);
    return out;
  }
  // Errors in the output are reported under the main script's name, after a line
  // naming the %resolve command that printed it.
  source_scope scope(source_scope::resolved, g_origin, std::move(out));
  text_writer text(site, depth, true);
  text.add(scope.parse());
  return text.finish();
}
