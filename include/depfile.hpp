#pragma once
// Dependency files in the syntax that make and ninja read.
#include <string>
#include <vector>

/// A path escaped as make needs and as ninja reads make rules: space, '#' and
/// ':' behind a backslash, '$' as "$$". Raises std::runtime_error naming the
/// path when make and ninja cannot both read it back (';', '|', '%', '=',
/// quotes, glob characters, white space other than spaces, a trailing ':' or
/// backslash, a backslash before '#', ':' or '$').
std::string make_escape(const std::string& path);
/// The files a link read (`main`, if any, then `read`), each once; all are
/// named from the directory the link started in.
std::vector<std::string> dependencies(const std::string& main,
                                      const std::vector<std::string>& read);
/// The rule "TARGET...: DEP..." and an empty rule "DEP:" for each dependency, so
/// that a dependency deleted later does not stop make.
std::string depfile_text(const std::vector<std::string>& targets,
                         const std::vector<std::string>& deps);
