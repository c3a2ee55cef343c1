// `source` and `.` commands replaced by the linked text of the file they read,
// where that keeps what the script does; else left as written with a warning.
#include "inline_source.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <type_traits>
#include <unordered_set>
#include <utility>
#include <vector>

#include "changing_reads.hpp"
#include "link.hpp"
#include "locate.hpp"
#include "lookup.hpp"
#include "options.hpp"
#include "output.hpp"
#include "parse.hpp"
#include "path_memo.hpp"
#include "paths.hpp"
#include "printer.hpp"
#include "quote.hpp"
#include "roots.hpp"
#include "session.hpp"
#include "struc.hpp"
#include "util.hpp"
#include "vesk/error.hpp"
#include "vesk/options.hpp"
#include "words.hpp"

// The shell finds the command by its name after quote removal: `\.` and
// `'source'` name the builtins as well, and pass by an alias of that name.
bool is_source_word(std::string_view raw) {
  std::string name;
  return unquoted_word(raw, name) && (name == "." || name == "source");
}

namespace {

// Where `for_each_command` goes.
struct command_walk {
  bool functions;      // into function definitions
  bool substitutions;  // into the substitutions of words
};

// Whether `blk` defines a function: "NAME()" or, kept as a compound of its
// words, "function NAME { ... }".
bool function_definition(const block& blk) {
  return blk.type == block::function ||
         (blk.type == block::compound && !blk.parts().clauses.empty() &&
          blk.parts().clauses[0].first.compare(0, 9, "function ") == 0);
}

// Calls `visit` on `blk` and each command nested in it, as `walk` allows.
template <class Visit>
void for_each_command(const block& blk, command_walk walk, Visit& visit) {
  if (function_definition(blk) && !walk.functions) return;
  visit(blk);
  auto inner = [&](const block& child) { for_each_command(child, walk, visit); };
  for_each_child(blk, [&](const auto& child) {
    using node = std::decay_t<decltype(child)>;
    if constexpr (std::is_same_v<node, block>)
      inner(child);
    else if (!std::is_same_v<node, arg> || walk.substitutions)
      for_each_child(child, inner);
  });
}

// Calls `visit` on each command of `cl`, as `for_each_command` does.
template <class Visit>
void for_each_command(const condlist& cl, command_walk walk, Visit& visit) {
  for_each_child(cl, [&](const block& cmd) { for_each_command(cmd, walk, visit); });
}

// Warns, once for each file and variable, at the first of `reads` of each
// variable, those of the file with the canonical path `key`.
void warn_changing_reads(link_session& s, const std::vector<changing_read>& reads,
                         const std::string& key) {
  if (!s.inliner.warned_reads.insert(key).second) return;
  std::vector<std::string> warned;
  for (const changing_read& read : reads) {
    if (std::find(warned.begin(), warned.end(), read.name) != warned.end()) continue;
    warned.push_back(read.name);
    warn_at(s, read.at,
            "this file reads " + read.name + ", whose value changes when the file is inlined");
  }
}

bool root_value(link_session& s, const std::string& name, bool leading, std::string& value,
                std::string& why, int depth = 0);

// What the expansions of a source operand stand for in the innermost text;
// `why` gets why a variable is not known.
operand_context operand_place(link_session& s, std::string& why) {
  operand_context c;
  // Standard input has no folder that the shell could name; $0 stays the
  // main script inside a sourced file.
  if (s.main_script != "/dev/stdin") c.main = absolute(s.main_script);
  if (std::string file = s.texts.innermost_file(); file != "/dev/stdin") c.file = absolute(file);
  c.canonical = [&s](const std::string& path) {
    try {
      return s.places.canonical(path, s.memo);
    } catch (const std::exception&) {
      return std::string();  // a loop of links: no folder that cd could enter
    }
  };
  c.variable = [&s, &why](const std::string& name, bool leading, std::string& value) {
    return root_value(s, name, leading, value, why);
  };
  return c;
}

// The place `pos` of the innermost text, as messages name it: "FILE:LINE:COLUMN".
std::string place_text(const link_session& s, uint32_t pos) {
  const text_stack::text& t = s.texts.innermost();
  size_t end = std::min<size_t>(pos, t.text.size());
  vesk::line_index::line line = t.lines().line_of(end);
  return t.name + ":" + std::to_string(line.number) + ":" + std::to_string(end - line.start + 1);
}

// The value of the root `name` where a command uses it, `leading` a word's
// value, where a relative value given by -D is taken from the starting
// directory; false, with `why`, where it is not known there.
bool root_value(link_session& s, const std::string& name, bool leading, std::string& value,
                std::string& why, int depth) {
  const inline_state& in = s.inliner;
  auto it = in.roots.find(name);
  if (in.scanning) {
    // The scan follows every value it has, to search what it may read.
    if (it == in.roots.end() || (it->second.key.empty() && !it->second.set)) {
      auto before = in.found_roots.find(name);
      if (before == in.found_roots.end()) return false;
      value = before->second;
      return true;
    }
    value = leading || !it->second.key.empty() ? it->second.value : it->second.given;
    return true;
  }
  if (it == in.roots.end()) {
    why = name + " is not set in the script; '-D " + name + "=VALUE' gives its value";
    return false;
  }
  const inline_state::root& root = it->second;
  const bool is_root = !root.key.empty() || root.set;
  if (!is_root && root.spoiled.empty()) {
    why = name + " is set by " + root.other + ", not once from the script's place at the top level";
    return false;
  }
  if (!root.spoiled.empty() || !root.other.empty()) {
    why = !root.other.empty() ? name + " may also be set by " + root.other : root.spoiled;
    return false;
  }
  if (!in.all_spoiled.empty()) {
    why = in.all_spoiled;
    return false;
  }
  if (!root.set) {
    why = name + " is set after this command, at " + root.at;
    return false;
  }
  std::string part;
  if (depth < 16)
    for (const std::string& from : root.from)
      if (!root_value(s, from, true, part, why, depth + 1)) return false;
  value = leading || !root.key.empty() ? root.value : root.given;
  return true;
}

// The absolute `path` from the working directory, as a relative path goes,
// with ".." to the folders above it, which are those of the file system.
std::string from_here(const std::string& path) {
  std::string here = absolute(".");
  here.resize(here.size() - 2);
  if (here.empty()) return path;
  std::string relative = std::filesystem::path(path).lexically_relative(here).string();
  return relative.empty() || relative == "." ? path : relative;
}

// The path of the file that a source operand names; empty when it is not known.
// A computed path loses its "." and ".." names where they lead where the
// file system's do.
std::string operand_path(link_session& s, const source_operand& op) {
  if (op.how != source_operand::computed) return op.path;
  std::string path = op.path;
  std::string lexical = std::filesystem::path(path).lexically_normal().string();
  try {
    if (lexical != path && s.places.canonical(lexical, s.memo) == s.places.canonical(path, s.memo))
      path = lexical;
  } catch (const std::exception&) {
    // A loop of links: the path stays as it is, for the link to report.
  }
  return from_here(path);
}

// The file that a literal source path names: as %include takes its words, from
// the link's working directory, else the folder of the file holding the
// command or an -I folder where the path names a file there.
std::string locate_source(link_session& s, const std::string& path) {
  std::string word = plain_word(path) ? path : single_quoted(path);
  std::vector<std::string> found = s.places.find(word, s.texts.innermost_file(), s.memo);
  return found.size() == 1 ? found[0] : path;
}

// The length of the redirection operator that starts `word`, with the digits
// of its file descriptor; 0 when the word is no redirection.
size_t redirection_operator(std::string_view word) {
  size_t op = word.find_first_not_of("0123456789");
  if (op == std::string_view::npos) return 0;
  // "<(" and ">(" start a process substitution, a word of its own.
  if (word.compare(op, 2, "<(") == 0 || word.compare(op, 2, ">(") == 0) return 0;
  size_t length = redirection_operator_length(word.substr(op));
  return length == 0 ? 0 : op + length;
}

// Whether the words from `k` on are all redirections, each an operator with
// its target in the same word or the next.
bool only_redirections(const tree_vector<arg>& words, size_t k) {
  for (; k < words.size(); k++) {
    size_t op = redirection_operator(words[k].raw);
    if (op == 0) return false;
    if (op == words[k].raw.size() && ++k == words.size()) return false;
  }
  return true;
}

// The text of `word` after quote removal into `text`; false when the shell
// would expand something in it, so that it is not known at link time.
bool known_word(const arg& word, std::string& text) {
  for (const subarg& piece : word.sa)
    if (piece.type != subarg::string) return false;
  // A '[' without a ']' after it matches itself; "[[ ... ]]" and "((...))"
  // stand as one word each.
  for (const char* name : {"[[", "((", "["})
    if (word.raw.compare(0, std::strlen(name), name) == 0 && (name[1] != 0 || word.raw == "[")) {
      text = name;
      return true;
    }
  return unquoted_word(word.raw, text);
}

// The index of the word that names the command that `words` runs: after the
// assignments, the redirections, and the words that run the next word as the
// command (`builtin`, `command` and `time` with their options, and the reserved
// words that the smaller grammar reads as words); `words.size()` when there is none.
size_t command_name(const tree_vector<arg>& words) {
  size_t k = 0;
  while (k < words.size()) {
    std::string_view word = words[k].raw;
    size_t op = redirection_operator(word);
    if (op > 0) {
      k += op == word.size() ? 2 : 1;
      continue;
    }
    if (assigns_variable(word)) {
      k++;
      continue;
    }
    std::string name;
    if (known_word(words[k], name) && (name == "builtin" || name == "command" || name == "time")) {
      for (k++; k < words.size() && !words[k].raw.empty() && words[k].raw[0] == '-'; k++) {
      }
      continue;
    }
    if (!leads_command(word)) return k;
    k++;
  }
  return words.size();
}

// Whether one of the words of `words` after `k` holds `text`, in lower case,
// in any case: "return" of a trap or an alias that may run it, or a trap of RETURN.
bool mentions(const tree_vector<arg>& words, size_t k, const char* text) {
  for (k++; k < words.size(); k++) {
    std::string lower(words[k].raw);
    for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (lower.find(text) != std::string::npos) return true;
  }
  return false;
}

// A search of the simple commands of a text, given a tree or a list at a
// time, its functions included where `functions`: `Search::command` sees the
// words of each and the index of the one that names it, until `Search::done`.
template <class Search, bool functions>
class command_search {
 public:
  template <class Node>
  void add(const Node& node) {
    auto visit = [&](const block& cmd) {
      auto& search = static_cast<Search&>(*this);
      if (cmd.type == block::cmd && !search.done())
        search.command(cmd.args.args, command_name(cmd.args.args));
    };
    for_each_command(node, {functions, true}, visit);
  }
};

// Whether a text may run `return` outside its functions, where it returns
// from the file, which inlined would leave the enclosing function or fail. A
// `.` in the file does not count: a return in the file it reads leaves that file.
class return_search : public command_search<return_search, false> {
 public:
  // "returns", or what may run it; empty when nothing may.
  std::string why() const {
    if (returns_) return "returns outside a function";
    return through_.empty() ? "" : "may return outside a function, through " + through_;
  }

