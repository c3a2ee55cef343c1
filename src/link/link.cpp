// The linker: the texts that stand in place of linker commands and of the
// `source` commands that --inline-source inlines, each written by a printer
// nested in the one that writes the command.
#include "link.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "inline_source.hpp"
#include "linemap.hpp"
#include "locate.hpp"
#include "options.hpp"
#include "output.hpp"
#include "parse.hpp"
#include "paths.hpp"
#include "quote.hpp"
#include "session.hpp"
#include "struc.hpp"
#include "util.hpp"
#include "vesk/error.hpp"
#include "vesk/process.hpp"
#include "word_place.hpp"
#include "words.hpp"

// Where a linker command stands, for the text that replaces it.
struct linker::site {
  bool alone;  // as command_site::alone
  uint32_t heredocs;
  std::string input;  // the bodies of its here-documents, with their delimiter lines
  uint32_t pos;       // where the command starts in its text
  // For a substitution that the text replaces: its word and piece there.
  const arg* word;
  size_t piece;
};

struct linker::command {
  const char* name;
  bool keeps_substitution;  // the "_s" spelling: a substitution of it stays one
  std::string (linker::*expand)(std::vector<std::string> words, const site& where, printer& out);
};

const linker::command linker::commands[4] = {
    {"%include", false, &linker::include},
    {"%include_s", true, &linker::include},
    {"%resolve", false, &linker::resolve},
    {"%resolve_s", true, &linker::resolve},
};

const linker::command* linker::find_command(std::string_view word) {
  if (word.empty() || word[0] != '%') return nullptr;  // as for nearly every command
  for (const command& c : commands)
    if (word == c.name) return &c;
  return nullptr;
}

namespace {

// Whether a list may start after `word`, which the smaller grammar reads as the
// first word of a command: "then", "do", "else".
bool starts_list(std::string_view word) {
  const reserved_word* reserved = find_reserved(word);
  return reserved != nullptr && reserved->body;
}

// The words joined by single spaces.
std::string concatargs(const std::vector<std::string>& words) {
  std::string out;
  for (size_t k = 0; k < words.size(); k++) {
    if (k > 0) out += ' ';
    out += words[k];
  }
  return out;
}

}  // namespace

// The index of the word of `args` that names a linker command: the first, or
// the second after a word that starts a list; `args.size()` when none does.
size_t linker::linker_word(const tree_vector<arg>& args) const {
  if (args.empty()) return 0;
  if (args.size() > 1 && starts_list(args[0].raw) && find_command(args[1].raw)) return 1;
  return find_command(args[0].raw) ? 0 : args.size();
}

// The index of the word of `args` that names a `source` command that
// --inline-source expands, placed as `linker_word` places a linker command;
// `args.size()` when none does.
size_t linker::source_word(const tree_vector<arg>& args) const {
  if (!session_.options.inline_source || args.empty()) return args.size();
  if (args.size() > 1 && starts_list(args[0].raw) && is_source_word(args[1].raw)) return 1;
  return is_source_word(args[0].raw) ? 0 : args.size();
}

bool linker::link(const block& cmd, command_site& where, printer& out) {
  const tree_vector<arg>& args = cmd.args.args;
  // Nearly every command is written as it is: no word that may name a linker
  // command, or one like it, starts with '%'.
  if (!session_.options.inline_source && (args.empty() || !args[0].raw.starts_with('%')) &&
      (args.size() < 2 || !args[1].raw.starts_with('%')))
    return false;
  if (where.substitution) {
    const command* what = find_command(args[0].raw);
    if (what == nullptr || what->keeps_substitution) return false;
    expand(cmd, 0, *what, where, out);
    return true;
  }
  size_t first = linker_word(args);
  if (first < args.size()) {
    expand(cmd, first, *find_command(args[first].raw), where, out);
    return true;
  }
  if (put_source(cmd, where, out)) return true;
  if (args[0].raw.starts_with('%')) check_linker_name(cmd);
  return false;
}

