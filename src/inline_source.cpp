// `source` and `.` commands replaced by the linked text of the file they read,
// where that keeps what the script does; else left as written with a warning.
#include "inline_source.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <type_traits>
#include <unordered_set>
#include <utility>
#include <vector>

#include "changing_reads.hpp"
#include "generate.hpp"
#include "locate.hpp"
#include "lookup.hpp"
#include "parse.hpp"
#include "path_memo.hpp"
#include "paths.hpp"
#include "quote.hpp"
#include "struc.hpp"

bool opt_inline_source = false;

namespace {

enum class quoting { none, single, dbl };

// Appends to `out` the text of `raw` from `i` as the shell reads it, with `q` the
// quoting in force at `i`; false when the shell would expand something in it or
// a quote stays open. An unquoted '{' may start a brace expansion in bash.
bool unquote(const std::string& raw, size_t i, quoting q, std::string& out) {
  for (; i < raw.size(); i++) {
    char c = raw[i];
    bool escaped = c == '\\' && i + 1 < raw.size();
    if (q == quoting::single) {
      if (c == '\'')
        q = quoting::none;
      else
        out += c;
    } else if (q == quoting::dbl) {
      if (c == '"') {
        q = quoting::none;
      } else if (c == '$' || c == '`') {
        return false;
      } else if (escaped && std::strchr("$`\"\\\n", raw[i + 1]) != nullptr) {
        if (raw[++i] != '\n') out += raw[i];
      } else {
        out += c;
      }
    } else if (c == '\'') {
      q = quoting::single;
    } else if (c == '"') {
      q = quoting::dbl;
    } else if (escaped) {
      if (raw[++i] != '\n') out += raw[i];
    } else if (std::strchr("$`~*?[{\\", c) != nullptr) {
      return false;
    } else {
      out += c;
    }
  }
  return q == quoting::none;
}

}  // namespace

// The shell finds the command by its name after quote removal: `\.` and
// `'source'` name the builtins as well, and pass by an alias of that name.
bool is_source_word(const std::string& raw) {
  std::string name;
  return unquote(raw, 0, quoting::none, name) && (name == "." || name == "source");
}

namespace {

// The spellings of a script's folder that the shell gives the same text as
// `dirname` would, with the folder each names.
struct folder_form {
  std::string text;
  source_operand::kind how;
};

const std::vector<folder_form>& folder_forms() {
  static const std::vector<folder_form> forms = [] {
    std::vector<folder_form> all;
    const std::pair<const char*, source_operand::kind> names[] = {
        {"${BASH_SOURCE[0]}", source_operand::file_folder},
        {"${BASH_SOURCE}", source_operand::file_folder},
        {"$BASH_SOURCE", source_operand::file_folder},
        {"${0}", source_operand::main_folder},
        {"$0", source_operand::main_folder},
    };
    for (const auto& [name, how] : names) {
      std::string n = name;
      for (const std::string& word : {"\"" + n + "\"", n}) {
        all.push_back({"$(dirname " + word + ")", how});
        all.push_back({"$(dirname -- " + word + ")", how});
        all.push_back({"`dirname " + word + "`", how});
      }
    }
    all.push_back({"${BASH_SOURCE%/*}", source_operand::file_folder});
    all.push_back({"${BASH_SOURCE[0]%/*}", source_operand::file_folder});
    all.push_back({"${0%/*}", source_operand::main_folder});
    return all;
  }();
  return forms;
}

}  // namespace

source_operand read_source_operand(const std::string& raw) {
  source_operand op;
  if (unquote(raw, 0, quoting::none, op.path) && !op.path.empty()) {
    op.how = source_operand::literal;
    return op;
  }
  bool quoted = !raw.empty() && raw[0] == '"';
  size_t start = quoted ? 1 : 0;
  for (const folder_form& form : folder_forms()) {
    if (raw.compare(start, form.text.size(), form.text) != 0) continue;
    std::string rest;
    if (!unquote(raw, start + form.text.size(), quoted ? quoting::dbl : quoting::none, rest) ||
        rest.empty() || rest[0] != '/')
      break;
    return {form.how, rest};
  }
  return {};
}

