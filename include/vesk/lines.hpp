#pragma once
// Where the lines of a text start, found once for the messages located in it.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace vesk {

/// The start of each line of a text, so that the line of an index is found
/// without counting the lines before it again. For texts under 4 GiB.
class line_index {
 public:
  explicit line_index(std::string_view text);

  /// A line: its 1-based number and the index at which it starts.
  struct line {
    size_t number;
    size_t start;
  };
  /// The line that holds the index `at`; a newline belongs to the line it
  /// ends, and past a final newline is the empty line after it.
  line line_of(size_t at) const;

 private:
  std::vector<uint32_t> starts_;
};

}  // namespace vesk
