// Reading a script file whole.
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "parse.hpp"
#include "vesk/error.hpp"
#include "vesk/fd.hpp"

// A text of exactly max_text_size bytes still passes.
void check_text_size(const char* what, const std::string& name, size_t size) {
  if (size > max_text_size) throw vesk::system_failure(what, name, EFBIG);
}

std::string import_file(const std::string& path, const std::string& name, size_t limit) {
  // A caller can lower the limit but not raise it above max_text_size.
  limit = std::min<size_t>(limit, max_text_size);
  const auto too_large = [&](bool sized) {
    return text_too_large(vesk::system_failure("Cannot read", name, EFBIG).what(), sized);
  };
  int opened;
  do opened = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  while (opened < 0 && errno == EINTR);
  if (opened < 0) throw vesk::system_failure("Cannot open stream to", name, errno);
  vesk::unique_fd fd(opened);
  struct stat st;
  if (::fstat(fd.get(), &st) != 0) throw vesk::system_failure("Cannot read", name, errno);
  // Opening a folder for reading succeeds, so it has to be refused here.
  if (S_ISDIR(st.st_mode)) throw vesk::system_failure("Cannot read", name, EISDIR);
  std::string text;
  // Only a regular file has a size to check in advance. The flag is true when the file exceeds the
  // caller's limit but not max_text_size. The extra byte leaves room for a final newline.
  if (S_ISREG(st.st_mode)) {
    const uint64_t size = static_cast<uint64_t>(st.st_size);
    if (size > limit) throw too_large(size <= max_text_size);
    text.reserve(static_cast<size_t>(st.st_size) + 1);
  }
  // The limit applies again, since pipes have no known size and a file may grow after fstat.
  if (int err = vesk::read_all(fd.get(), text, limit)) {
    if (err == EFBIG) throw too_large(false);
    throw vesk::system_failure("Cannot read", name, err);
  }
  // An empty text stays empty; "a" becomes "a" and a newline.
  if (!text.empty() && text.back() != '\n') text += '\n';
  return text;
}
