#pragma once
// The line map: for each line of the linked output, the source file and line
// it came from, recorded as the printers write the lines.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class printer;

/// Where the text of a command comes from, recorded in the line of the output
/// where it is written.
struct map_mark {
  uint32_t file;  ///< index in the map's files
  uint32_t line;  ///< 1-based
  /// A command begins there; a linker command's text begins, whose lines not
  /// of other texts are the command's; the lines after that text go on.
  enum kind : uint8_t { begins, holds, resumes } how;
};

/// The command that bash reports at the closing line of a command
/// substitution. Bash runs a substitution from its own copy of the text, whose
/// first line it numbers as the line where it read the command holding the
/// substitution, which is the closing line in this output: the commands before
/// that copy's first line break are reported there, and `last` is the last of them.
struct substitution_lines {
  map_mark last{};
  bool any = false;  ///< a command has been recorded
  bool open = true;  ///< bash's copy has no line break yet
};

/// The number of newlines in `text`.
size_t count_newlines(std::string_view text);

/// The recording of one link, which the stack of texts and the printer feed.
class line_map {
 public:
  line_map() = default;
  line_map(const line_map&) = delete;
  line_map& operator=(const line_map&) = delete;

  /// The map of `output`, once the link has written it: line N holds
  /// "FILE:LINE" for line N of the output, FILE named as the stack of texts
  /// names it to the user; then, when the output is the file `output_path`,
  /// a last line naming it (`map_output_line`). Where entries went to a sink,
  /// only those not sent yet.
  std::string text(const std::string& output, const std::string& output_path = "");
  /// From here on, the entries of complete lines go to `sink` in pieces of
  /// whole entries, of `piece` bytes or a little more, rather than wait for
  /// `text`, so that the map of a large output is not held whole.
  void send_to(std::function<void(std::string_view)> sink, size_t piece = 64 * 1024);

  // Hooks for the stack of texts being expanded.

  /// A text opens; in command output (`resolved`) and in whatever it includes
  /// nothing is recorded, so its lines map to the %resolve command. `text`
  /// stays in place and unchanged until `leave`, or until `text_changed`.
  void enter(const std::string& name, const std::string& text, bool resolved);
  /// The innermost text has been replaced in place, as by the quotes of
  /// `%include -s`/`-d`, which keep its lines: its lines are counted in the new text.
  void text_changed();
  /// The innermost text closes.
  void leave();

  // Hooks for the printer that writes the output.

  /// Sets `m` for `pos` in the innermost text; false when nothing is recorded there.
  bool locate(uint32_t pos, map_mark::kind how, map_mark& m);
  /// `m` stands in line `line` (0-based) of the output; marks come in the
  /// order of the output, and every line before `line` is complete.
  void place(const map_mark& m, size_t line);

 private:
  // The lines of a text are counted as far as the lookups reach, and the
  // count is kept at every `block` bytes, so that a lookup far before the
  // last one counts from the nearest such point below it.
  static constexpr uint32_t block = 4096;
  struct source {
    uint32_t file = 0;
    bool held = false;
    const std::string* text = nullptr;
    uint32_t at = 0;               // the position looked up last
    uint32_t before = 0;           // newlines before `at`
    uint32_t next = 0;             // the first newline at or after `at`, or the end
    std::vector<uint32_t> counts;  // newlines before each multiple of `block` up to `next`
    uint32_t counted = 0;          // the first multiple of `block` not in `counts`
  };
  bool recording() const;
  // Newlines before `pos` in `s`.
  static uint32_t lines_before(source& s, uint32_t pos);
  // Writes the entry of the line `line_`, and goes on to the next.
  void end_line();
  void put_entry(uint32_t file, uint32_t line);
  // Adds `by` to the line of the entry written last; false where a digit
  // would carry out of it, which leaves its digits to be written anew.
  bool advance_entry(uint32_t by);
  void format_entry(uint32_t file, uint32_t line);
  // Makes room in `buffer_` for a piece and the longest entry after it.
  void make_room();
  void send();

  std::vector<std::string> names;  // the files, escaped for the map, with ':'
  std::unordered_map<std::string, uint32_t> file_index;
  std::vector<source> sources;

  std::string map;  // the entries sent, where they go to no sink
  // The entries not sent yet, sent from `piece_` bytes on.
  std::vector<char> buffer_;
  size_t used_ = 0;
  size_t piece_ = 64 * 1024;
  std::function<void(std::string_view)> sink_;
  // The entry written last, of line `entry_line_` of `entry_file_`.
  static constexpr size_t short_entry = 32;
  std::vector<char> entry_;
  size_t entry_size_ = 0;
  uint32_t entry_file_ = UINT32_MAX;
  uint32_t entry_line_ = 0;
  size_t line_ = 0;      // the output line whose marks are being placed
  map_mark latest{};     // the last mark placed
  size_t latest_at = 0;  // the line it stands in
  bool any = false;      // whether a mark has been placed
  map_mark before{};     // the last mark placed before `line_`
  size_t before_at = 0;
  bool any_before = false;
  map_mark begun{};  // the last mark in `line_` that is not `resumes`
  bool begun_here = false;
};

/// A command at `pos` of the innermost text is written by `out` from here on;
/// forgotten again when it wrote nothing. Records nothing without a map.
class command_mark {
 public:
  command_mark(line_map* map, printer& out, uint32_t pos) : out_(out) {
    if (map != nullptr) record(*map, pos);
  }
  ~command_mark() {
    if (recorded_) forget();
  }
  command_mark(const command_mark&) = delete;
  command_mark& operator=(const command_mark&) = delete;

 private:
  void record(line_map& map, uint32_t pos);
  // Forgets the mark where the command wrote nothing.
  void forget();

  printer& out_;
  size_t index_ = 0;
  size_t written_ = 0;
  bool recorded_ = false;
  std::vector<substitution_lines> substitutions_;  // the printer's, before the command
};

/// A linker command at `pos` whose expansion is written by printers nested in
/// `out` and then by `out`: the lines it inserts map to the command, those of
/// expanded texts to their own sources, and the lines after it go on from the
/// command's line.
class expansion_mark {
 public:
  expansion_mark(line_map* map, printer& out, uint32_t pos);
  /// Writes the expansion's text to `out`.
  void write(const std::string& text);
  expansion_mark(const expansion_mark&) = delete;
  expansion_mark& operator=(const expansion_mark&) = delete;

 private:
  printer& out_;
  uint32_t pos_;
  bool open_ = false;
};

/// The last line of a map that names the file it maps, `path`: "# output "
/// and the path in single quotes, which no entry ends with.
std::string map_output_line(const std::string& path);
/// The path that `line` names when it is such a last line; nullopt else.
std::optional<std::string> map_output(std::string_view line);

/// The entries of the map file `path`, without a last line that names the
/// output; raises std::runtime_error when the file cannot be read.
std::string read_map(const std::string& path);
/// The "FILE:LINE" that line `line` of `map`, the entries read from the map
/// file `path`, holds; raises std::runtime_error when it has no such line.
std::string where_in_map(const std::string& path, const std::string& map, uint64_t line);
