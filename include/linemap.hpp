#pragma once
// The line map: for each line of the linked output, the source file and line
// it came from, recorded while the script is generated.
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class printer;

/// The recording of one link, which the stack of texts and the printer feed.
class line_map {
 public:
  line_map() = default;
  line_map(const line_map&) = delete;
  line_map& operator=(const line_map&) = delete;

  /// The map of `output`: line N holds "FILE:LINE" for line N of the output,
  /// FILE named as the stack of texts names it to the user.
  std::string text(const std::string& output) const;

  // Hooks for the stack of texts being expanded.

  /// A text opens; in command output (`resolved`) and in whatever it includes
  /// nothing is recorded, so its lines map to the %resolve command.
  void enter(const std::string& name, const std::string& text, bool resolved);
  /// The innermost text closes.
  void leave();

  // Hooks for the printer, which writes one buffer per linker command expansion.

  /// The blanks waiting in the buffer being written from `size` on are not
  /// written, and other text stands there.
  void cut(size_t size);

 private:
  struct mark {
    size_t offset;  // in the buffer being written
    uint32_t file;  // index in `files`
    uint32_t line;  // 1-based
    enum kind : uint8_t { begins, holds, resumes } how;
  };
  struct source {
    uint32_t file;
    std::vector<uint32_t> newlines;  // byte indexes of the text's newlines
    bool held;
    size_t before = 0;  // newlines before the position looked up last
  };
  friend class command_mark;
  friend class expansion_mark;
  // Records a mark at `offset` of the buffer being written for `pos` in the
  // innermost text; false when nothing is recorded there.
  bool add(size_t offset, uint32_t pos, mark::kind how);
  bool recording() const;

  std::vector<std::string> files;
  std::unordered_map<std::string, uint32_t> file_index;
  std::vector<source> sources;
  std::vector<mark> marks;
  std::vector<size_t> frames;  ///< the first mark of each expansion buffer open
};

/// A command at `pos` of the innermost text is written from the end of `out`
/// on; forgotten again when it wrote nothing. Records nothing without a map.
class command_mark {
 public:
  command_mark(line_map* map, const printer& out, uint32_t pos);
  ~command_mark();
  command_mark(const command_mark&) = delete;
  command_mark& operator=(const command_mark&) = delete;

 private:
  line_map* map_;
  const printer& out_;
  size_t index_ = 0;
  bool recorded_ = false;
};

/// A linker command at `pos` whose expansion is written to a buffer of its own
/// and then appended to `out`: the lines it inserts map to the command, those
/// of expanded texts to their own sources, and the lines after it go on from
/// the command's line.
class expansion_mark {
 public:
  expansion_mark(line_map* map, const printer& out, uint32_t pos);
  /// The expansion has been written to `out` from its size `at` on.
  void placed(size_t at);
  ~expansion_mark();
  expansion_mark(const expansion_mark&) = delete;
  expansion_mark& operator=(const expansion_mark&) = delete;

 private:
  line_map* map_;
  const printer& out_;
  uint32_t pos_;
  bool open_ = false;
};

/// The "FILE:LINE" that line `line` of the map file `path` holds; raises
/// std::runtime_error when the file cannot be read or has no such line.
std::string where_in_map(const std::string& path, uint64_t line);
