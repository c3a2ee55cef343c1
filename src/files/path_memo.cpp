// The file system answers that one link reuses, and the system calls behind them.
#include "path_memo.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "vesk/process.hpp"

namespace {

// Answers questions about paths through the innermost live path_memo, or straight from the system
// when there is none. A memo keeps failures as well as answers, except for file status, where only
// successes are stored. Each query first drops all of it if a child process was started since,
// because a child may have changed the file system.
path_memo* in_use = nullptr;

int ask_working_directory(std::string& dir) {
  char* cwd = ::getcwd(nullptr, 0);
  if (cwd == nullptr) return errno;
  dir = cwd;
  std::free(cwd);
  return 0;
}

int ask_link_target(const std::string& path, std::string& target) {
  target.resize(256);
  for (;;) {
    ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
    if (n < 0) return errno;
    // readlink does not report a cut target, so one that fills the buffer counts as cut: 256 bytes
    // returned into 256 means another try with 512.
    if (static_cast<size_t>(n) < target.size()) {
      target.resize(static_cast<size_t>(n));
      return 0;
    }
    target.resize(target.size() * 2);
  }
}

// The added slash makes stat follow a link and insist on a directory: a regular file gives
// ENOTDIR.
int ask_directory_error(const std::string& path) {
  struct stat st;
  return ::stat((path + "/").c_str(), &st) == 0 ? 0 : errno;
}

// stat(2) of `path`, asked of lstat first: `link` tells whether that found a link.
int ask_file_status(const std::string& path, struct stat& st, bool& link) {
  if (::lstat(path.c_str(), &st) != 0) return errno;
  link = S_ISLNK(st.st_mode);
  if (link && ::stat(path.c_str(), &st) != 0) return errno;
  return 0;
}

}  // namespace

// Memos form a stack through `outer_`, so they must be destroyed in the reverse order of their
// creation.
path_memo::path_memo() : outer_(in_use), children_(vesk::children_started()) { in_use = this; }

path_memo::~path_memo() { in_use = outer_; }

void path_memo::refresh() {
  if (children_ == vesk::children_started()) return;
  children_ = vesk::children_started();
  have_cwd_ = false;
  links_.clear();
  directories_.clear();
  files_.clear();
}

int path_memo::working_directory(std::string& dir) {
  refresh();
  if (!have_cwd_) {
    cwd_error_ = ask_working_directory(cwd_);
    have_cwd_ = true;
  }
  // On failure `dir` keeps its old value.
  if (cwd_error_ == 0) dir = cwd_;
  return cwd_error_;
}

int path_memo::link_target(const std::string& path, std::string& target) {
  refresh();
  auto [it, added] = links_.try_emplace(path);
  // Errors are kept too, such as EINVAL for a path that is no link; `target` means something only
  // when 0 is returned.
  if (added) it->second.err = ask_link_target(path, it->second.target);
  target = it->second.target;
  return it->second.err;
}

int path_memo::directory_error(const std::string& path) {
  refresh();
  auto [it, added] = directories_.try_emplace(path);
  if (added) it->second = ask_directory_error(path);
  return it->second;
}

int path_memo::file_status(const std::string& path, struct stat& st) {
  refresh();
  auto found = files_.find(path);
  if (found == files_.end()) {
    bool link;
    // Nothing is stored on failure, so a file created later is found.
    if (int err = ask_file_status(path, st, link)) return err;
    found = files_.emplace(path, file_answer{st, link}).first;
  }
  st = found->second.st;
  return 0;
}

// Makes no system call: false can also mean that `path` has not been asked about yet.
bool path_memo::no_link(const std::string& path) {
  refresh();
  auto found = files_.find(path);
  return found != files_.end() && !found->second.link;
}

int working_directory(std::string& dir) {
  return in_use != nullptr ? in_use->working_directory(dir) : ask_working_directory(dir);
}

int link_target(const std::string& path, std::string& target) {
  return in_use != nullptr ? in_use->link_target(path, target) : ask_link_target(path, target);
}

int directory_error(const std::string& path) {
  return in_use != nullptr ? in_use->directory_error(path) : ask_directory_error(path);
}

int stat_entry(const std::string& path, struct stat& st) {
  bool link;
  return in_use != nullptr ? in_use->file_status(path, st) : ask_file_status(path, st, link);
}

bool known_no_link(const std::string& path) { return in_use != nullptr && in_use->no_link(path); }
