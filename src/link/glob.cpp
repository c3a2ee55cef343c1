// Pattern words of `*` and `?` listed from the directories as /bin/sh lists them.
#include "glob.hpp"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <string_view>

namespace {

bool pattern_char(char c) { return c == '*' || c == '?'; }

// Whether all of `name` matches `pattern`, one byte to each `?`.
bool matches(std::string_view pattern, std::string_view name) {
  size_t p = 0, n = 0;
  // The `*` last met and the byte of the name after what it took so far.
  size_t star = std::string_view::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = n;
    } else if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
      p++, n++;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') p++;
  return p == pattern.size();
}

// Adds to `found` the names that `dir` (as written, empty or ending in a
// slash) followed by `rest` lists.
void expand(std::string dir, std::string_view rest, std::vector<std::string>& found) {
  // The component holding the first pattern character: [start, end).
  size_t start = 0, end = 0;
  bool pattern = false;
  for (; end < rest.size(); end++) {
    if (pattern_char(rest[end]))
      pattern = true;
    else if (rest[end] == '/') {
      if (pattern) break;
      start = end + 1;
    }
  }
  if (!pattern) {
    dir.append(rest);
    struct stat st;
    if (::lstat(dir.c_str(), &st) == 0) found.push_back(std::move(dir));
    return;
  }
  dir.append(rest, 0, start);
  DIR* listing = ::opendir(dir.empty() ? "." : dir.c_str());
  if (listing == nullptr) return;
  const std::string_view component = rest.substr(start, end - start);
  const bool last = end == rest.size();
  const std::string_view after = last ? std::string_view() : rest.substr(end + 1);
  const bool dot = component[0] == '.';
  while (const dirent* entry = ::readdir(listing)) {
    std::string_view name = entry->d_name;
    if ((name[0] == '.' && !dot) || !matches(component, name)) continue;
    if (last)
      found.push_back(dir + std::string(name));
    else
      expand(dir + std::string(name) + "/", after, found);
  }
  ::closedir(listing);
}

}  // namespace

std::vector<std::string> pattern_matches(const std::string& lead, const std::string& word) {
  std::vector<std::string> found;
  expand(lead, word, found);
  if (found.empty()) return {lead + word};
  std::sort(found.begin(), found.end());
  return found;
}