void linker::expand(const block& cmd, size_t first, const command& what, command_site& where,
                    printer& out) {
  const tree_vector<arg>& args = cmd.args.args;
  if (first > 0) {
    out.put(args[0].raw);
    out.put(' ');
  }
  site at{where.alone,
          where.heredocs,
          where.take_input(),
          cmd.pos,
          where.substitution ? where.word : nullptr,
          where.piece};
  // After the word before it, the command's text must not be empty.
  std::optional<printer::body_start> start;
  if (first > 0) start = out.start_body();
  expansion_mark mark(out.map(), out, cmd.pos);
  std::string text = expand_at(session_.texts, cmd.pos, [&] {
    return (this->*what.expand)(cmd.args.strargs(static_cast<uint32_t>(first + 1)), at, out);
  });
  mark.write(text);
  if (start) out.fill_empty(*start, ":", false);
}

// A `source` command that --inline-source expands: true when the file's text
// is in its place.
bool linker::put_source(const block& cmd, const command_site& where, printer& out) {
  const tree_vector<arg>& args = cmd.args.args;
  size_t first = source_word(args);
  if (cmd.type != block::cmd || first == args.size()) return false;
  expansion_mark mark(out.map(), out, cmd.pos);
  std::optional<std::string> text = inline_source(*this, out, cmd, first, where.alone);
  if (!text) return false;
  if (first > 0) {
    out.put(args[0].raw);
    out.put(' ');
  }
  printer::body_start start = out.start_body();
  mark.write(*text);
  // A file that writes nothing becomes ':', so that the status is 0 as after '.' of it.
  out.fill_empty(start, ":", false);
  return true;
}

// Warns of a command named like a linker command but for a slip of one or two
// characters; such a name may well be meant (a job number such as "%1").
void linker::check_linker_name(const block& cmd) {
  const std::string name(cmd.args.args[0].raw);
  for (const command& c : commands)
    if (edit_distance(name, c.name) <= 2) {
      warn_at(session_, cmd.pos,
              "unknown linker command '" + name + "'; did you mean '" + c.name + "'?");
      return;
    }
}

void linker::put_text_lists(printer& out, const tree_vector<condlist>& lists, bool indent_first) {
  if (!session_.options.inline_source) return out.lists(lists, indent_first);
  printer::level_scope level(out);
  printer::list_writer writer(out, indent_first);
  for (size_t k = 0; k < lists.size(); k++) {
    writer.put(lists[k], k + 1 < lists.size() ? &lists[k + 1] : nullptr, k + 2 == lists.size());
    source_list_written(session_, lists[k], out.level());
  }
}

namespace {

// Writes the main script's #! line and, when kept, the comment lines that
// follow it (or start the text) up to the first line that is no comment, each
// as it is and marked at its own line.
void put_head(printer& out, const link_session& session, const std::string& text,
              const std::string& shebang) {
  if (!shebang.empty()) {
    out.put(shebang);
    out.put('\n');
  }
  if (!session.options.keep_header) return;
  std::string_view rest(text);
  for (size_t at = shebang.empty() ? 0 : shebang.size() + 1; at < rest.size();) {
    size_t end = std::min(rest.find('\n', at), rest.size());
    size_t first = rest.find_first_not_of(" \t", at);
    if (first >= end || rest[first] != '#') return;
    command_mark line(session.map, out, static_cast<uint32_t>(at));
    out.put(rest.substr(at, end - at));
    out.put('\n');
    at = end + 1;
  }
}

}  // namespace

std::string linker::link_whole(const source_scope& scope) {
  whole_ = true;
  block tree = scope.parse();
  printer out(print_settings{session_.options.minimize}, this, session_.map);
  // The output is about as long as the source.
  out.reserve(scope.text().size());
  put_head(out, session_, scope.text(), tree.parts().shebang);
  put_text_lists(out, tree.cls, true);
  return out.take_text();
}

