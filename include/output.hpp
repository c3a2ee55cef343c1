#pragma once
// Writing the linked script: to standard output, or in place of a file atomically.
#include <sys/types.h>

#include <string>

/// `path` made absolute against the working directory; empty stays empty.
std::string absolute(const std::string& path);
/// The permission bits of a new output file: 0666 less the umask, plus the
/// executable bits of `main` when `text` starts with "#!".
mode_t output_mode(const std::string& text, const std::string& main);
/// Writes `text` whole to standard output.
void write_stdout(const std::string& text);
/// Replaces the file `path` by one that holds `text` with the permission bits
/// `mode`: a temporary file beside it is written and renamed over it. On failure
/// `path` is left as it was and the temporary file is removed.
void replace_file(const std::string& path, const std::string& text, mode_t mode);
