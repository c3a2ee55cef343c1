// The %include search path and the names that messages and the dependency
// file give to files.
#include "lookup.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "output.hpp"
#include "path_memo.hpp"
#include "paths.hpp"
#include "vesk/error.hpp"

namespace {

// Whether `path` names a file that can be included: one that exists and is no folder.
bool existing_file(path_memo* memo, const std::string& path) {
  struct stat st;
  return stat_entry(memo, path, st) == 0 && !S_ISDIR(st.st_mode);
}

// `dir` without the slashes that end it; the root stays.
std::string without_final_slashes(std::string dir) {
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir;
}

// `name` inside `folder`, where "." adds nothing, nor does a "./" that starts
// `name` after a folder.
std::string inside(const std::string& folder, const std::string& name) {
  if (folder == ".") return name;
  size_t start = 0;
  while (name.compare(start, 2, "./") == 0 &&
         name.find_first_not_of('/', start + 1) != std::string::npos)
    start = name.find_first_not_of('/', start + 1);
  return join_path(folder, name.substr(start));
}

}  // namespace

void file_places::enter(const std::string& dir) { entered_ = dir; }

void file_places::add_search_folder(const std::string& dir) {
  std::string shown = without_final_slashes(dir);
  search_.push_back({absolute(shown), shown});
}

std::string file_places::shown(const std::string& path) const {
  auto found = found_.find(path);
  if (found != found_.end()) return found->second;
  if (path.empty() || path[0] == '/') return path;
  return inside(entered_, path);
}

std::vector<std::string> file_places::find(const std::string& word, const std::string& holder,
                                           path_memo* memo) {
  auto exists = [memo](const std::string& path) { return existing_file(memo, path); };
  std::vector<std::string> here = listed_files({word}, "", defines_);
  // An absolute word, or one the shell starts at a home folder, names the
  // same file from every folder.
  if (std::any_of(here.begin(), here.end(), exists) || word.empty() ||
      word.find_first_of("$`") != std::string::npos || word[0] == '/' || word[0] == '~')
    return here;
  std::vector<folder> folders;
  // Standard input lies in no folder.
  if (holder != "/dev/stdin" && dir_name(holder) != ".")
    folders.push_back({dir_name(holder), dir_name(shown(holder))});
  folders.insert(folders.end(), search_.begin(), search_.end());
  for (const folder& f : folders) {
    struct stat st;
    if (::stat(f.open.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) continue;
    std::vector<std::string> names = listed_files({word}, f.open, defines_);
    if (!std::any_of(names.begin(), names.end(), exists)) continue;
    const std::string lead = join_path(f.open, "");
    for (const std::string& name : names)
      if (name.rfind(lead, 0) == 0) found_[name] = inside(f.shown, name.substr(lead.size()));
    return names;
  }
  return here;
}

void file_places::define(const std::string& name, const std::string& value) {
  defines_.emplace_back(name, absolute(value));
}

std::vector<std::string> file_places::search_folders() const {
  std::vector<std::string> open;
  for (const folder& f : search_) open.push_back(f.open);
  return open;
}

std::string file_places::canonical(const std::string& path, path_memo* memo) const {
  return canonical_path_as(path, shown(path), memo);
}

std::string enter_directory(file_places& places, const std::string& path) {
  std::string dir = dir_name(path);
  std::string base = base_name(path);
  if (::chdir(dir.c_str()) != 0)
    throw vesk::system_failure("Cannot change directory to", dir, errno);
  places.enter(dir);
  return base;
}
