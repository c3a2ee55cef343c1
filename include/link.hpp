#pragma once
// The linker: the main script written with its linker commands expanded, and
// the texts of %include, %resolve and inlined `source` commands in their places.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "printer.hpp"

class block;
class condlist;
class source_scope;
struct resolve_command;
struct link_session;

/// Writes the texts of one session, handed each command by its printers.
class linker final : public command_linker {
 public:
  explicit linker(link_session& session) : session_(session) {}

  bool link(const block& cmd, command_site& site, printer& out) override;

  /// The linked text of the script that `scope` holds, read, written and freed
  /// one top-level list at a time.
  std::string link_script(const source_scope& scope);
  /// The same text, from the script parsed whole first.
  std::string link_whole(const source_scope& scope);
  /// The text of the parsed file `tree` in place of a command that stands
  /// `alone` in its list or not (then as one command), written by a printer
  /// nested in `out`, the command's.
  std::string linked_text(const block& tree, bool alone, printer& out);
  /// The same text of the file that `scope` holds, read, written and freed one
  /// top-level list at a time.
  std::string linked_text(const source_scope& scope, bool alone, printer& out);
  /// `tree`, written by a printer nested in `out`.
  std::string printed(const block& tree, printer& out);

  link_session& session() { return session_; }
  /// Whether included and sourced files are parsed whole, as in `link_whole`.
  bool whole_tree() const { return whole_; }

 private:
  struct site;
  class text_writer;
  struct command;
  /// The linker commands by the names a script calls them.
  static const command commands[4];
  static const command* find_command(std::string_view word);
  size_t linker_word(const tree_vector<arg>& args) const;

  void expand(const block& cmd, size_t first, const command& what, command_site& where,
              printer& out);
  bool put_source(const block& cmd, const command_site& where, printer& out);
  void check_linker_name(const block& cmd);
  size_t source_word(const tree_vector<arg>& args) const;
  bool one_command(const block& tree) const;
  bool one_command(const condlist& cl) const;
  /// Writes `lists`, the top level of a text, noting each for --inline-source.
  void put_text_lists(printer& out, const tree_vector<condlist>& lists, bool indent_first);
  std::string include(std::vector<std::string> words, const site& where, printer& out);
  std::string resolve(std::vector<std::string> words, const site& where, printer& out);
  void warn_left_out(const std::string& path, const std::string& key, const site& where);
  void check_resolved(const std::string& out, const resolve_command& c, const site& where);
  void expand_file(text_writer& out, const std::string& path, const std::string& key,
                   const std::function<std::string(const std::string&)>& quote);

  link_session& session_;
  bool whole_ = false;
};

/// Reads the main script, `session.main_script`, records it as included, and
/// links it, streamed or `whole`; the working directory is already set.
std::string link_main(link_session& session, bool whole = false);
/// A file's text, its path recorded as read for the dependency file and its
/// size in the budget of `command`.
std::string read_file(link_session& session, const std::string& path,
                      const char* command = "%include");
/// Raises "COMMAND cycle: ..." when the file with the canonical path `key`,
/// named `path`, is already being expanded.
void check_cycle(const link_session& session, const char* command, const std::string& path,
                 const std::string& key);
/// Raises, naming `what` (the file or the command), when one more text of a
/// linker command would be expanded inside too many others.
void check_expansions(const link_session& session, const char* command, const std::string& what);