namespace {

// Whether the word at `at` of `text`, which starts with '%', is about as long
// as a linker command's name.
bool linker_name_length(const std::string& text, size_t at) {
  size_t end = text.find_first_of(" \t\n;&|()<>`", at);
  if (end == std::string::npos) end = text.size();
  size_t length = end - at;
  // A word cut short at a '(' holds a substitution or a pattern, whose three
  // characters no name has: its name is more than two edits away.
  return length + 2 >= std::strlen("%include") && length <= std::strlen("%resolve_s") + 2;
}

// Whether a word of `text` may name a linker command or one like it, for which
// writing the text could do more than write it: a word that starts with '%'
// at the start or after a blank or an operator and is about as long as a
// linker command's name.
bool may_name_linker_command(const std::string& text) {
  for (size_t at = text.find('%'); at != std::string::npos; at = text.find('%', at + 1)) {
    if (at > 0 && std::strchr(" \t\n;&|(){}`!", text[at - 1]) == nullptr) continue;
    if (linker_name_length(text, at)) return true;
  }
  return false;
}

// Whether a command of `text` may start with a word named like a linker
// command, of which writing it may warn: such a word where a command may
// start, after an operator, a line's start or a reserved word ("then" and
// "time -p" in bash), not after another word as in 'printf "%s\n"'.
bool may_start_with_linker_name(const std::string& text) {
  for (size_t at = text.find('%'); at != std::string::npos; at = text.find('%', at + 1)) {
    if (!linker_name_length(text, at)) continue;
    size_t before = at == 0 ? std::string::npos : text.find_last_not_of(" \t", at - 1);
    // No command starts right after the '}' of a group or of "${...}".
    if (before == std::string::npos || std::strchr("\n;&|(){`!", text[before]) != nullptr)
      return true;
    if (before + 1 == at) continue;  // the '%' goes on the word before it
    size_t word = text.find_last_of(" \t\n;&|(){}`!", before);
    word = word == std::string::npos ? 0 : word + 1;
    std::string_view previous(text.data() + word, before + 1 - word);
    if (find_reserved(previous) != nullptr || previous == "-p") return true;
  }
  return false;
}
// The pieces of a text being read, a batch at a time, the first ones held
// until the writer knows what follows them. Where `bodies`, the body of a
// function whose definition starts a list comes a few lists at a time
// (`list_reader::next_pieces`); a writer in a command substitution does
// without, since there the end of a list may depend on the list after it.
class list_feed {
 public:
  list_feed(const source_scope& scope, bool bodies)
      : scope_(scope), bodies_(bodies), reader_(scope.located([&] {
          check_text_size("Cannot link", scope.name(), scope.text().size());
          return list_reader(scope.text().c_str(), static_cast<uint32_t>(scope.text().size()),
                             scope.setting());
        })) {}

  // Reads until `n` pieces are held or the text ends, at most three: the
  // pieces of the last two batches live on, held no more than two when
  // reading more, so that no more than three batches are held.
  void fill(size_t n) {
    while (more_ && held_ < n) {
      std::vector<text_piece> pieces = scope_.located([&] { return read(); });
      more_ = !pieces.empty();
      if (!more_) break;
      held_ += pieces.size();
      size_t last = first_;
      for (size_t k = 0; k < batches_held_; k++) last = after(last);
      batches_[last] = std::move(pieces);
      batches_held_++;
    }
  }
  const std::string& shebang() const { return reader_.shebang(); }
  size_t held() const { return held_; }
  const text_piece& piece(size_t k) const {
    k += head_;
    size_t b = first_;
    while (k >= batches_[b].size()) {
      k -= batches_[b].size();
      b = after(b);
    }
    return batches_[b][k];
  }
  const condlist& operator[](size_t k) const { return piece(k).cl; }
  // A batch goes once its last piece has been passed.
  void pop() {
    held_--;
    if (++head_ < batches_[first_].size()) return;
    batches_[first_].clear();
    head_ = 0;
    first_ = after(first_);
    batches_held_--;
  }
  // Whether the text has pieces that are not held.
  bool more() const { return more_; }
  // The first piece held is the text's last.
  bool at_last() const { return held_ == 1 && !more_; }
  // The list after the first one held at its level, if it is held; none at
  // the end of a body or of the text.
  const condlist* next() const { return same_level(1) ? &piece(1).cl : nullptr; }
  // Whether that list is the last of its level. A list that a function starts
  // is taken for none: it is no input redirection, to which alone the list
  // before a last one is joined.
  bool next_is_last() const {
    return same_level(1) && piece(1).how == text_piece::list && !same_level(2) &&
           (held_ > 2 || !more_);
  }

