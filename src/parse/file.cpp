// Reading a script file whole.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "parse.hpp"
#include "vesk/error.hpp"

// Reads the file in chunks into one string, which ends with a newline unless empty, and throws on
// a failed call, a directory or too much text.
std::string import_file(const std::string& path) {
  int fd;
  do fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) throw std::runtime_error("Cannot open stream to '" + path + "'");
  std::string text;
  // `err` is copied from errno before `close` runs, which may overwrite it.
  auto read_error = [&](int err) {
    ::close(fd);
    return vesk::system_failure("Cannot read", path, err);
  };
  struct stat st;
  if (::fstat(fd, &st) != 0) throw read_error(errno);
  if (S_ISDIR(st.st_mode)) throw read_error(EISDIR);
  if (S_ISREG(st.st_mode) && st.st_size > max_text_size) throw read_error(EFBIG);
  // The extra byte is for the newline that may be added at the end.
  if (S_ISREG(st.st_mode)) text.reserve(static_cast<size_t>(st.st_size) + 1);
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw read_error(errno);
    if (n == 0) break;
    text.append(buffer, static_cast<size_t>(n));
    // Pipes skip the size check above, and a regular file may grow while being read.
    if (text.size() > max_text_size) throw read_error(EFBIG);
  }
  ::close(fd);
  if (!text.empty() && text.back() != '\n') text += '\n';
  return text;
}
