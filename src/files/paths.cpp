// Directory and base names, canonical paths and the file list of %include,
// computed here by the rules of dirname, basename, readlink -f and the shell.
#include "paths.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <stdexcept>

#include "glob.hpp"
#include "path_memo.hpp"
#include "util.hpp"
#include "vesk/error.hpp"
#include "vesk/process.hpp"

namespace {

// Index of the last component of `path`: after its last run of slashes that is
// not at the end; `path.size()` when the path is empty or all slashes.
size_t last_component(const std::string& path) {
  size_t i = path.find_first_not_of('/');
  if (i == std::string::npos) return path.size();
  size_t base = i;
  for (bool after_slash = false; i < path.size(); i++) {
    if (path[i] == '/')
      after_slash = true;
    else if (after_slash)
      base = i, after_slash = false;
  }
  return base;
}

// Links followed here before readlink is run to look for loops in its own way;
// past this many only readlink can tell a loop from a long chain.
constexpr int link_limit = 20;

// Whether the rest of a name after a component, from `i`, makes readlink
// check that the component is a directory: a trailing slash, a trailing "/."
// or a "/.." anywhere.
bool needs_directory(const std::string& name, size_t i) {
  while (i < name.size() && name[i] == '/') {
    while (i < name.size() && name[i] == '/') i++;
    if (i == name.size()) return true;
    if (name[i++] != '.') return false;
    if (i == name.size()) return true;
    if (name[i] == '.' && (i + 1 == name.size() || name[i + 1] == '/')) return true;
  }
  return false;
}

bool only_slashes(const std::string& name, size_t i) {
  return name.find_first_not_of('/', i) == std::string::npos;
}

// Drops the last component of a canonical path, leaving its slash; the root stays.
void drop_component(std::string& out) {
  if (out.size() <= 1) return;
  out.pop_back();
  while (!out.empty() && out.back() != '/') out.pop_back();
}

}  // namespace

std::string dir_name(const std::string& path) {
  size_t length = last_component(path);
  size_t root = !path.empty() && path[0] == '/' ? 1 : 0;
  while (length > root && path[length - 1] == '/') length--;
  return length == 0 ? "." : path.substr(0, length);
}

std::string base_name(const std::string& path) {
  size_t base = last_component(path);
  if (base == path.size()) return path.empty() ? "" : "/";
  return path.substr(base, path.find('/', base) - base);
}

namespace {

// `canonical_here`; where it gives nothing, `err` gets the reason when one is
// known (the working directory has no name, a component cannot be read), else 0.
std::optional<std::string> resolve(const std::string& path, int& err, path_memo* memo) {
  err = 0;
  if (path.empty()) return std::string();
  std::string out = "/";
  if (path[0] != '/') {
    err = working_directory(memo, out);
    if (err != 0) return std::nullopt;
  }
  std::string name = path;  // what is left to resolve, from `start`
  std::string target;
  int links = 0;
  // Whether the folders above `out` are known to be searchable from the root,
  // as lstat on a relative path need not find.
  bool reached = path[0] == '/';
  for (size_t start = 0, end; start < name.size(); start = end) {
    start = name.find_first_not_of('/', start);
    if (start == std::string::npos) break;
    end = std::min(name.find('/', start), name.size());
    size_t length = end - start;
    if (length == 1 && name[start] == '.') continue;
    if (length == 2 && name[start] == '.' && name[start + 1] == '.') {
      drop_component(out);
      continue;
    }
    if (out.back() != '/') out += '/';
    out.append(name, start, length);
    // The last component is the entry that `path` names, which lstat may have
    // found to be no link (a link there would have been followed to its
    // target). Then readlink would only say so, where it can reach `out` at all.
    if (end == name.size() && reached && out.size() < PATH_MAX && known_no_link(memo, path)) {
      err = EINVAL;
    } else {
      err = link_target(memo, out, target);
      if (err == 0 || err == EINVAL) reached = true;
    }
    if (err == 0) {
      if (++links > link_limit) return std::nullopt;
      name = target + name.substr(end);
      end = 0;
      if (target[0] == '/')
        out = "/";
      else
        drop_component(out);
      continue;
    }
    if (needs_directory(name, end))
      err = directory_error(memo, out);
    else if (err == EINVAL)  // not a link
      err = 0;
    if (err == 0 || (err == ENOENT && only_slashes(name, end))) continue;
    if (err == ENOENT || err == ENOTDIR) {
      err = 0;
      return std::string();
    }
    return std::nullopt;
  }
  err = 0;
  if (out.size() > 1 && out.back() == '/') out.pop_back();
  return out;
}

}  // namespace