 private:
  // Whether the piece `k` is held and starts a list of the level of the one
  // before it, rather than end a body.
  bool same_level(size_t k) const { return k < held_ && piece(k).how != text_piece::closes; }

  std::vector<text_piece> read() {
    if (bodies_) return reader_.next_pieces();
    std::vector<text_piece> pieces;
    for (condlist& cl : reader_.next()) pieces.emplace_back(text_piece::list, std::move(cl));
    return pieces;
  }

  const source_scope& scope_;
  bool bodies_;
  list_reader reader_;
  bool more_ = true;
  // The batches read, each a call's pieces, after the reader, whose memory
  // they live in: `batches_held_` of them from `first_` on, as a ring.
  static constexpr size_t max_batches = 3;
  static size_t after(size_t batch) { return batch + 1 == max_batches ? 0 : batch + 1; }
  std::array<std::vector<text_piece>, max_batches> batches_;
  size_t first_ = 0, batches_held_ = 0;
  size_t head_ = 0;  // the pieces of the first batch passed
  size_t held_ = 0;  // the pieces held, from there on
};

// What the lists of one level wrote.
struct fed_level {
  bool any = false;       // a list, a function's counted as one
  bool heredocs = false;  // the text's last list holds a here-document
};

// Writes with `writer` the lists that `in` gives at one level, the text's top
// level (`top`) or a function body's, up to the body's end, each once the two
// after it are read (a list of a body may be joined to the one before the
// last), noting each top-level one for --inline-source when `note`.
fed_level put_fed_level(link_session& session, printer& out, printer::list_writer& writer,
                        list_feed& in, const source_scope& scope, bool top, bool note) {
  fed_level wrote;
  for (;;) {
    in.fill(3);
    if (in.held() == 0 || in.piece(0).how == text_piece::closes) return wrote;
    wrote.any = true;
    if (in.piece(0).how == text_piece::opens) {
      printer::function_list fn(writer, in[0].pls[0].cmds[0]);
      in.pop();
      bool body = put_fed_level(session, out, fn.body(), in, scope, false, false).any;
      in.fill(3);  // the list that the function starts, closed
      if (top && in.at_last()) scope.check_end(&in[0]);
      fn.close(in[0], in.next(), in.next_is_last(), !body);
    } else {
      if (top && in.at_last()) scope.check_end(&in[0]);
      writer.put(in[0], in.next(), in.next_is_last());
    }
    if (top && in.at_last()) wrote.heredocs = !in[0].heredocs.empty();
    if (note) source_list_written(session, in[0], out.level());
    in.pop();
  }
}

// Writes the lists that `in` gives as one body, as printer::lists does the
// lists of a tree, noting each for --inline-source when `note`; true when the
// last holds a here-document.
bool put_fed_lists(link_session& session, printer& out, list_feed& in, const source_scope& scope,
                   bool indent_first, bool note) {
  printer::level_scope level(out);
  printer::list_writer writer(out, indent_first);
  return put_fed_level(session, out, writer, in, scope, true, note).heredocs;
}

}  // namespace