  bool done() const { return returns_; }
  void command(const tree_vector<arg>& words, size_t k) {
    if (k == words.size()) return;
    std::string name;
    if (!known_word(words[k], name)) {
      if (through_.empty()) through_ = "a command whose name is not known at link time";
    } else if (name == "return") {
      returns_ = true;
    } else if (name == "eval" ||
               ((name == "trap" || name == "alias") && mentions(words, k, "return"))) {
      if (through_.empty()) through_ = "'" + name + "'";
    }
  }

 private:
  bool returns_ = false;
  std::string through_;
};

// Whether one of the words of `words` after `k` may name an option of shopt or
// set that changes how bash reads a text: one not known at link time, or one
// of those options.
bool names_reading_option(const tree_vector<arg>& words, size_t k) {
  for (k++; k < words.size(); k++) {
    std::string option;
    if (!known_word(words[k], option)) return true;
    for (const char* name : {"extglob", "expand_aliases", "extquote", "interactive_comments",
                             "interactive-comments", "posix", "compat"})
      if (option.compare(0, std::strlen(name), name) == 0) return true;
  }
  return false;
}

// The first command of a text, its functions included, that may change how
// the shell reads the text after it: a shopt or `set -o` of an option that
// does, or one that defines or removes aliases. Bash reads a whole compound
// command before it runs any of it.
class reading_change_search : public command_search<reading_change_search, true> {
 public:
  // The command's name; empty when there is none.
  const std::string& what() const { return what_; }

