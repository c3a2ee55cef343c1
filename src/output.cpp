// Output: whole writes to a descriptor, and files replaced by rename.
#include "output.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "vesk/error.hpp"
#include "vesk/fd.hpp"

namespace {

// Writes text completely or throws. Standard output is written directly, while a file is first
// written in full under a temporary name beside its target, then given its mode, synced and
// renamed. A failure at any of these steps leaves the old target in place, and the destructor of
// `temp_file` removes the temporary.
void write_all(int fd, const std::string& text, const std::string& name) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // A write of 0 bytes sets no errno, so EIO is reported instead of looping forever.
    if (n <= 0) throw vesk::system_failure("Cannot write", name, n < 0 ? errno : EIO);
    done += static_cast<size_t>(n);
  }
}

// A temporary file that is removed again unless it was renamed into place.
class temp_file {
 public:
  // Being in the target's directory keeps the rename within one file system; mkostemp fills in the
  // X's inside `path_` itself.
  explicit temp_file(const std::string& beside) : path_(beside + ".XXXXXX") {
    fd_.reset(::mkostemp(path_.data(), O_CLOEXEC));
    if (!fd_) throw vesk::system_failure("Cannot create a file beside", beside, errno);
  }
  temp_file(const temp_file&) = delete;
  temp_file& operator=(const temp_file&) = delete;
  ~temp_file() {
    fd_.reset();
    if (!renamed_) ::unlink(path_.c_str());
  }
  int fd() const { return fd_.get(); }
  // Closes the file and moves it to `target`.
  void rename_to(const std::string& target) {
    if (int err = fd_.close()) throw vesk::system_failure("Cannot write", target, err);
    if (::rename(path_.c_str(), target.c_str()) != 0)
      throw vesk::system_failure("Cannot replace", target, errno);
    renamed_ = true;
  }

 private:
  std::string path_;
  vesk::unique_fd fd_;
  bool renamed_ = false;
};

}  // namespace

// Joins text only, so "a/../b" keeps its dots; call it before the working directory changes.
std::string absolute(const std::string& path) {
  if (path.empty() || path[0] == '/') return path;
  char cwd[PATH_MAX];
  if (::getcwd(cwd, sizeof cwd) == nullptr)
    throw std::runtime_error(std::string("Cannot find the working directory: ") +
                             std::strerror(errno));
  return std::string(cwd) + "/" + path;
}

mode_t output_mode(const std::string& text, const std::string& main) {
  mode_t mask = ::umask(0);
  ::umask(mask);
  // With umask 022 this is 0644; a "#!" text whose main file has mode 0755 then gets 0755.
  mode_t mode = 0666 & ~mask;
  struct stat st;
  if (text.rfind("#!", 0) == 0 && !main.empty() && ::stat(main.c_str(), &st) == 0)
    mode |= st.st_mode & 0111;
  return mode;
}

void write_stdout(const std::string& text) { write_all(STDOUT_FILENO, text, "standard output"); }

void replace_file(const std::string& path, const std::string& text, mode_t mode) {
  temp_file temp(path);
  write_all(temp.fd(), text, path);
  if (::fchmod(temp.fd(), mode) != 0)
    throw vesk::system_failure("Cannot set the mode of", path, errno);
  // Synced before the rename, so that a crash cannot leave the target's name on unwritten data.
  if (::fsync(temp.fd()) != 0) throw vesk::system_failure("Cannot write", path, errno);
  temp.rename_to(path);
}