std::string linker::link_script(const source_scope& scope) {
  const std::string& text = scope.text();
  check_text_size("Cannot link", scope.name(), text.size());
  // Any parse error of the script is reported before a linker command in it
  // runs: a script that names one is read once first, a list at a time. With
  // --inline-source the scan before the link has read it through already.
  const bool names_command = text.find("%include") != std::string::npos ||
                             text.find("%resolve") != std::string::npos;
  const bool read_first = names_command || session_.options.inline_source;
  if (names_command && !session_.options.inline_source)
    scope.read_pieces([](const condlist&, size_t) {});
  // Else a command named nearly like a linker command warns as it is written,
  // before a parse error later in the script: one in a function's body does
  // so only once the whole function has been read, as one list.
  list_feed in(scope, read_first || !may_start_with_linker_name(text));
  printer out(print_settings{session_.options.minimize}, this, session_.map);
  out.reserve(text.size());
  {
    command_mark first(session_.map, out, 0);
    put_head(out, session_, text, in.shebang());
    // Writing is a level of nesting as for any body; reading is not.
    put_fed_lists(session_, out, in, scope, true, session_.options.inline_source);
  }
  return out.take_text();
}

namespace {

// The key that records the main script as included. Standard input needs
// none: it has one only when it is a file that a script might include.
std::string main_key(const link_session& session) {
  try {
    return session.places.canonical(session.main_script, session.memo);
  } catch (const std::runtime_error&) {
    if (!session.from_stdin) throw;
    return "";
  }
}

}  // namespace

std::string link_main(link_session& session, bool whole) {
  const std::string& name = session.main_script;
  std::string key = main_key(session);
  session.registry.add_include(key);
  source_scope scope(session, source_scope::main, name,
                     import_file(name, session.places.shown(name), max_link_bytes), key);
  scope.warn_line_endings();
  if (session.options.inline_source) scan_script(session, scope);
  linker lk(session);
  std::string text = whole ? lk.link_whole(scope) : lk.link_script(scope);
  if (session.options.inline_source) report_sources(session);
  return text;
}

// How many texts of linker commands may be expanded one inside the other: far
// more than real includes nest, few enough that a command whose output resolves
// itself again ends soon. bench/nesting.sh measures the stack this takes.
constexpr size_t max_expansions = 64;

void check_expansions(const link_session& session, const char* command, const std::string& what) {
  if (session.texts.nested() >= max_expansions)
    throw std::runtime_error(strf("%s: expansions nested more than %zu levels deep, at %s", command,
                                  max_expansions, what.c_str()));
}

void check_cycle(const link_session& session, const char* command, const std::string& path,
                 const std::string& key) {
  if (key.empty() || !session.texts.file_open(key)) return;
  std::string message = std::string(command) + " cycle: ";
  for (const std::string& name : session.texts.open_files()) message += name + " -> ";
  throw std::runtime_error(message + session.places.shown(path));
}

// Whether `tree` is one command that may stand where a command of a list
// stands: no list around it, no here-document, no linker command whose text
// could be more.
bool linker::one_command(const block& tree) const {
  return tree.cls.size() == 1 && one_command(tree.cls[0]);
}

// Whether the list `cl`, alone in its text, is such a command.
bool linker::one_command(const condlist& cl) const {
  if (cl.pls.size() != 1 || cl.parallel || !cl.heredocs.empty()) return false;
  const pipeline& pl = cl.pls[0];
  if (pl.cmds.size() != 1 || !pl.prefix.empty()) return false;
  const tree_vector<arg>& args = pl.cmds[0].args.args;
  return pl.cmds[0].type != block::cmd ||
         (linker_word(args) == args.size() && source_word(args) == args.size());
}

// Writes the texts that a linker command stands for, at its depth, which the
// printer nested in the command's starts at. Where its
// list is the command alone they stand as lists of their own; else they stand
// as one command: a single text of one command as it is, any other as a group,
// and ':' for none, so that the operators around keep their meaning.
class linker::text_writer {
 public:
  // `single`: the command stands for at most one text.
  text_writer(linker& lk, printer& outer, bool alone, bool single)
      : lk_(lk), out_(outer.nested()), whole_(out_.start_body()), alone_(alone), single_(single) {}

  /// The levels of nesting open where the text stands.
  int level() const { return out_.level(); }

