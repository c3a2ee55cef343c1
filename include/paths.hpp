#pragma once
// File names as the path utilities and the shell give them: worked out in this
// process where the result is provably the program's, by running it otherwise.
#include <optional>
#include <string>
#include <vector>

/// What `dirname path` prints, newline included.
std::string dirname_output(const std::string& path);
/// What `basename path` prints, newline included.
std::string basename_output(const std::string& path);
/// What `readlink -f path` prints: the canonical path and a newline, or nothing
/// where the program fails.
std::string readlink_output(const std::string& path);
/// `readlink_output` worked out in this process; nothing where only the program can tell.
std::optional<std::string> readlink_here(const std::string& path);
/// Whether the shell keeps `word` as written, in a word list and after an unquoted `echo $I`.
bool plain_word(const std::string& word);
/// The lines that `for I in words... ; do echo $I ; done` prints, without their newlines.
std::vector<std::string> listed_files(const std::vector<std::string>& words);
