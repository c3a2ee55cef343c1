#pragma once
// What one link has learnt of the file system while it works out canonical
// paths, so that it asks the system once: the working directory, and what each
// path gave when read as a symbolic link or searched as a directory.
#include <cstddef>
#include <string>
#include <unordered_map>

/// The answers of one link. While one lives, the path functions ask it; the
/// working directory must not change meanwhile. A child process may change
/// anything, so the answers are dropped once a child has been started since.
class path_memo {
 public:
  path_memo();
  ~path_memo();
  path_memo(const path_memo&) = delete;
  path_memo& operator=(const path_memo&) = delete;

  /// The memo in use, or null.
  static path_memo* current();

  /// The working directory into `dir`; else errno.
  int working_directory(std::string& dir);
  /// The target of the symbolic link `path` into `target`; else errno.
  int link_target(const std::string& path, std::string& target);
  /// 0 when `path` is a directory that can be searched, else errno.
  int directory_error(const std::string& path);

 private:
  struct link_answer {
    int err;
    std::string target;
  };
  // Drops every answer when a child has been started since they were had.
  void refresh();

  path_memo* outer_;
  size_t children_;
  bool have_cwd_ = false;
  int cwd_error_ = 0;
  std::string cwd_;
  std::unordered_map<std::string, link_answer> links_;
  std::unordered_map<std::string, int> directories_;
};

/// The working directory into `dir`; else errno. Asks the memo in use, if any.
int working_directory(std::string& dir);
/// The target of the symbolic link `path` into `target`; else errno. Asks the
/// memo in use, if any.
int link_target(const std::string& path, std::string& target);
/// 0 when `path` is a directory that can be searched, else errno. Asks the memo
/// in use, if any.
int directory_error(const std::string& path);