  // The text of `scope`, read and written a list at a time. Before any of it
  // is written the text is read through once, where a list could do more
  // than be written: its parse errors come first, as those of a whole tree do.
  void add(const source_scope& scope) {
    link_session& session = lk_.session_;
    if (session.options.inline_source) {
      source_text_scan scan(session);
      scope.read_pieces([&](const condlist& cl, size_t) { scan.add(cl); });
      scan.finish();
    } else if (may_name_linker_command(scope.text())) {
      scope.read_pieces([](const condlist&, size_t) {});
    }
    list_feed in(scope, !out_.in_substitution());
    if (alone_) {
      if (put_fed_lists(session, out_, in, scope, !first_, session.options.inline_source))
        out_.end_line();
      first_ = false;
      return;
    }
    in.fill(2);
    if (in.held() == 0) return;
    if (single_ && in.at_last() && lk_.one_command(in[0])) {
      scope.check_end(&in[0]);
      printer::level_scope level(out_);
      printer::list_writer(out_, false).put(in[0], nullptr, false);
    } else {
      open_group();
      printer::deeper body(out_);
      put_fed_lists(session, out_, in, scope, true, false);
    }
    first_ = false;
  }

  void add(const block& tree) {
    if (lk_.session_.options.inline_source) source_text_added(lk_.session_, tree);
    if (alone_) {
      // The enclosing list has written the indentation of the first line.
      lk_.put_text_lists(out_, tree.cls, !first_);
      // The final newline goes, since the enclosing list ends the line; after a
      // here-document's delimiter line one more stays.
      if (!tree.cls.empty() && !tree.cls.back().heredocs.empty()) out_.end_line();
    } else if (tree.cls.empty()) {
      return;
    } else if (single_ && lk_.one_command(tree)) {
      out_.lists(tree.cls, false);
    } else {
      open_group();
      printer::deeper body(out_);
      out_.lists(tree.cls);
    }
    first_ = false;
  }

  std::string finish() {
    if (grouped_) {
      {
        printer::deeper body(out_);
        out_.fill_empty(body_, ":\n");
      }
      out_.indent();
      out_.put('}');
      return out_.take_text();
    }
    out_.drop_final_newline();
    if (!alone_) out_.fill_empty(whole_, ":", false);
    return out_.take_text();
  }

 private:
  void open_group() {
    if (!grouped_) {
      out_.put('{');
      out_.end_line();
      body_ = out_.start_body();
    }
    grouped_ = true;
  }

  linker& lk_;
  printer out_;
  printer::body_start whole_;  // where the text begins
  bool alone_, single_;
  bool first_ = true, grouped_ = false;
  printer::body_start body_{};  // where the group's lists begin, after the bodies due at "{"
};

std::string read_file(link_session& session, const std::string& path, const char* command) {
  std::string shown = session.places.shown(path);
  refuse_output_as_input(session.outputs, path, shown, session.memo);
  std::string text;
  try {
    text = import_file(path, shown, session.budget.bytes_left());
  } catch (const text_too_large& e) {
    // A file known to pass what is left is the bound's error; one that passes
    // it as it is read, a device that never ends, is too large.
    if (e.sized) session.budget.overflow(command, "'" + shown + "'");
    throw;
  }
  session.budget.insert(text.size(), command, "'" + shown + "'");
  session.registry.add_read(shown);
  return text;
}

std::string linker::linked_text(const block& tree, bool alone, printer& out) {
  text_writer text(*this, out, alone, true);
  text.add(tree);
  return text.finish();
}

std::string linker::linked_text(const source_scope& scope, bool alone, printer& out) {
  text_writer text(*this, out, alone, true);
  text.add(scope);
  return text.finish();
}

std::string linker::printed(const block& tree, printer& out) {
  printer inner = out.nested();
  inner.tree(tree);
  return inner.take_text();
}

