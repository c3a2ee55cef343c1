#pragma once
// The files that one link has included and read.
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class include_registry {
 public:
  /// Records the file with the canonical path `key`; false when it was recorded
  /// already. An empty key, of a file that has none, is never recorded and never matches.
  bool add_include(const std::string& key);
  /// The same, noting `site` ("FILE:LINE" of the command) as where it was included.
  bool add_include(const std::string& key, const std::string& site);
  /// Where the file with the canonical path `key` was included; empty when
  /// that was not noted.
  std::string included_at(const std::string& key) const;
  /// Records `name`, a file that a linker command read, once.
  void add_read(const std::string& name);
  /// The canonical paths of the files included so far, in order.
  const std::vector<std::string>& included() const { return included_; }
  /// The files that the linker commands read, each once, named from the starting directory.
  const std::vector<std::string>& files_read() const { return files_read_; }

 private:
  std::vector<std::string> included_, files_read_;
  std::unordered_set<std::string> included_index_, files_read_index_;
  std::unordered_map<std::string, std::string> sites_;
};
