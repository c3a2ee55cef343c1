#pragma once
// What the operand of a `source` command, or the value of an assignment,
// names at link time: a word kept as written, or a path worked out from the
// script's own place and the roots known at link time.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

/// Appends to `out` the text of the shell word `raw` after quote removal; false
/// when the shell would expand something in it or a quote stays open.
bool unquoted_word(std::string_view raw, std::string& out);

/// What the expansions of an operand stand for at link time.
struct operand_context {
  /// `$0`: the main script as an absolute path; empty where it has no folder.
  std::string main;
  /// `${BASH_SOURCE[0]}`: the file holding the command, likewise.
  std::string file;
  /// The value of a variable known at link time, `leading` where nothing comes
  /// before it in the word; false when it is not known.
  std::function<bool(const std::string& name, bool leading, std::string& value)> variable;
  /// The canonical form of an absolute path, as `readlink -f` gives it; empty
  /// where it names no file. None: `realpath` and `cd` are not known.
  std::function<std::string(const std::string&)> canonical;
};

/// What the operand of a `source` command names at link time.
struct source_operand {
  enum kind {
    unknown,   ///< not known at link time
    literal,   ///< `path`, with the quotes removed
    computed,  ///< `path`, absolute, from the script's place or the roots known
  };
  kind how = unknown;
  std::string path;
  /// The variables whose values it took, in order, each once.
  std::vector<std::string> roots;
};

/// Reads a source operand from its raw text: a word the shell keeps as written
/// but for its quotes, or one whose expansions are those of a script's folder
/// (`$(dirname W)`, `${W%/*}`, `$(cd W && pwd)`, `$(realpath W)` of `$0`,
/// `${BASH_SOURCE[0]}` or a nested such form) and of the variables that
/// `context` knows, which gives an absolute path.
source_operand read_source_operand(const std::string& raw, const operand_context& context);

/// Reads the value of an assignment as `read_source_operand` reads an
/// operand's expansions, where the value is not split and may be a folder
/// alone; a computed path or nothing.
source_operand read_assigned_path(const std::string& raw, const operand_context& context);