namespace {

// Raises, located in `text` under `name`, when the text holds a NUL byte: it
// cannot stand in a script.
void refuse_nul(link_session& session, source_scope::kind how, const std::string& name,
                std::string& text) {
  if (text.find('\0') != std::string::npos)
    source_scope(session, how, name, std::move(text)).refuse_nul();
}

// The words of a linker command read by `read`; an unknown option is reported
// under the command's name.
template <class Read>
auto command_words(Read read, const char* command, std::vector<std::string> words) {
  try {
    return read(std::move(words));
  } catch (const vesk::option_error& e) {
    throw std::runtime_error(std::string(command) + ": " + e.what());
  }
}

}  // namespace

void linker::expand_file(text_writer& out, const std::string& path, const std::string& key,
                         const std::function<std::string(const std::string&)>& quote) {
  source_scope scope(session_, source_scope::included, path, read_file(session_, path), key,
                     out.level());
  scope.warn_line_endings();
  if (quote) scope.requote(quote);
  if (whole_)
    out.add(scope.parse());
  else
    out.add(scope);
}

// Warns that the file `path`, with the canonical path `key`, which a %include
// at `where` names, is left out there since it was included before.
void linker::warn_left_out(const std::string& path, const std::string& key, const site& where) {
  std::string name = "'" + session_.places.shown(path) + "'";
  std::string at = session_.registry.included_at(key);
  if (key == session_.texts.outermost().key)
    name += " is the main script";
  else if (!at.empty())
    name += " was included already, at " + at + ",";
  else
    name += " was included already";
  warn_at(session_, where.pos, name + " and is left out here; '%include -f' includes it again");
}

namespace {

// What makes a text one word for -s (single quotes, which win) or -d (double
// quotes), written where `nesting` levels are open; none for neither.
std::function<std::string(const std::string&)> word_quote(bool single, bool dquote,
                                                          const link_session& session,
                                                          int nesting) {
  if (single) return single_quoted;
  if (!dquote) return nullptr;
  const grammar language = session.options.bash ? grammar::bash : grammar::posix;
  return [language, nesting](const std::string& text) {
    return double_quoted(text, language, nesting);
  };
}

}  // namespace

std::string linker::include(std::vector<std::string> words, const site& where, printer& outer) {
  if (where.heredocs > 0) throw std::runtime_error("%include: cannot take a here-document");
  include_command c = command_words(read_include_command, "%include", std::move(words));
  const bool raw = c.raw, force = c.force;
  std::function<std::string(const std::string&)> quote = word_quote(
      c.single_quoted, c.double_quoted, session_, outer.level());

  std::string raw_text;
  std::vector<std::string> paths;
  for (const std::string& word : c.files) {
    std::vector<std::string> found = session_.places.find(word, session_.texts.innermost_file(),
                                                          session_.memo);
    paths.insert(paths.end(), found.begin(), found.end());
  }
  text_writer out(*this, outer, where.alone, paths.size() == 1);
  for (const std::string& path : paths) {
    // A forced raw text is neither recorded nor expanded: it needs no key.
    std::string key = raw && force ? "" : session_.places.canonical(path, session_.memo);
    if (!force && !session_.registry.add_include(key, session_.texts.command_place())) {
      // Where the text was wanted as a value, an empty one is most likely a slip.
      if (c.single_quoted || c.double_quoted || where.word != nullptr)
        warn_left_out(path, key, where);
      continue;
    }
    if (raw) {
      std::string text = read_file(session_, path);
      if (text.find("\r\n") != std::string::npos)
        source_scope(session_, source_scope::included, path, text, key).warn_line_endings();
      refuse_nul(session_, source_scope::included, path, text);
      raw_text += text;
      continue;
    }
    check_cycle(session_, "include", path, key);
    check_expansions(session_, "%include", "'" + session_.places.shown(path) + "'");
    expand_file(out, path, key, quote);
  }
  return raw ? raw_text : out.finish();
}