std::optional<std::string> canonical_here(const std::string& path, path_memo* memo) {
  int err;
  return resolve(path, err, memo);
}

std::string canonical_path(const std::string& path, path_memo* memo) {
  return canonical_path_as(path, path, memo);
}

std::string canonical_path_as(const std::string& path, const std::string& shown, path_memo* memo) {
  int err;
  if (std::optional<std::string> here = resolve(path, err, memo)) return *here;
  std::string out = vesk::exec("readlink", "-f", "--", path).output;
  if (out.empty() || out.back() != '\n') {
    // readlink says nothing of why; the file itself may tell.
    struct stat st;
    if (err == 0 && ::stat(path.c_str(), &st) != 0) err = errno;
    std::string what = "Cannot find the canonical path of";
    if (err != 0) throw vesk::system_failure(what, shown, err);
    throw std::runtime_error(what + " '" + shown + "'");
  }
  out.pop_back();
  return out;
}

namespace {

bool plain_char(char c) {
  bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  return alnum || (c != '\0' && std::strchr("._/+,:@%=-", c) != nullptr);
}

// Whether the shell lists `word` as this process does: kept as written when
// plain, else matched as a pattern of `*` and `?`.
bool listed_here(const std::string& word) {
  return !word.empty() && std::all_of(word.begin(), word.end(),
                                      [](char c) { return plain_char(c) || c == '*' || c == '?'; });
}

}  // namespace

bool plain_word(const std::string& word) {
  return !word.empty() && std::all_of(word.begin(), word.end(), plain_char);
}

std::string join_path(const std::string& folder, const std::string& name) {
  if (folder.empty() || folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

namespace {

// `text` as one single-quoted shell word.
std::string shell_quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

}  // namespace

std::vector<std::string> listed_files(
    const std::vector<std::string>& words, const std::string& folder,
    const std::vector<std::pair<std::string, std::string>>& defines) {
  if (std::all_of(words.begin(), words.end(), listed_here)) {
    const std::string lead = folder.empty() ? "" : join_path(folder, "");
    std::vector<std::string> names;
    for (const std::string& word : words) {
      if (plain_word(word)) {
        names.push_back(lead + word);
      } else {
        std::vector<std::string> matched = pattern_matches(lead, word);
        names.insert(names.end(), matched.begin(), matched.end());
      }
    }
    return names;
  }
  std::string lead;
  if (!folder.empty()) lead = shell_quoted(folder) + (folder.back() == '/' ? "" : "/");
  // Each name ends in a NUL, the one byte no name holds; printf with the name
  // as its argument prints it unchanged, where echo would read escapes and
  // options in it and the unquoted $I would split and glob it again.
  std::string loop;
  // The names are checked to be names; the values are quoted.
  for (const auto& [name, value] : defines) loop += name + "=" + shell_quoted(value) + "; ";
  loop += "for I in ";
  for (const std::string& word : words) loop += lead + word + " ";
  loop += "; do printf '%s\\0' \"$I\" ; done";
  // The loop fails only when the shell cannot read or expand the words (a
  // syntax error, an unset "${x?}"); a list made of what it printed before
  // would be a wrong one.
  vesk::run_result run = vesk::shp(loop);
  if (run.status != 0)
    throw std::runtime_error("%include: the shell loop `" + loop + "` returned " +
                             std::to_string(run.status));
  return split(run.output, '\0');
}