  bool done() const { return !what_.empty(); }
  void command(const tree_vector<arg>& words, size_t k) {
    std::string name;
    if (k + 1 >= words.size() || !known_word(words[k], name)) return;
    if (name == "alias" || name == "unalias" ||
        ((name == "shopt" || name == "set") && names_reading_option(words, k)))
      what_ = name;
  }

 private:
  std::string what_;
};

// Notes a function or an alias of that name: NAME, NAME=..., "function NAME ...".
void note_name(link_session& s, std::string name) {
  if (name.compare(0, 9, "function ") == 0 || name.compare(0, 9, "function\t") == 0)
    name.erase(0, name.find_first_not_of(" \t", 8));
  name = name.substr(0, name.find_first_of("(= \t"));
  s.inliner.facts.dot_function = s.inliner.facts.dot_function || name == ".";
  s.inliner.facts.source_function = s.inliner.facts.source_function || name == "source";
}

// Whether `path` or a link on the way to its file lies in /dev or /proc, whose
// files stand for something of the running process (/dev/stdin, /dev/fd/0).
bool process_file(link_session& s, std::string path) {
  for (int links = 0; links < 40; links++) {
    std::string folder = s.places.canonical(dir_name(path), s.memo);
    std::string full = join_path(folder, base_name(path));
    for (const char* top : {"/dev", "/proc"})
      if (full.compare(0, std::strlen(top), top) == 0 &&
          (full.size() == std::strlen(top) || full[std::strlen(top)] == '/'))
        return true;
    std::string target;
    if (link_target(s.memo, full, target) != 0) return false;
    path = !target.empty() && target[0] == '/' ? target : join_path(folder, target);
  }
  return true;  // a loop of links, which no shell opens either
}

// Why the file at `path`, which exists and is no folder, cannot be inlined by
// its kind: the shell reads a device or a FIFO when the script runs, and one
// that the link read would block it or carry its own input.
std::string check_kind(link_session& s, const std::string& path) {
  struct stat st;
  // A file that cannot be looked at is reported when it is read.
  if (stat_entry(s.memo, path, st) == 0 && !S_ISREG(st.st_mode))
    return "'" + s.places.shown(path) + "' is not a regular file";
  if (process_file(s, path))
    return "'" + s.places.shown(path) + "' names a file of the running process, in /dev or /proc";
  return "";
}

// `check_kind` of the last path asked, so that the operand of one command is
// looked at once.
class kind_check {
 public:
  explicit kind_check(link_session& s) : s_(s) {}
  const std::string& of(const std::string& path) {
    if (!asked_ || path != path_) {
      path_ = path;
      why_ = check_kind(s_, path);
      asked_ = true;
    }
    return why_;
  }

