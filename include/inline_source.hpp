#pragma once
// `--inline-source`: the files that `source` and `.` commands read, inlined
// like included files where the path is known at link time.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "source_operand.hpp"

class block;
class condlist;
class linker;
class printer;
class source_scope;
struct link_session;

/// What --inline-source learns and keeps in one link.
struct inline_state {
  /// What the whole linked script may do that keeps `source` or `.` commands
  /// as written wherever they stand: found before the first is inlined, in the
  /// main script and the files its `source`, `.` and `%include` commands name.
  struct script_facts {
    bool dot_function = false;     ///< a function or alias named '.'
    bool source_function = false;  ///< one named 'source'
    bool return_trap = false;      ///< a trap of RETURN, which runs when a sourced file ends
  };
  /// Whether a `.` and a `source` command have been inlined.
  struct inlined_commands {
    bool dot = false;
    bool source = false;
  };
  /// Where the lists of a text being inlined start a line of the script's own
  /// top level, which the shell reads and runs one at a time: the nesting level
  /// of those lists, and how many compounds of reserved words that the smaller
  /// grammar reads as words are open there. A level of -1 is no top level.
  struct top_level {
    int level;
    int open = 0;
  };

  /// A variable that holds a folder of the project at link time: set once
  /// from the script's own place at the top level of a text inlined at the
  /// top level, or by -D, and set by nothing else.
  struct root {
    std::string value;              ///< an absolute path
    std::string given;              ///< as -D gives it, which may be relative
    std::vector<std::string> from;  ///< the roots that its value was made of
    std::string key;                ///< the file of the command that sets it; empty for -D
    uint32_t pos = 0;               ///< where that command starts in the file
    std::string at;                 ///< that place, as messages name it
    bool set = false;               ///< the link has passed that command
    std::string spoiled;            ///< why its value is not known; empty when it is
    std::string other;              ///< the first other command that may set it, and where
  };

  /// The `source` and `.` commands that the link has met, and how many of them it inlined.
  size_t met = 0, replaced = 0;

  script_facts facts;
  /// The roots and the variables that may not be, by name.
  std::map<std::string, root> roots;
  /// Why no variable is known: a command that may set any of them, not at the
  /// top level; empty when there is none.
  std::string all_spoiled;
  /// The commands at the top level that may set any variable, by file and
  /// place, with why: the roots set before them are not known after them.
  std::map<std::pair<std::string, uint32_t>, std::string> spoil_after;
  /// The roots set by -D or passed since the last such command, which it
  /// makes unknown: each is looked at once, not every root at every command.
  std::vector<root*> passed;
  /// A command that expands a root other than to name a file to inline, as
  /// messages place it.
  struct root_use {
    std::string name;
    size_t text;  ///< the entry of `use_texts` that holds its line
    size_t line, column;
  };
  std::vector<root_use> root_uses;
  /// The lines of a text that root uses stand on, kept for the messages
  /// printed once the text is gone.
  struct use_text {
    std::string key;  ///< the file's canonical path
    std::string origin;
    std::vector<std::pair<size_t, std::string>> lines;  ///< by number, rising
  };
  std::vector<use_text> use_texts;
  /// The entry of `use_texts` that the uses in each text go to, by file and name.
  std::map<std::pair<std::string, std::string>, size_t> use_text_of;
  /// The roots that named a file that was inlined.
  std::set<std::string> served;
  /// The roots that the operand of the last `source` command checked took.
  std::vector<std::string> operand_roots;
  /// The scan runs: the roots found so far give their values wherever they are used.
  bool scanning = false;
  /// The values of the roots that the scan's pass before found, for the next.
  std::map<std::string, std::string> found_roots;
  /// The canonical paths of the files scanned for the facts.
  std::unordered_set<std::string> scanned;
  inlined_commands inlined;
  /// One for each text being inlined, the main script first.
  std::vector<top_level> tops;
  /// The files whose reads of changing variables have been warned of, by key.
  std::unordered_set<std::string> warned_reads;
};

/// Whether a command word is `source` or `.` after quote removal.
bool is_source_word(std::string_view raw);

/// Learns, before any file is inlined, what the main script and the files its
/// commands read do that keeps `source` commands as written wherever they stand.
void scan_script(link_session& session, const source_scope& main);

/// Learns what the text of a linker command does that keeps `source` commands
/// as written, as `scan_script` does; raises where a command inlined already
/// should have stayed.
void source_text_added(link_session& session, const block& tree);

/// Learns what the text of a linker command does that keeps `source` commands
/// as written, as `source_text_added` does, given a top-level list at a time.
class source_text_scan {
 public:
  explicit source_text_scan(link_session& session);
  void add(const condlist& cl);
  /// Raises where a command inlined already should have stayed.
  void finish() const;

 private:
  link_session& s_;
  inline_state::script_facts before_;
};

/// Prints a warning for each other use of a root that served to inline (an
/// error under --werror), then, where a `source` or `.` command of the link
/// stayed as written, a note of how many were inlined.
void report_sources(link_session& session);

/// Notes a list of a text being written at nesting `level`, which may open or
/// close a compound of reserved words that the smaller grammar reads as words.
void source_list_written(link_session& session, const condlist& cl, int level);

/// The linked text of the file that the `source` or `.` command `cmd` reads,
/// the command named by its word `first`, at the depth of `out`; grouped as a
/// brace group unless the command stands `alone` (not in an and-or list, a
/// pipeline or before '&'). None, with a warning saying why, when the command
/// stays as written.
std::optional<std::string> inline_source(linker& lk, printer& out, const block& cmd, size_t first,
                                         bool alone);
