#pragma once
// Directory and base names, canonical paths and the file list of %include, as
// dirname, basename, readlink -f and the shell give them: worked out in this
// process where the result is provably the one that utility or the shell would
// print, by running it otherwise.
#include <optional>
#include <string>
#include <utility>
#include <vector>

class path_memo;

/// The directory that `dirname path` prints, without the newline.
std::string dir_name(const std::string& path);
/// The name that `basename path` prints, without the newline.
std::string base_name(const std::string& path);
/// The canonical path that `readlink -f path` prints, without the newline; empty
/// when a directory on the way is missing, so that the path names no file.
/// Raises naming the path when it has no canonical form that can be had (a
/// working directory too deep to name, a loop of links). Asks `memo`, if any,
/// what the file system holds.
std::string canonical_path(const std::string& path, path_memo* memo = nullptr);
/// `canonical_path`, whose errors name the path `shown`.
std::string canonical_path_as(const std::string& path, const std::string& shown, path_memo* memo);
/// `canonical_path` worked out in this process; nothing where only readlink can tell.
std::optional<std::string> canonical_here(const std::string& path, path_memo* memo = nullptr);
/// Whether the shell keeps `word` as written in a word list.
bool plain_word(const std::string& word);
/// `name` inside `folder`: joined by one slash, unless the folder ends in one.
std::string join_path(const std::string& folder, const std::string& name);
/// The names that the shell lists for `for I in words...`, byte for byte; with
/// a `folder`, each word is taken inside it, as if it were written after
/// "FOLDER/"; the shell's variables of `defines` are set to their values first.
std::vector<std::string> listed_files(
    const std::vector<std::string>& words, const std::string& folder = "",
    const std::vector<std::pair<std::string, std::string>>& defines = {});