namespace {

// The files whose reads of changing variables have been warned of, by key.
std::unordered_set<std::string> warned_reads;

// Where `for_each_command` goes.
struct command_walk {
  bool functions;      // into function definitions
  bool substitutions;  // into the substitutions of words
};

// Calls `visit` on `blk` and each command nested in it, as `walk` allows.
template <class Visit>
void for_each_command(const block& blk, command_walk walk, Visit& visit) {
  if (blk.type == block::function && !walk.functions) return;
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

// Whether a command word may stand before the name of a command in the smaller
// grammar, which reads reserved words as words.
bool reserved_before_command(const std::string& word) {
  for (const char* reserved : {"then", "do", "else", "if", "elif", "while", "until", "!"})
    if (word == reserved) return true;
  return false;
}

// Whether `tree` runs `return` outside its functions.
bool returns_outside_functions(const block& tree) {
  bool found = false;
  auto visit = [&](const block& cmd) {
    const std::vector<arg>& words = cmd.args.args;
    if (cmd.type != block::cmd || words.empty()) return;
    size_t k = words.size() > 1 && reserved_before_command(words[0].raw) ? 1 : 0;
    found = found || words[k].raw == "return";
  };
  for_each_command(tree, {false, true}, visit);
  return found;
}

// Warns, once for each file and variable, at the first place where `tree`,
// parsed from `text`, reads a variable whose value changes when the file is
// inlined.
void warn_changing_reads(const block& tree, const std::string& text, const std::string& key) {
  if (!warned_reads.insert(key).second) return;
  std::vector<std::string> warned;
  for (const changing_read& read : changing_reads(tree, text)) {
    if (std::find(warned.begin(), warned.end(), read.name) != warned.end()) continue;
    warned.push_back(read.name);
    warn_at(read.at,
            "this file reads " + read.name + ", whose value changes when the file is inlined");
  }
}

// The path of the file that a source operand names; empty when it is not known.
std::string operand_path(const source_operand& op) {
  if (op.how == source_operand::unknown || op.how == source_operand::literal) return op.path;
  // $0 stays the main script inside a sourced file.
  const std::string file = op.how == source_operand::file_folder ? source_scope::innermost_file()
                                                                 : g_origin;
  // Standard input has no folder that the shell could name.
  if (file == "/dev/stdin") return "";
  std::string folder = dir_name(file);
  return folder == "." ? op.path.substr(1) : folder + op.path;
}

// The file that a literal source path names: as %include takes its words, from
// the link's working directory, else the folder of the file holding the
// command or an -I folder where the path names a file there.
std::string locate_source(const std::string& path) {
  std::string word = plain_word(path) ? path : single_quoted(path);
  std::vector<std::string> found = places.find(word, source_scope::innermost_file());
  return found.size() == 1 ? found[0] : path;
}

// The length of the redirection operator that starts `word`, with the digits
// of its file descriptor; 0 when the word is no redirection.
size_t redirection_operator(const std::string& word) {
  size_t op = word.find_first_not_of("0123456789");
  if (op == std::string::npos) return 0;
  // Longer operators first, so that ">" does not take the start of ">>".
  for (const char* name : {"<<<", "<<-", "&>>", "<<", ">>", ">&", ">|", "<&", "<>", "&>", ">", "<"})
    if (word.compare(op, std::strlen(name), name) == 0) return op + std::strlen(name);
  return 0;
}

// Whether the words from `k` on are all redirections, each an operator with
// its target in the same word or the next.
bool only_redirections(const std::vector<arg>& words, size_t k) {
  for (; k < words.size(); k++) {
    size_t op = redirection_operator(words[k].raw);
    if (op == 0) return false;
    if (op == words[k].raw.size() && ++k == words.size()) return false;
  }
  return true;
}

// Why the command that starts at `first` cannot be inlined as it is, from its
// words; empty when it can be. `path` gets the file's path.
std::string check_words(const std::vector<arg>& words, size_t first, std::string& path) {
  if (words.size() <= first + 1) return "no file is named";
  const std::string& operand = words[first + 1].raw;
  if (!operand.empty() && operand[0] == '-') return "its options are not read";
  if (!only_redirections(words, first + 2))
    return "the words after the file name set the positional parameters";
  source_operand op = read_source_operand(operand);
  path = operand_path(op);
  if (path.empty()) return "the file name is not known at link time";
  if (op.how == source_operand::literal) path = locate_source(path);
  struct stat st;
  int err = stat_entry(path, st);
  if (err == ENOENT || err == ENOTDIR) return "no file '" + places.shown(path) + "'";
  if (err == 0 && S_ISDIR(st.st_mode)) return "'" + places.shown(path) + "' is a folder";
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
std::string canonical_or_nearest(const std::string& path) {
  std::string canon = canonical_path(path);
  if (!canon.empty()) return canon;
  std::string folder = dir_name(path);
  if (folder == path) return path;
  return join_path(canonical_or_nearest(folder), base_name(path));
}

// Why the file that the command at `first` names is one for the machine that
// runs the script, not a part of the project: a name without '/', which the
// shell looks up in PATH, or an absolute path outside the main script's folder
// and the -I folders. Empty when it is not such a file.
std::string read_at_run_time(const std::vector<arg>& words, size_t first) {
  if (words.size() <= first + 1) return "";
  const std::string& operand = words[first + 1].raw;
  source_operand op = read_source_operand(operand);
  if (op.how != source_operand::literal || operand.empty() || operand[0] == '-') return "";
  if (op.path.find('/') == std::string::npos)
    return "'" + op.path + "' has no '/', so the shell looks it up in PATH when the script runs";
  if (op.path[0] != '/') return "";
  std::string file = canonical_or_nearest(op.path);
  std::vector<std::string> folders = places.search_folders();
  // Standard input lies in no folder; the link takes its paths from the working directory.
  folders.push_back(g_origin == "/dev/stdin" ? "." : dir_name(g_origin));
  for (const std::string& folder : folders) {
    std::string canon = canonical_path(folder);
    if (!canon.empty() && lies_in(file, canon)) return "";
  }
  return "'" + op.path +
         "' lies outside the main script's folder and the -I folders, so the script reads the file "
         "of "
         "the machine it runs on";
}

void leave_as_written(const block& cmd, size_t first, const std::string& why) {
  warn_at(cmd.pos, "'" + cmd.args.args[first].raw + "' stays as written: " + why);
}

// The text of the file `path` in the command's place, or false when the file
// returns outside its functions. `cmd` is the command at `first`; the
// redirections after its operand apply to the group that holds the text.
bool inline_file(std::string& out, const block& cmd, size_t first, const std::string& path,
                 int depth, bool alone) {
  const std::vector<arg>& words = cmd.args.args;
  bool redirected = words.size() > first + 2;
  std::string key = canonical_path(path);
  check_cycle("source", path, key);
  check_expansions("source", "'" + places.shown(path) + "'");
  std::string text = read_file(path, "source");
  block tree = source_scope(source_scope::sourced, path, text, key).parse();
  if (returns_outside_functions(tree)) {
    leave_as_written(cmd, first,
                     "'" + places.shown(path) +
                         "' returns outside a function; inlined, that would leave the enclosing "
                         "function or fail");
    return false;
  }
  source_scope scope(source_scope::sourced, path, std::move(text), key);
  warn_changing_reads(tree, scope.text(), key);
  add_include(key);
  if (!redirected) {
    linker_site site;
    site.alone = alone;
    out += linked_text(tree, depth, site);
    return true;
  }
  // The redirections apply to all of the text: one group, whose own
  // redirections come after those of the commands in it.
  block group;
  if (tree.cls.empty()) {
    // What an empty file does, where an empty group would not read.
    group.type = block::cmd;
    arg& colon = group.args.args.emplace_back();
    colon.raw = ":";
    colon.sa.emplace_back().val = ":";
  } else {
    group.type = block::brace;
    group.cls = std::move(tree.cls);
    // An empty first word: the blank between '}' and the redirections.
    group.args.args.emplace_back().sa.emplace_back();
  }
  group.args.args.insert(group.args.args.end(), words.begin() + first + 2, words.end());
  out += group.generate(depth, true);
  return true;
}

}  // namespace

bool inline_source(std::string& out, const block& cmd, size_t first, int depth, bool alone) {
  bool inlined = false;
  std::string text = expand_at(cmd.pos, [&] {
    if (std::string why = read_at_run_time(cmd.args.args, first); !why.empty()) {
      note_at(cmd.pos, "'" + cmd.args.args[first].raw + "' stays as written: " + why);
      return std::string();
    }
    std::string path;
    std::string why = check_words(cmd.args.args, first, path);
    std::string inlined_text;
    if (!why.empty())
      leave_as_written(cmd, first, why);
    else
      inlined = inline_file(inlined_text, cmd, first, path, depth, alone);
    return inlined_text;
  });
  out += text;
  return inlined;
}