 private:
  link_session& s_;
  bool asked_ = false;
  std::string path_;
  std::string why_;
};

// The one simple command of a list that holds nothing else; none for a tree.
const block* lone_command(const condlist& cl) {
  if (cl.parallel || cl.pls.size() != 1 || cl.pls[0].cmds.size() != 1 || !cl.pls[0].prefix.empty())
    return nullptr;
  const block& cmd = cl.pls[0].cmds[0];
  return cmd.type == block::cmd ? &cmd : nullptr;
}
const block* lone_command(const block&) { return nullptr; }

std::string kept_root(const condlist& cl) { return kept_variable(cl); }
std::string kept_root(const block&) { return ""; }

// Follows the compounds of reserved words that `cl`, a list of the script's
// top level, opens and closes, which the smaller grammar reads as words.
void follow_reserved_words(const condlist& cl, int& open) {
  for (const pipeline& pl : cl.pls)
    for (const block& cmd : pl.cmds) {
      if (cmd.type != block::cmd) continue;
      // "then if", "if while": each word that may stand before a command may
      // open a compound, and so may the word after it.
      for (const arg& word : cmd.args.args) {
        const reserved_word* reserved = find_reserved(word.raw);
        if (reserved == nullptr) break;
        if (reserved->word_compound) open += reserved->closes ? -1 : 1;
        if (!reserved->leads) break;
      }
    }
}

// Notes that the variable `name` may be set by `what` at `pos`, so that its
// value is not known anywhere.
void spoil_root(link_session& s, const std::string& name, const std::string& what, uint32_t pos) {
  std::string& other = s.inliner.roots[name].other;
  if (other.empty()) other = what + " at " + place_text(s, pos);
}

// Notes what the command at `pos` may set; `top`: it stands alone at the top
// level of the script, where what may set any variable spoils the roots set
// before it only after it.
void note_settings(link_session& s, const variable_setting& set, uint32_t pos, bool top) {
  for (const std::string& name : set.names) spoil_root(s, name, set.what, pos);
  if (!set.any) return;
  std::string why = "a variable may be set by " + set.what + " at " + place_text(s, pos);
  if (top)
    s.inliner.spoil_after.emplace(std::make_pair(s.texts.innermost().key, pos), why);
  else if (s.inliner.all_spoiled.empty())
    s.inliner.all_spoiled = why;
}

// Notes the command at `pos` of the script's top level that sets a variable
// to one word: a root where the word names a folder from the script's place
// or the roots before, once; any other value, or another folder, spoils it.
void note_root(link_session& s, const root_setting& set, uint32_t pos) {
  std::string unused;
  source_operand value = read_assigned_path(set.value, operand_place(s, unused));
  inline_state::root& root = s.inliner.roots[set.name];
  std::string at = place_text(s, pos);
  if (value.how != source_operand::computed) {
    if (root.spoiled.empty())
      root.spoiled = set.name + " is set at " + at + " to a value not known at link time";
    return;
  }
  if (!root.key.empty()) {
    // NAME=$(cd "$NAME" && pwd) keeps the folder.
    if (s.places.canonical(value.path, s.memo) != s.places.canonical(root.value, s.memo) &&
        root.spoiled.empty())
      root.spoiled = set.name + " is set again at " + at;
    return;
  }
  root.value = value.path;
  root.given = value.path;
  root.from = value.roots;
  root.key = s.texts.innermost().key;
  root.pos = pos;
  root.at = at;
  root.set = false;
}

// The names of the variables that `raw` expands outside single quotes.
std::vector<std::string> expanded_names(const std::string& raw) {
  std::vector<std::string> names;
  bool single = false, dbl = false;
  for (size_t i = 0; i < raw.size(); i++) {
    char c = raw[i];
    if (single) {
      single = c != '\'';
    } else if (c == '\\') {
      i++;
    } else if (c == '\'' && !dbl) {
      single = true;
    } else if (c == '"') {
      dbl = !dbl;
    } else if (c == '$') {
      size_t start = i + 1 < raw.size() && raw[i + 1] == '{' ? i + 2 : i + 1;
      size_t end = start;
      while (end < raw.size() &&
             (raw[end] == '_' || std::isalnum(static_cast<unsigned char>(raw[end])) != 0))
        end++;
      if (end > start && std::isdigit(static_cast<unsigned char>(raw[start])) == 0)
        names.push_back(raw.substr(start, end - start));
    }
  }
  return names;
}

// Keeps the line `number` of the text `t`, which starts at `start` and holds
// `at`, for the message of a root use there; the entry of `use_texts` it is
// in. The uses of a text come in the order of its lines: a line before the
// last kept, or another at its number, starts an entry of its own.
size_t use_line(inline_state& in, const text_stack::text& t, size_t number, size_t start,
                size_t at) {
  size_t end = t.text.find('\n', at);
  std::string_view line(t.text.data() + start,
                        (end == std::string::npos ? t.text.size() : end) - start);
  auto [entry, added] = in.use_text_of.try_emplace({t.key, t.name}, in.use_texts.size());
  if (!added) {
    const auto& lines = in.use_texts[entry->second].lines;
    if (lines.back().first == number && lines.back().second == line) return entry->second;
    if (lines.back().first >= number) added = true;
  }
  if (added) {
    entry->second = in.use_texts.size();
    in.use_texts.push_back({t.key, t.name, {}});
  }
  in.use_texts[entry->second].lines.emplace_back(number, line);
  return entry->second;
}

// Notes each root that the words of `cmd` expand, but for its word `operand`,
// which names a file to inline: the linked script reads the root's folder
// there when it runs.
void note_root_uses(link_session& s, const block& cmd, size_t operand) {
  inline_state& in = s.inliner;
  std::vector<std::string> noted;
  const tree_vector<arg>& words = cmd.args.args;
  for (size_t w = 0; w < words.size(); w++) {
    if (w == operand) continue;
    for (const std::string& name : expanded_names(std::string(words[w].raw))) {
      auto root = in.roots.find(name);
      bool is_root = (root != in.roots.end() && (!root->second.key.empty() || root->second.set)) ||
                     in.found_roots.contains(name);
      if (!is_root || std::find(noted.begin(), noted.end(), name) != noted.end()) continue;
      noted.push_back(name);
      const text_stack::text& t = s.texts.innermost();
      size_t at = std::min<size_t>(cmd.pos, t.text.size());
      vesk::line_index::line line = t.lines().line_of(at);
      in.root_uses.push_back(
          {name, use_line(in, t, line.number, line.start, at), line.number, at - line.start + 1});
    }
  }
}

std::string check_words(link_session& s, const tree_vector<arg>& words, size_t first,
                        std::string& path);
template <class Node>
void scan_tree(link_session& s, const Node& tree, size_t nested, int* open);
std::string read_at_run_time(link_session& s, const tree_vector<arg>& words, size_t first,
                             kind_check& kind);

// Scans the file at `path` once, as the file that a command of the script
// reads; `top`: the command stands alone at the top level of a text inlined
// at the top level, so that the file's top level is the script's.
void scan_file(link_session& s, const std::string& path, size_t nested, bool top) {
  // As deep as expansions may nest; the link refuses any deeper.
  if (nested > 64) return;
  try {
    if (!check_kind(s, path).empty()) return;
    std::string key = s.places.canonical(path, s.memo);
    if (key.empty() || !s.inliner.scanned.insert(key).second) return;
    source_scope scope(s, source_scope::sourced, path,
                       import_file(path, s.places.shown(path), max_link_bytes), key);
    int open = 0;
    // A function's body is no top level.
    scope.read_pieces([&](const condlist& cl, size_t bodies) {
      scan_tree(s, cl, nested + 1, top && bodies == 0 ? &open : nullptr);
    });
  } catch (const std::exception&) {
    // The link reports what cannot be read or parsed when it comes to the file.
  }
}

// Scans the files that a %include command with the words `words` after its
// name includes as commands, as the link reads its options.
void scan_included(link_session& s, std::vector<std::string> words, size_t nested) {
  include_command c;
  try {
    c = read_include_command(std::move(words));
  } catch (const vesk::option_error&) {
    return;  // the link reports the command
  }
  // Files included as text hold no commands.
  if (c.single_quoted || c.double_quoted || c.raw) return;
  for (const std::string& word : c.files)
    if (plain_word(word)) try {
        for (const std::string& found : s.places.find(word, s.texts.innermost_file(), s.memo))
          scan_file(s, found, nested, false);
      } catch (const std::exception&) {
        // A file that is not there is reported by the link.
      }
}

// Notes the s.inliner.facts of the commands of `tree`, a tree or a list, and
// scans the files they read. `open`, where `tree` is a list of the script's
// top level: the compounds of reserved words open there.
template <class Node>
void scan_tree(link_session& s, const Node& tree, size_t nested, int* open) {
  const block* top = open != nullptr && *open == 0 ? lone_command(tree) : nullptr;
  // A text scanned before the link is searched again as it is written, for
  // its definitions only; one known only then may set roots from there on.
  const bool settings = s.inliner.scanning || !s.inliner.scanned.contains(s.texts.innermost().key);
  const bool kept = !settings || (open != nullptr && *open == 0 && !kept_root(tree).empty());
  auto visit = [&](const block& cmd) {
    if (cmd.type == block::function) note_name(s, cmd.parts().shebang);
    if (cmd.type == block::compound && function_definition(cmd))
      note_name(s, cmd.parts().clauses[0].first);
    if (std::string loop = loop_variable(cmd); !loop.empty() && settings)
      spoil_root(s, loop, "'" + cmd.parts().clauses[0].first + "'", cmd.pos);
    const tree_vector<arg>& words = cmd.args.args;
    if (cmd.type != block::cmd) return;
    size_t k = command_name(words);
    if (&cmd == top) {
      if (std::optional<root_setting> set = root_setting_of(words, k)) {
        note_root(s, *set, cmd.pos);
        return;
      }
    }
    if (!kept) note_settings(s, settings_of(words, k), cmd.pos, &cmd == top);
    std::string name;
    bool known = k < words.size() && known_word(words[k], name);
    // `: "${ROOT:=...}"` reads nothing in the folder.
    if (!kept && !(known && name == ":"))
      note_root_uses(s, cmd, known && is_source_word(name) ? k + 1 : words.size());
    if (!known) return;
    if (name == "function" && k + 1 < words.size()) {
      note_name(s, std::string(words[k + 1].raw));
    } else if (name == "alias") {
      for (size_t w = k + 1; w < words.size(); w++)
        if (std::string text; known_word(words[w], text)) note_name(s, text);
    } else if (name == "trap" || name == "eval") {
      s.inliner.facts.return_trap = s.inliner.facts.return_trap ||
                                    (mentions(words, k, "return") &&
                                     (name == "trap" || mentions(words, k, "trap")));
    } else if (is_source_word(name)) {
      std::string path;
      bool known = false;
      try {
        if (check_words(s, words, k, path).empty()) {
          scan_file(s, path, nested, &cmd == top && k == 0 && words.size() == 2);
          // The machine that runs the script has its own such file.
          kind_check kind(s);
          known = read_at_run_time(s, words, k, kind).empty();
        }
      } catch (const std::exception&) {
        // The link reports a path it cannot work out at the command.
      }
      // What a file not known at link time sets is not known either.
      if (!known && settings)
        note_settings(s, {{}, true, "'" + name + "' of a file not inlined"}, cmd.pos, &cmd == top);
    } else if (name == "%include" || name == "%include_s") {
      scan_included(s, cmd.args.strargs(static_cast<uint32_t>(k + 1)), nested);
    }
  };
  for_each_command(tree, {true, true}, visit);
  if constexpr (std::is_same_v<Node, condlist>)
    if (open != nullptr) follow_reserved_words(tree, *open);
}

// Why the `source` or `.` command named by `word` stays as written, by what the
// whole script does; empty when nothing keeps it.
std::string check_script(link_session& s, const arg& word) {
  std::string name;
  known_word(word, name);
  if (s.inliner.facts.return_trap)
    return "the script may set a RETURN trap, which runs when a sourced file ends, not when "
           "inlined text does";
  if ((name == "." && s.inliner.facts.dot_function) ||
      (name == "source" && s.inliner.facts.source_function))
    return "the script defines a function or an alias named '" + name + "', which runs instead";
  return "";
}

// Whether a `source` command at `first` of its words, `alone` in its list at
// nesting `level`, is a command of the script's top level.
bool at_top_level(link_session& s, size_t first, bool alone, int level) {
  return first == 0 && alone && !s.inliner.tops.empty() && s.inliner.tops.back().level == level &&
         s.inliner.tops.back().open == 0;
}

// Keeps the top level of the text inlined as long as it lives.
class inlined_level {
 public:
  // `level`: the nesting of the command.
  inlined_level(std::vector<inline_state::top_level>& tops, bool top, int level) : tops_(tops) {
    // The text's lists are one level deeper than the command.
    tops_.push_back({top ? level + 1 : -1});
  }
  ~inlined_level() { tops_.pop_back(); }
  inlined_level(const inlined_level&) = delete;
  inlined_level& operator=(const inlined_level&) = delete;

