// The files that one link has included and read, each recorded once.
#include "registry.hpp"

namespace {

// Appends `item` to `list` unless `index`, which holds the same items, holds
// it already; true when it did.
bool append_once(std::vector<std::string>& list, std::unordered_set<std::string>& index,
                 const std::string& item) {
  if (!index.insert(item).second) return false;
  list.push_back(item);
  return true;
}

}  // namespace

bool include_registry::add_include(const std::string& key) {
  return key.empty() || append_once(included_, included_index_, key);
}

bool include_registry::add_include(const std::string& key, const std::string& site) {
  if (!add_include(key)) return false;
  if (!key.empty()) sites_.emplace(key, site);
  return true;
}

std::string include_registry::included_at(const std::string& key) const {
  auto found = sites_.find(key);
  return found == sites_.end() ? "" : found->second;
}

void include_registry::add_read(const std::string& name) {
  append_once(files_read_, files_read_index_, name);
}
