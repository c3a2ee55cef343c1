#pragma once
// `--inline-source`: the files that `source` and `.` commands read, inlined
// like included files where the path is known at link time.
#include <cstddef>
#include <string>

class block;
class condlist;
class source_scope;

/// Inline the files that `source` and `.` commands read.
extern bool opt_inline_source;

/// Whether a command word is `source` or `.` after quote removal.
bool is_source_word(const std::string& raw);

/// What the operand of a `source` command names at link time.
struct source_operand {
  enum kind {
    unknown,      ///< not known at link time
    literal,      ///< `path`, with the quotes removed
    file_folder,  ///< the folder of the file holding the command, then `path`
    main_folder,  ///< the main script's folder, then `path`
  };
  kind how = unknown;
  std::string path;  ///< for the folder forms the rest after the folder, from its '/'
};

/// Reads a source operand from its raw text: a word the shell keeps as written
/// but for its quotes, or the `BASH_SOURCE` and `$0` forms of a script's folder
/// followed by "/...".
source_operand read_source_operand(const std::string& raw);

/// Learns, before any file is inlined, what the main script and the files its
/// commands read do that keeps `source` commands as written wherever they stand.
void scan_script(const source_scope& main);

/// Learns what the text of a linker command does that keeps `source` commands
/// as written, as `scan_script` does; raises where a command inlined already
/// should have stayed.
void source_text_added(const block& tree);

/// Notes a list of the text being written, which may open or close a compound
/// of reserved words that the smaller grammar reads as words.
void source_list_written(const condlist& cl);

/// Appends the linked text of the file that the `source` or `.` command `cmd`
/// reads, the command named by its word `first`, at `depth`; grouped as a brace
/// group unless the command stands `alone` (not in an and-or list, a pipeline or
/// before '&'). False, with a warning saying why, when the command stays as written.
bool inline_source(std::string& out, const block& cmd, size_t first, int depth, bool alone);