 private:
  std::vector<inline_state::top_level>& tops_;
};

// Why the command that starts at `first` cannot be inlined as it is, from its
// words; empty when it can be. `path` gets the file's path.
std::string check_words(link_session& s, const tree_vector<arg>& words, size_t first,
                        std::string& path) {
  if (words.size() <= first + 1) return "no file is named";
  std::string_view operand = words[first + 1].raw;
  if (!operand.empty() && operand[0] == '-') return "its options are not read";
  if (!only_redirections(words, first + 2))
    return "the words after the file name set the positional parameters";
  std::string why;
  source_operand op = read_source_operand(std::string(operand), operand_place(s, why));
  s.inliner.operand_roots = op.roots;
  path = operand_path(s, op);
  if (path.empty()) return why.empty() ? "the file name is not known at link time" : why;
  if (op.how == source_operand::literal) path = locate_source(s, path);
  struct stat st;
  int err = stat_entry(s.memo, path, st);
  if (err == ENOENT || err == ENOTDIR) return "no file '" + s.places.shown(path) + "'";
  if (err == 0 && S_ISDIR(st.st_mode)) return "'" + s.places.shown(path) + "' is a folder";
  return "";
}

// Whether the canonical `path` lies inside the canonical `folder`.
bool lies_in(const std::string& path, const std::string& folder) {
  if (folder == "/") return true;
  return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
         path[folder.size()] == '/';
}

// The canonical form of `path`, also where its last names do not exist: those
// follow the canonical path of the folder that does.
std::string canonical_or_nearest(link_session& s, const std::string& path) {
  std::string canon = s.places.canonical(path, s.memo);
  if (!canon.empty()) return canon;
  std::string folder = dir_name(path);
  if (folder == path) return path;
  return join_path(canonical_or_nearest(s, folder), base_name(path));
}

// Why the file that the command at `first` names is one for the machine that
// runs the script, not a part of the project: a name without '/', which the
// shell looks up in PATH, or an absolute path outside the main script's folder
// and the -I folders. Empty when it is not such a file. `kind` looks at an
// absolute path.
std::string read_at_run_time(link_session& s, const tree_vector<arg>& words, size_t first,
                             kind_check& kind) {
  if (words.size() <= first + 1) return "";
  std::string_view operand = words[first + 1].raw;
  source_operand op = read_source_operand(std::string(operand), {});
  if (op.how != source_operand::literal || operand.empty() || operand[0] == '-') return "";
  if (op.path.find('/') == std::string::npos)
    return "'" + op.path + "' has no '/', so the shell looks it up in PATH when the script runs";
  if (op.path[0] != '/') return "";
  // A device, a FIFO or a file of the running process gets the warning of
  // what is no regular file, wherever it lies.
  if (!kind.of(op.path).empty()) return "";
  std::string file = canonical_or_nearest(s, op.path);
  std::vector<std::string> folders = s.places.search_folders();
  // Standard input lies in no folder; the link takes its paths from the working directory.
  folders.push_back(s.main_script == "/dev/stdin" ? "." : dir_name(s.main_script));
  for (const std::string& folder : folders) {
    std::string canon = s.places.canonical(folder, s.memo);
    if (!canon.empty() && lies_in(file, canon)) return "";
  }
  return "'" + op.path +
         "' lies outside the main script's folder and the -I folders, so the script reads the file "
         "of the machine it runs on";
}

void leave_as_written(link_session& s, const block& cmd, size_t first, const std::string& why) {
  warn_at(s, cmd.pos, "'" + std::string(cmd.args.args[first].raw) + "' stays as written: " + why);
}

// The text of the file `path` in the command's place, or false when the file
// returns outside its functions. `cmd` is the command at `first`; the
// redirections after its operand apply to the group that holds the text.
bool inline_file(linker& lk, printer& p, std::string& out, const block& cmd, size_t first,
                 const std::string& path, bool alone) {
  link_session& s = lk.session();
  const tree_vector<arg>& words = cmd.args.args;
  bool redirected = words.size() > first + 2;
  std::string key = s.places.canonical(path, s.memo);
  check_cycle(s, "source", path, key);
  check_expansions(s, "source", "'" + s.places.shown(path) + "'");
  std::optional<source_scope> scope(std::in_place, s, source_scope::sourced, path,
                                    read_file(s, path, "source"), key, p.level());
  scope->warn_line_endings();
  // What keeps the file as written, and the reads to warn of, are found before
  // any of it is written: in the whole tree where the link is compared with
  // one, else a list at a time in a first read of the text, a function's body
  // in pieces, which no return there leaves.
  block tree;
  return_search returns;
  reading_change_search reading;
  std::vector<changing_read> reads;
  const bool find_reads = !s.inliner.warned_reads.contains(key);
  if (lk.whole_tree()) {
    tree = scope->parse();
    returns.add(tree);
    reading.add(tree);
    if (find_reads) reads = changing_reads(tree, scope->text());
  } else {
    changing_read_search search(scope->text());
    scope->read_pieces([&](const condlist& cl, size_t bodies) {
      if (bodies == 0) returns.add(cl);
      reading.add(cl);
      if (find_reads) search.add(cl);
    });
    reads = search.found();
  }
  if (std::string why = returns.why(); !why.empty()) {
    scope.reset();
    leave_as_written(s, cmd, first,
                     "'" + s.places.shown(path) + "' " + why +
                         "; inlined, that would leave the enclosing function or fail");
    return false;
  }
  bool top = at_top_level(s, first, alone, p.level()) && !redirected;
  if (const std::string& what = reading.what(); !what.empty() && !top) {
    scope.reset();
    leave_as_written(s, cmd, first,
                     "'" + s.places.shown(path) + "' runs '" + what +
                         "', which changes how the shell reads what follows; inlined here, the "
                         "shell would read the whole command around it before that runs");
    return false;
  }
  warn_changing_reads(s, reads, key);
  s.registry.add_include(key);
  inlined_level level(s.inliner.tops, top, p.level());
  std::string name;
  known_word(words[first], name);
  (name == "." ? s.inliner.inlined.dot : s.inliner.inlined.source) = true;
  if (!redirected) {
    out += lk.whole_tree() ? lk.linked_text(tree, alone, p) : lk.linked_text(*scope, alone, p);
    return true;
  }
  if (!lk.whole_tree()) tree = scope->parse();
  // The redirections apply to all of the text: one group, whose own
  // redirections come after those of the commands in it.
  block group;
  if (tree.cls.empty()) {
    // What an empty file does, where an empty group would not read.
    group.type = block::cmd;
    group.args.args.emplace_back(":");
  } else {
    group.type = block::brace;
    group.cls = std::move(tree.cls);
    // An empty first word: the blank between '}' and the redirections.
    group.args.args.emplace_back();
  }
  group.args.args.insert(group.args.args.end(), words.begin() + first + 2, words.end());
  out += lk.printed(group, p);
  return true;
}

// Notes that the roots `names`, and those their values were made of, named a
// file that was inlined.
void serve_roots(link_session& s, const std::vector<std::string>& names, int depth = 0) {
  for (const std::string& name : names) {
    if (!s.inliner.served.insert(name).second || depth > 16) continue;
    auto root = s.inliner.roots.find(name);
    if (root != s.inliner.roots.end()) serve_roots(s, root->second.from, depth + 1);
  }
}

// Notes a list of the script's top level that the link has written: the
// root that its command sets is known from here on, and what may set any
// variable makes the roots known so far unknown.
void root_list_written(link_session& s, const condlist& cl) {
  const std::string& key = s.texts.innermost().key;
  if (key.empty()) return;
  inline_state& in = s.inliner;
  if (const block* cmd = lone_command(cl)) {
    const tree_vector<arg>& words = cmd->args.args;
    if (std::optional<root_setting> set = root_setting_of(words, command_name(words))) {
      auto it = in.roots.find(set->name);
      if (it != in.roots.end() && it->second.key == key && it->second.pos == cmd->pos &&
          !it->second.set) {
        it->second.set = true;
        in.passed.push_back(&it->second);
      }
    }
  }
  for (const pipeline& pl : cl.pls)
    for (const block& cmd : pl.cmds) {
      auto after = in.spoil_after.find({key, cmd.pos});
      if (after == in.spoil_after.end()) continue;
      // A root is spoiled once and stays so; one no longer set is set again
      // only as the link passes its command, which lists it once more.
      for (inline_state::root* root : in.passed)
        if (root->set && root->spoiled.empty()) root->spoiled = after->second;
      in.passed.clear();
    }
}

// The lines kept of a text, each at its number and the lines between them
// empty, so that the messages of the uses on them read as in the text.
struct shown_lines {
  struct line_start {
    size_t number, start, length;
  };

