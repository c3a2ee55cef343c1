// Links each script twice, the way the program does (read, written and freed
// one top-level list at a time) and as one whole tree (parse, then generate),
// and fails where the two differ in a byte of the output or of the error.
//
//   same_link [--bash] [--minimize] FILE...
//
// Each link runs in a process of its own, from the script's directory, so
// that the files one link records as included do not change the other.
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "generate.hpp"
#include "locate.hpp"
#include "lookup.hpp"
#include "parse.hpp"
#include "path_memo.hpp"
#include "struc.hpp"
#include "vesk/error.hpp"

namespace {

// What `link` prints and gives in a child process: its warnings, then its
// text or "error: " and the message.
std::string isolated(const std::function<std::string()>& link) {
  int ends[2];
  if (::pipe(ends) != 0) {
    std::perror("same_link: pipe");
    std::exit(2);
  }
  pid_t pid = ::fork();
  if (pid < 0) {
    std::perror("same_link: fork");
    std::exit(2);
  }
  if (pid == 0) {
    // Warnings are compared too: they come first, then the text.
    ::close(ends[0]);
    ::dup2(ends[1], STDERR_FILENO);
    std::string out;
    try {
      out = link();
    } catch (const vesk::format_error& e) {
      out = "error: " + e.origin + " at byte " + std::to_string(e.where) + ": " + e.msg + " (" +
            e.note + ")";
    } catch (const std::exception& e) {
      out = std::string("error: ") + e.what();
    }
    for (size_t done = 0; done < out.size();) {
      ssize_t n = ::write(ends[1], out.data() + done, out.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) ::_exit(3);
      done += static_cast<size_t>(n);
    }
    ::_exit(0);
  }
  ::close(ends[1]);
  std::string got;
  char buffer[65536];
  for (ssize_t n; (n = ::read(ends[0], buffer, sizeof buffer)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    got.append(buffer, static_cast<size_t>(n));
  }
  ::close(ends[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    got += "\n[the link process ended with status " + std::to_string(status) + "]";
  return got;
}

// The whole tree's link of the script in `scope`.
std::string whole_tree(const source_scope& scope) {
  block tree = scope.parse();
  return generate_script(tree, scope.text().size());
}

// Links `path` as the program does without -C, from its directory, streamed
// or as one whole tree.
std::string link_one(const std::string& path, bool whole) {
  std::string name = enter_directory(path);
  path_memo memo;
  return link_main(name, false, whole ? whole_tree : link_script);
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
  for (int i = 1; i < argc; i++) {
    std::string word = argv[i];
    if (word == "--bash")
      opt_bash = true;
    else if (word == "--minimize")
      opt_minimize = true;
    else
      files.push_back(word);
  }
  size_t differ = 0;
  for (const std::string& file : files) {
    std::string streamed = isolated([&] { return link_one(file, false); });
    std::string whole = isolated([&] { return link_one(file, true); });
    if (streamed == whole) continue;
    differ++;
    size_t at = first_difference(streamed, whole);
    std::printf("%s: the streamed link differs from the whole tree's at byte %zu\n", file.c_str(),
                at);
    auto near = [&](const std::string& text) { return text.substr(at < 40 ? 0 : at - 40, 80); };
    std::printf("  streamed: %s\n  whole:    %s\n", near(streamed).c_str(), near(whole).c_str());
  }
  std::printf("same_link%s%s: %zu of %zu scripts differ\n", opt_bash ? " --bash" : "",
              opt_minimize ? " --minimize" : "", differ, files.size());
  return differ == 0 ? 0 : 1;
}
