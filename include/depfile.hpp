#pragma once
// Dependency files in the syntax that make and ninja read.
#include <string>
#include <vector>

/// A path escaped for a make rule: space, tab and '#' behind a backslash, '$' as
/// "$$". Raises std::runtime_error for a path with a newline, which no rule can name.
std::string make_escape(const std::string& path);
/// The files a link read (`main`, if any, then `read`), named from the directory
/// the link started in; `dir` is the folder the link moved into, if any.
std::vector<std::string> dependencies(const std::string& main, const std::string& dir,
                                      const std::vector<std::string>& read);
/// The rule "TARGET: DEP..." and an empty rule "DEP:" for each dependency, so that
/// a dependency deleted later does not stop make.
std::string depfile_text(const std::string& target, const std::vector<std::string>& deps);