  explicit shown_lines(const std::vector<std::pair<size_t, std::string>>& lines)
      : text(joined(lines, starts)), index(text) {}

  // The index in `text` of the column `column` of the line `number`, one of
  // those kept; a column past the line's end is its end.
  size_t index_of(size_t number, size_t column) const {
    auto line = std::lower_bound(starts.begin(), starts.end(), number,
                                 [](const line_start& l, size_t n) { return l.number < n; });
    return line->start + std::min(column - 1, line->length);
  }

  std::vector<line_start> starts;  // first: the text's join fills it
  const std::string text;
  const vesk::line_index index;

 private:
  static std::string joined(const std::vector<std::pair<size_t, std::string>>& lines,
                            std::vector<line_start>& starts) {
    std::string text;
    size_t number = 1;
    for (const auto& [n, line] : lines) {
      text.append(n - number, '\n');
      number = n;
      starts.push_back({n, text.size(), line.size()});
      text += line;
    }
    return text;
  }
};

}  // namespace

std::optional<std::string> inline_source(linker& lk, printer& out, const block& cmd, size_t first,
                                         bool alone) {
  link_session& s = lk.session();
  bool inlined = false;
  std::string text = expand_at(s.texts, cmd.pos, [&] {
    kind_check kind(s);
    if (std::string why = read_at_run_time(s, cmd.args.args, first, kind); !why.empty()) {
      note_at(s, cmd.pos,
              "'" + std::string(cmd.args.args[first].raw) + "' stays as written: " + why);
      return std::string();
    }
    std::string path;
    s.inliner.operand_roots.clear();
    std::string why = check_words(s, cmd.args.args, first, path);
    std::vector<std::string> roots = s.inliner.operand_roots;
    if (why.empty()) why = kind.of(path);
    if (why.empty()) why = check_script(s, cmd.args.args[first]);
    std::string inlined_text;
    if (!why.empty())
      leave_as_written(s, cmd, first, why);
    else
      inlined = inline_file(lk, out, inlined_text, cmd, first, path, alone);
    if (inlined) serve_roots(s, roots);
    return inlined_text;
  });
  s.inliner.met++;
  if (!inlined) return std::nullopt;
  s.inliner.replaced++;
  return text;
}

