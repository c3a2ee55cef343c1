// Links each script twice, the way the program does (read, written and freed
// one top-level list at a time) and as one whole tree (parse, then generate),
// and fails where the two differ in a byte of the output or of the error; then
// the same for a main script that only includes it, and so links it as an
// included file (and a sourced one with --inline-source).
//
//   same_link [--bash] [--minimize] [--inline-source] [--keep-header] [--line-map] FILE...
//
// Each link is a session of its own, run from the main script's directory;
// with --line-map it records a line map, which is compared after the text.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "linemap.hpp"
#include "link.hpp"
#include "locate.hpp"
#include "lookup.hpp"
#include "parse.hpp"
#include "path_memo.hpp"
#include "session.hpp"
#include "vesk/error.hpp"

namespace {

[[noreturn]] void give_up(const char* what) {
  std::perror(what);
  std::exit(2);
}

// What `link` prints and gives: its warnings, then its text or "error: " and
// the message. The working directory is the same after it as before.
std::string captured(const std::function<std::string()>& link) {
  int here = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  std::FILE* warnings = std::tmpfile();
  int saved_stderr = ::dup(STDERR_FILENO);
  if (here < 0 || warnings == nullptr || saved_stderr < 0) give_up("same_link: capture");
  ::dup2(::fileno(warnings), STDERR_FILENO);
  std::string out;
  try {
    out = link();
  } catch (const vesk::format_error& e) {
    out = "error: " + e.origin + " at byte " + std::to_string(e.where) + ": " + e.msg + " (" +
          e.note + ")";
  } catch (const std::exception& e) {
    out = std::string("error: ") + e.what();
  }
  ::dup2(saved_stderr, STDERR_FILENO);
  ::close(saved_stderr);
  if (::fchdir(here) != 0) give_up("same_link: fchdir");
  ::close(here);
  // Warnings are compared too: they come first, then the text.
  std::string got;
  std::rewind(warnings);
  char buffer[65536];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, warnings)) > 0;) got.append(buffer, n);
  std::fclose(warnings);
  return got + out;
}

// Links `path` as the program does without -C, from its directory, streamed
// or as one whole tree; from the same directory, the script `main` instead
// when one is given.
std::string link_one(const std::string& path, link_options options, bool map, bool whole,
                     const std::string& main = "") {
  link_session session(std::move(options));
  session.main_script = enter_directory(session.places, path);
  if (!main.empty()) session.main_script = main;
  path_memo memo;
  session.memo = &memo;
  line_map lines;
  if (map) session.map = &lines;
  std::string text = link_main(session, whole);
  return map ? text + "\n--- line map\n" + lines.text(text) : text;
}

// The canonical path of the folder that holds `path`.
std::string dir_of(const std::string& path) {
  char* full = ::realpath(path.c_str(), nullptr);
  if (full == nullptr) give_up("same_link: realpath");
  std::string folder = full;
  std::free(full);
  return folder.substr(0, folder.rfind('/'));
}

// A main script in a folder of its own that includes `path` with %include,
// or reads it with '.' when `sourced`; removed with its folder when it goes.
class including_script {
 public:
  including_script(const std::string& path, bool sourced) {
    char folder[] = "/tmp/same_link.XXXXXX";
    if (::mkdtemp(folder) == nullptr) give_up("same_link: mkdtemp");
    folder_ = folder;
    path_ = folder_ + (sourced ? "/source.sh" : "/include.sh");
    char* full = ::realpath(path.c_str(), nullptr);
    if (full == nullptr) give_up("same_link: realpath");
    std::string quoted = "'";
    for (const char* c = full; *c != '\0'; c++)
      quoted += *c == '\'' ? std::string("'\\''") : std::string(1, *c);
    quoted += "'";
    std::free(full);
    std::FILE* f = std::fopen(path_.c_str(), "w");
    if (f == nullptr) give_up("same_link: fopen");
    std::fprintf(f, "%s %s\n", sourced ? "." : "%include", quoted.c_str());
    std::fclose(f);
  }
  ~including_script() {
    std::remove(path_.c_str());
    ::rmdir(folder_.c_str());
  }
  including_script(const including_script&) = delete;
  including_script& operator=(const including_script&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string folder_, path_;
};

// The first byte where `a` and `b` differ.
size_t first_difference(const std::string& a, const std::string& b) {
  size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) i++;
  return i;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> files;
  link_options options;
  bool map = false;
  for (int i = 1; i < argc; i++) {
    std::string word = argv[i];
    if (word == "--bash")
      options.bash = true;
    else if (word == "--minimize")
      options.minimize = true;
    else if (word == "--inline-source")
      options.inline_source = true;
    else if (word == "--keep-header")
      options.keep_header = true;
    else if (word == "--line-map")
      map = true;
    else
      files.push_back(word);
  }
  size_t differ = 0;
  // Whether `file`, or `main` standing for it as `how`, links the same both ways.
  auto compare = [&](const std::string& file, const std::string& main, const char* how,
                     const link_options& options) {
    std::string streamed = captured([&] { return link_one(file, options, map, false, main); });
    std::string whole = captured([&] { return link_one(file, options, map, true, main); });
    if (streamed == whole) return true;
    size_t at = first_difference(streamed, whole);
    std::printf("%s%s: the streamed link differs from the whole tree's at byte %zu\n", file.c_str(),
                how, at);
    auto near = [&](const std::string& text) { return text.substr(at < 40 ? 0 : at - 40, 80); };
    std::printf("  streamed: %s\n  whole:    %s\n", near(streamed).c_str(), near(whole).c_str());
    return false;
  };
  for (const std::string& file : files) {
    bool same = compare(file, "", "", options);
    same = compare(file, including_script(file, false).path(), " (included)", options) && same;
    if (options.inline_source) {
      // A file outside the main script's folder is inlined when it lies in an -I folder.
      including_script source(file, true);
      link_options searched = options;
      searched.search_folders.push_back(dir_of(file));
      same = compare(file, source.path(), " (sourced)", searched) && same;
    }
    if (!same) differ++;
  }
  std::printf(
      "same_link%s%s%s%s%s: %zu of %zu scripts differ\n", options.bash ? " --bash" : "",
      options.minimize ? " --minimize" : "", options.inline_source ? " --inline-source" : "",
      options.keep_header ? " --keep-header" : "", map ? " --line-map" : "", differ, files.size());
  return differ == 0 ? 0 : 1;
}