namespace {

// How a byte of output is named in a warning.
std::string byte_name(char c) {
  if (c == ' ' || c == '\t') return "a blank";
  if (c == '\n') return "a newline";
  if (c == '\'') return "a single quote";
  if (c == '"') return "a double quote";
  if (c == '`') return "a backquote";
  if (c == '\\') return "a backslash";
  return "'" + std::string(1, c) + "'";
}

// Whether a '$' at `at` in `text` starts an expansion.
bool expands_at(const std::string& text, size_t at) {
  if (at + 1 >= text.size()) return false;
  char next = text[at + 1];
  return name_char(next) || std::strchr("{(@*#?$!-", next) != nullptr;
}

}  // namespace

// Warns where the output of a %resolve, not parsed, would not stand as the
// text it is: in place of a substitution, unquoted or inside double quotes,
// where the shell would read some of it as code; with -d, where it expands
// when the script runs.
void linker::check_resolved(const std::string& out, const resolve_command& c, const site& where) {
  // Output parsed as shell code is code on purpose.
  if (c.parse) return;
  if (c.double_quoted && !c.single_quoted)
    for (size_t k = 0; k < out.size(); k++)
      if (out[k] == '`' || (out[k] == '$' && expands_at(out, k))) {
        warn_at(session_, where.pos,
                "%resolve -d output holds " + byte_name(out[k]) +
                    ", which expands when the script runs; '%resolve -s' keeps it as text");
        break;
      }
  if (where.word == nullptr) return;
  const word_place place = place_in_word(*where.word, where.piece);
  if (c.single_quoted || c.double_quoted) {
    if (place.double_quoted)
      warn_at(session_, where.pos,
              std::string("the quotes that '%resolve ") + (c.single_quoted ? "-s" : "-d") +
                  "' adds do not nest in the double quotes around it; write the substitution "
                  "without them");
    return;
  }
  size_t at = first_code_byte(out, place);
  if (at == std::string::npos) return;
  std::string what = byte_name(out[at]);
  if (place.double_quoted)
    what +=
        ", which the shell reads as code inside double quotes; drop those and write "
        "'%resolve -s', which quotes the output as one word";
  else if (out[at] == ' ' || out[at] == '\t')
    what += ", which splits the word here; '%resolve -s' quotes the output as one word";
  else if (out[at] == '\n')
    what += ", which ends the command here; '%resolve -s' quotes the output as one word";
  else
    what += ", which the shell reads as code here; '%resolve -s' quotes the output as one word";
  warn_at(session_, where.pos, "%resolve output holds " + what);
}

std::string linker::resolve(std::vector<std::string> words, const site& where, printer& outer) {
  resolve_command c = command_words(read_resolve_command, "%resolve", std::move(words));
  std::string command = concatargs(c.command);
  if (c.parse) check_expansions(session_, "%resolve", "`" + command + "`");
  // The bodies of the command's here-documents follow the line of its operators.
  std::string script = "exec " + command;
  if (!where.input.empty()) script += "\n" + where.input;
  link_budget& budget = session_.budget;
  vesk::run_result run = vesk::shp(script, budget.bytes_left());
  if (run.cut) budget.overflow("%resolve", "`" + command + "`");
  budget.insert(run.output.size(), "%resolve", "`" + command + "`");
  if (!c.ignore_status && run.status != 0)
    throw std::runtime_error(
        strf("command `%s` returned %u", command.c_str(), static_cast<unsigned>(run.status)));
  std::string& out = run.output;
  // As "$(...)" does, whose place the output takes.
  while (!out.empty() && out.back() == '\n') out.pop_back();
  if (!c.parse) refuse_nul(session_, source_scope::resolved, session_.main_script, out);
  check_resolved(out, c, where);
  std::function<std::string(const std::string&)> quote = word_quote(
      c.single_quoted, c.double_quoted, session_, outer.level());
  if (!c.parse && !quote) return out;
  // Errors in the output are reported under the main script's name, after a line
  // naming the %resolve command that printed it.
  source_scope scope(session_, source_scope::resolved, session_.main_script, std::move(out), "",
                     outer.level());
  if (quote) scope.requote(quote);
  if (!c.parse) return scope.text();
  text_writer text(*this, outer, where.alone, true);
  text.add(scope.parse());
  return text.finish();
}