void report_sources(link_session& s) {
  const inline_state& in = s.inliner;
  // The uses in the linked script: in the main script and the files inlined.
  const std::vector<std::string>& included = s.registry.included();
  std::unordered_set<std::string> linked(included.begin(), included.end());
  std::vector<std::unique_ptr<shown_lines>> shown(in.use_texts.size());
  for (const inline_state::root_use& use : in.root_uses) {
    const inline_state::use_text& text = in.use_texts[use.text];
    if (!in.served.contains(use.name) || !linked.contains(text.key)) continue;
    if (!shown[use.text]) shown[use.text] = std::make_unique<shown_lines>(text.lines);
    const shown_lines& lines = *shown[use.text];
    warning_print(s)(lines.text, static_cast<int64_t>(lines.index_of(use.line, use.column)),
                     use.name +
                         " named files that are inlined; here the linked script reads its "
                         "folder when it runs, which may be deployed without them",
                     text.origin, s.options.color, &lines.index);
  }
  if (in.replaced == in.met) return;
  const char* note = s.options.color ? "\033[1;36mnote:\033[0m" : "note:";
  std::cerr << "shlink: " << note << ' ' << in.replaced << " of " << in.met
            << " `.` commands inlined; the rest stay as written\n";
  std::cerr.flush();
}

