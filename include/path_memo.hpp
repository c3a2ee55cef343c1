#pragma once
// What one link has learnt of the file system while it works out canonical
// paths and looks for files, so that it asks the system once: the working
// directory, what each path gave when read as a symbolic link or searched as a
// directory, and what stat gave for each file found.
#include <sys/stat.h>

#include <cstddef>
#include <string>
#include <unordered_map>

/// The answers of one link, which the path functions ask when they are given
/// it; the working directory must not change meanwhile. A child process may
/// change anything, so the answers are dropped once a child has been started since.
class path_memo {
 public:
  path_memo();
  path_memo(const path_memo&) = delete;
  path_memo& operator=(const path_memo&) = delete;

  /// The working directory into `dir`; else errno.
  int working_directory(std::string& dir);
  /// The target of the symbolic link `path` into `target`; else errno.
  int link_target(const std::string& path, std::string& target);
  /// 0 when `path` is a directory that can be searched, else errno.
  int directory_error(const std::string& path);
  /// `stat_entry` of `path`, from the first time it found the file.
  int file_status(const std::string& path, struct stat& st);
  /// Whether `file_status` found the last entry of `path` to be no symbolic link.
  bool no_link(const std::string& path);

 private:
  struct link_answer {
    int err;
    std::string target;
  };
  struct file_answer {
    struct stat st;
    bool link;
  };
  // Drops every answer when a child has been started since they were had.
  void refresh();

  size_t children_;
  bool have_cwd_ = false;
  int cwd_error_ = 0;
  std::string cwd_;
  std::unordered_map<std::string, link_answer> links_;
  std::unordered_map<std::string, int> directories_;
  std::unordered_map<std::string, file_answer> files_;
};

// The questions of the memo, asked of the system where `memo` is null.

/// The working directory into `dir`; else errno.
int working_directory(path_memo* memo, std::string& dir);
/// The target of the symbolic link `path` into `target`; else errno.
int link_target(path_memo* memo, const std::string& path, std::string& target);
/// 0 when `path` is a directory that can be searched, else errno.
int directory_error(path_memo* memo, const std::string& path);
/// What stat(2) gives for `path` into `st`: 0, else errno; the memo keeps what
/// it found and whether lstat found a symbolic link.
int stat_entry(path_memo* memo, const std::string& path, struct stat& st);
/// Whether the memo knows the last entry of `path`, as it is written, to be no
/// symbolic link.
bool known_no_link(path_memo* memo, const std::string& path);
