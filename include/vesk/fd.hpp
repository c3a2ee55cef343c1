#pragma once
// File descriptors: an owner that closes them, and reading one to its end.
#include <cstddef>
#include <cstdint>
#include <string>

namespace vesk {

/// Owns one file descriptor and closes it when it goes; -1 stands for none.
class unique_fd {
 public:
  unique_fd() = default;
  explicit unique_fd(int fd) noexcept : fd_(fd) {}
  unique_fd(unique_fd&& other) noexcept : fd_(other.release()) {}
  unique_fd& operator=(unique_fd&& other) noexcept {
    reset(other.release());
    return *this;
  }
  unique_fd(const unique_fd&) = delete;
  unique_fd& operator=(const unique_fd&) = delete;
  ~unique_fd() { reset(); }

  int get() const noexcept { return fd_; }
  explicit operator bool() const noexcept { return fd_ >= 0; }
  /// Gives the descriptor up without closing it.
  int release() noexcept;
  /// Closes the descriptor held, if any, and holds `fd` instead.
  void reset(int fd = -1) noexcept;
  /// Closes the descriptor held now and returns 0 or the errno of close(2), which
  /// can report a write that failed late; 0 when none is held.
  int close() noexcept;

 private:
  int fd_ = -1;
};

/// Appends to `out` what `fd` yields up to end of file, reading again after EINTR.
/// Returns 0, the errno of a read that failed, or EFBIG as soon as more than
/// `limit` bytes were read; `out` keeps what was read until then, no more
/// than the first `limit` bytes.
int read_all(int fd, std::string& out, size_t limit = SIZE_MAX);

}  // namespace vesk