void scan_script(link_session& s, const source_scope& main) {
  // Each pass knows the roots that the one before found, wherever they stand
  // in the text, so that it finds the files that a function reads through a
  // root set below it; it ends when a pass finds no other root.
  std::map<std::string, std::string> found;
  for (int pass = 0; pass < 4; pass++) {
    s.inliner.facts = {};
    s.inliner.met = s.inliner.replaced = 0;
    s.inliner.roots.clear();
    s.inliner.root_uses.clear();
    s.inliner.use_texts.clear();
    s.inliner.use_text_of.clear();
    s.inliner.served.clear();
    s.inliner.all_spoiled.clear();
    s.inliner.spoil_after.clear();
    s.inliner.passed.clear();
    for (size_t k = 0; k < s.options.defines.size(); k++) {
      const auto& [name, value] = s.options.defines[k];
      inline_state::root& root = s.inliner.roots[name];
      root.value = k < s.defined_folders.size() ? s.defined_folders[k] : absolute(value);
      root.given = value;
      if (!root.set) s.inliner.passed.push_back(&root);
      root.set = true;
    }
    s.inliner.found_roots = found;
    s.inliner.inlined = {};
    s.inliner.scanned.clear();
    // The main script's lists are written one level deep.
    s.inliner.tops.assign(1, {1});
    int open = 0;
    s.inliner.scanning = true;
    // A function's body is no top level.
    main.read_pieces([&](const condlist& cl, size_t bodies) {
      scan_tree(s, cl, 0, bodies == 0 ? &open : nullptr);
    });
    s.inliner.scanning = false;
    std::map<std::string, std::string> now;
    for (const auto& [name, root] : s.inliner.roots)
      if (!root.key.empty()) now.emplace(name, root.value);
    if (now == found) break;
    found = std::move(now);
  }
}

void source_list_written(link_session& s, const condlist& cl, int level) {
  if (s.inliner.tops.empty() || s.inliner.tops.back().level != level) return;
  int& open = s.inliner.tops.back().open;
  if (open == 0) root_list_written(s, cl);
  follow_reserved_words(cl, open);
}

void source_text_added(link_session& s, const block& tree) {
  source_text_scan scan(s);
  scan_tree(s, tree, 0, nullptr);
  scan.finish();
}

source_text_scan::source_text_scan(link_session& session)
    : s_(session), before_(session.inliner.facts) {}

void source_text_scan::add(const condlist& cl) { scan_tree(s_, cl, 0, nullptr); }

void source_text_scan::finish() const {
  const link_session& s = s_;
  const inline_state::script_facts& before = before_;
  std::string late;
  if (s.inliner.facts.dot_function && !before.dot_function && s.inliner.inlined.dot)
    late = "a function or an alias named '.', after a '.'";
  else if (s.inliner.facts.source_function && !before.source_function && s.inliner.inlined.source)
    late = "a function or an alias named 'source', after a 'source'";
  else if (s.inliner.facts.return_trap && !before.return_trap &&
           (s.inliner.inlined.dot || s.inliner.inlined.source))
    late = "a RETURN trap, after a 'source' or '.'";
  if (!late.empty())
    throw std::runtime_error("--inline-source: its text defines " + late +
                             " was inlined, which the shell may have to run instead; such "
                             "definitions are looked for before the link only in the files "
                             "named at link time");
}
