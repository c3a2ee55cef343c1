// The descriptor owner and the read loop shared by file and pipe readers.
#include "vesk/fd.hpp"

#include <unistd.h>

#include <cerrno>

namespace vesk {

int unique_fd::release() noexcept {
  int fd = fd_;
  fd_ = -1;
  return fd;
}

void unique_fd::reset(int fd) noexcept {
  if (fd_ >= 0 && fd_ != fd) ::close(fd_);
  fd_ = fd;
}

int unique_fd::close() noexcept {
  int fd = release();
  // Not retried after EINTR: on Linux the descriptor is gone by then.
  return fd < 0 || ::close(fd) == 0 ? 0 : errno;
}

int read_all(int fd, std::string& out, size_t limit) {
  char buffer[1 << 16];
  size_t total = 0;
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return 0;
    // Never more than `limit` in `out`, so that a text cut at its bound takes
    // no more memory than one that just fits.
    const size_t got = static_cast<size_t>(n);
    if (got > limit - total) {
      out.append(buffer, limit - total);
      return EFBIG;
    }
    out.append(buffer, got);
    total += got;
  }
}

}  // namespace vesk
