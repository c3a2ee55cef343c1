#pragma once
// The work that one link may do, so that linker commands whose texts start
// more of them (a %resolve -p whose output resolves two more) end soon.
#include <cstddef>
#include <string>

/// The children one link may start: far more than real links start.
constexpr size_t max_link_children = 2048;
/// The bytes that the linker commands of one link may insert in all.
constexpr size_t max_link_bytes = size_t{256} << 20;

/// The bytes inserted so far in this link.
class link_budget {
 public:
  /// How many bytes one more text may hold.
  size_t bytes_left() const { return max_link_bytes - inserted_; }
  /// Counts a text of `size` bytes that `command` inserts for `what` (a file,
  /// a command line); raises when the link would pass its bound.
  void insert(size_t size, const char* command, const std::string& what);
  /// Raises as `insert` does for a text cut at the bound.
  [[noreturn]] void overflow(const char* command, const std::string& what) const;

 private:
  size_t inserted_ = 0;
};
