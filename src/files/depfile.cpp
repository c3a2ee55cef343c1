// Make rules naming the output and the files a link read.
#include "depfile.hpp"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace {

// Characters that make and ninja both read as part of a name, unescaped.
bool plain(unsigned char c) {
  // Bytes from 0x80 up pass, so UTF-8 names work. Space, '#', '$', ':' and the backslash are
  // missing because make_escape deals with them before it asks here.
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c >= 0x80 ||
         std::strchr("+,/_.~(){}@[]!-", c) != nullptr;
}

std::string shown(unsigned char c) {
  if (c == '\n') return "a newline";
  if (c == '\t') return "a tab";
  if (c < 0x20 || c == 0x7f) return "a control character";
  return std::string("'") + static_cast<char>(c) + "'";
}

[[noreturn]] void refuse(const std::string& path, const std::string& what) {
  throw std::runtime_error("Cannot name '" + path + "' in a dependency file: make and ninja " +
                           "cannot both read " + what + " there");
}

}  // namespace

std::string make_escape(const std::string& path) {
  std::string out;
  size_t backslashes = 0;  // directly before the current character
  for (size_t i = 0; i < path.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(path[i]);
    const bool last = i + 1 == path.size();
    // Checked before the escapes below, which would otherwise put another backslash or a '$' after
    // the existing backslash.
    if (backslashes > 0 && (c == '#' || c == ':' || c == '$'))
      refuse(path, "a backslash before " + shown(c));
    if (c == ' ') {
      // Backslashes before an escaped space are doubled, so they stay literal.
      out.append(backslashes + 1, '\\');
    } else if (c == '#' || (c == ':' && !last)) {
      // A colon inside a name is escaped, so "a:b" becomes "a\:b"; one at the end falls through to
      // the refusal below.
      out += '\\';
    } else if (c == '$') {
      out += '$';
    } else if (c == '\\') {
      // A final backslash would stand directly before the space, colon or newline that
      // depfile_text writes next.
      if (last) refuse(path, "a backslash at the end");
    } else if (!plain(c)) {
      refuse(path, c == ':' ? "':' at the end" : shown(c));
    }
    out += static_cast<char>(c);
    backslashes = c == '\\' ? backslashes + 1 : 0;
  }
  return out;
}

// The main script comes first when it has a name, then the files in the order read; a repeated
// path keeps its first place.
std::vector<std::string> dependencies(const std::string& main,
                                      const std::vector<std::string>& read) {
  std::vector<std::string> paths = read;
  if (!main.empty()) paths.insert(paths.begin(), main);
  std::vector<std::string> deps;
  for (const std::string& path : paths)
    if (std::find(deps.begin(), deps.end(), path) == deps.end()) deps.push_back(path);
  return deps;
}

std::string depfile_text(const std::vector<std::string>& targets,
                         const std::vector<std::string>& deps) {
  std::string out;
  // Targets "a" and "b" with the dependency "c" give "a b: c", followed by the line "c:".
  for (const std::string& target : targets) out += (out.empty() ? "" : " ") + make_escape(target);
  out += ":";
  for (const std::string& dep : deps) out += " " + make_escape(dep);
  out += "\n";
  // These empty rules let make go on when a listed file no longer exists.
  for (const std::string& dep : deps) out += make_escape(dep) + ":\n";
  return out;
}
