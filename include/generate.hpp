#pragma once
// Expansion of the linker commands %include and %resolve.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class block;
class source_scope;

/// Write as little white space as the syntax allows.
extern bool opt_minimize;
/// Read the whole bash language; else the smaller grammar, which refuses what
/// it does not know.
extern bool opt_bash;
/// The main script's name, as the link names it.
extern std::string g_origin;
/// Canonical paths (as `readlink -f` prints them, without the newline) of the
/// files included so far.
extern std::vector<std::string> included;
/// The files that the linker commands read, each once, named from the starting directory.
extern std::vector<std::string> files_read;

/// The linked text of a whole script; `source_size`, the length of its text,
/// sizes the buffer, so that the output is not copied as it grows.
std::string generate_script(const block& tree, size_t source_size);
/// The linked text of the script that `scope` holds, read, written and freed
/// one top-level list at a time; the same text as `generate_script`.
std::string link_script(const source_scope& scope);
/// Reads the main script `name` (standard input when `from_stdin`), records
/// it as included, and links it with `link`; the working directory is already set.
std::string link_main(const std::string& name, bool from_stdin,
                      std::string (*link)(const source_scope&) = link_script);
/// Where a linker command stands, for the text that replaces it.
struct linker_site {
  /// Its list is this command alone: the text may stand as several lists.
  /// Else it must stand as one command (in a pipeline, an and-or list, before
  /// '&').
  bool alone = true;
  /// How many here-document operators stand among its words, and their bodies
  /// with their delimiter lines.
  uint32_t heredocs = 0;
  std::string input;
};

/// The text that stands in place of `%include words...` at `depth`.
std::string generate_include(std::vector<std::string> words, int depth,
                             const linker_site& site = {});
/// The text that stands in place of `%resolve words...` at `depth`; the
/// here-documents of the site are the command's standard input.
std::string generate_resolve(std::vector<std::string> words, int depth,
                             const linker_site& site = {});
/// The text of the parsed file `tree` in place of a command at `depth` that
/// stands as `site` tells: its lists, or one command where the site needs one.
std::string linked_text(const block& tree, int depth, const linker_site& site);
/// A file's text, its path recorded in files_read for the dependency file and
/// its size in the budget of `command`.
std::string read_file(const std::string& path, const char* command = "%include");
/// Raises "COMMAND cycle: ..." when the file with the canonical path `key`,
/// named `path`, is already being expanded.
void check_cycle(const char* command, const std::string& path, const std::string& key);
/// Raises, naming `what` (the file or the command), when one more text of a
/// linker command would be expanded inside too many others.
void check_expansions(const char* command, const std::string& what);
/// Records the file with the canonical path `key`; false when it was recorded
/// already. An empty key, of a file that has none, is never recorded and never matches.
bool add_include(const std::string& key);
/// The words joined by single spaces.
std::string concatargs(const std::vector<std::string>& words);
