#pragma once
// Where %include finds a file, and how files are named to the user: from the
// directory that shlink was started in, whatever folder the link moved into.
#include <map>
#include <string>
#include <utility>
#include <vector>

class path_memo;

/// The folders of one run: the one the driver moved into and the -I search path.
class file_places {
 public:
  /// The driver moved into `dir`, named from the starting directory.
  void enter(const std::string& dir);
  /// Appends an -I folder, named from the starting directory; called before `enter`.
  void add_search_folder(const std::string& dir);
  /// `path`, as the link opens it, named from the starting directory.
  std::string shown(const std::string& path) const;
  /// The files that one %include word names. They are listed from the working
  /// directory; when none of them exists and the word has no `$` or backquote,
  /// the folder of `holder` (the file holding the command) and then each -I
  /// folder are tried in turn, and the first with a match gives the list.
  /// Asks `memo`, if any, what the file system holds.
  std::vector<std::string> find(const std::string& word, const std::string& holder,
                                path_memo* memo);
  /// Sets the variable `name` to `value` in the shell that lists the files of
  /// a word with expansions; a relative value is taken from the starting
  /// directory. Called before `enter`.
  void define(const std::string& name, const std::string& value);
  /// The -I folders, as the link reaches them.
  std::vector<std::string> search_folders() const;
  /// `canonical_path` of `path`, whose errors name it as `shown` does.
  std::string canonical(const std::string& path, path_memo* memo) const;

 private:
  struct folder {
    std::string open;   ///< as the link reaches it
    std::string shown;  ///< from the starting directory
  };
  std::string entered_ = ".";
  std::vector<folder> search_;
  std::vector<std::pair<std::string, std::string>> defines_;
  std::map<std::string, std::string> found_;  ///< found in a folder: open path -> shown name
};

/// Moves into the directory of `path`, which `places` record, and returns its base name.
std::string enter_directory(file_places& places, const std::string& path);
