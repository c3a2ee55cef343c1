// Links each script twice, the way the program does (read, written and freed
// one top-level list at a time) and as one whole tree (parse, then generate),
// and fails where the two differ in a byte of the output or of the error.
//
//   same_link [--bash] [--minimize] FILE...
//
// Each link is a session of its own, run from the script's directory.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <functional>
#include <string>
#include <vector>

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
// or as one whole tree.
std::string link_one(const std::string& path, link_options options, bool whole) {
  link_session session(std::move(options));
  session.main_script = enter_directory(session.places, path);
  path_memo memo;
  return link_main(session, whole);
}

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
  for (int i = 1; i < argc; i++) {
    std::string word = argv[i];
    if (word == "--bash")
      options.bash = true;
    else if (word == "--minimize")
      options.minimize = true;
    else
      files.push_back(word);
  }
  size_t differ = 0;
  for (const std::string& file : files) {
    std::string streamed = captured([&] { return link_one(file, options, false); });
    std::string whole = captured([&] { return link_one(file, options, true); });
    if (streamed == whole) continue;
    differ++;
    size_t at = first_difference(streamed, whole);
    std::printf("%s: the streamed link differs from the whole tree's at byte %zu\n", file.c_str(),
                at);
    auto near = [&](const std::string& text) { return text.substr(at < 40 ? 0 : at - 40, 80); };
    std::printf("  streamed: %s\n  whole:    %s\n", near(streamed).c_str(), near(whole).c_str());
  }
  std::printf("same_link%s%s: %zu of %zu scripts differ\n", options.bash ? " --bash" : "",
              options.minimize ? " --minimize" : "", differ, files.size());
  return differ == 0 ? 0 : 1;
}
