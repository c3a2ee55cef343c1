// Make rules naming the output and the files a link read.
#include "depfile.hpp"

#include <algorithm>
#include <stdexcept>

// A newline would end the rule, and make has no escape for one, so such a path is refused before
// anything is built.
std::string make_escape(const std::string& path) {
  if (path.find('\n') != std::string::npos)
    throw std::runtime_error("Cannot name '" + path + "' in a dependency file");
  std::string out;
  size_t backslashes = 0;  // directly before the current character
  for (char c : path) {
    // For a path with one backslash before a space, the count is 1 and two more are added, giving
    // three and the space: make reads a literal backslash, then a literal space.
    if (c == ' ' || c == '\t' || c == '#') {
      // Backslashes before an escaped character are doubled, so they stay literal.
      out.append(backslashes + 1, '\\');
    } else if (c == '$') {
      out += '$';
    }
    out += c;
    backslashes = c == '\\' ? backslashes + 1 : 0;
  }
  return out;
}

std::vector<std::string> dependencies(const std::string& main, const std::string& dir,
                                      const std::vector<std::string>& read) {
  std::vector<std::string> paths = read;
  if (!main.empty()) paths.insert(paths.begin(), main);
  std::vector<std::string> deps;
  for (const std::string& path : paths) {
    // Relative paths get the folder in front: "a.sh" with dir "sub" becomes "sub/a.sh", while
    // "/x/a.sh" stays.
    bool as_is = path.empty() || path[0] == '/' || dir.empty() || dir == ".";
    std::string dep = as_is ? path : dir + "/" + path;
    if (std::find(deps.begin(), deps.end(), dep) == deps.end()) deps.push_back(dep);
  }
  return deps;
}

std::string depfile_text(const std::string& target, const std::vector<std::string>& deps) {
  std::string out = make_escape(target) + ":";
  for (const std::string& dep : deps) out += " " + make_escape(dep);
  out += "\n";
  // A rule without a recipe for each file keeps make from failing when that file is later deleted.
  for (const std::string& dep : deps) out += make_escape(dep) + ":\n";
  return out;
}
