// Outputs: descriptors and devices written into, regular files replaced whole.
#include "output.hpp"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <stdexcept>
#include <vector>

#include "path_memo.hpp"
#include "vesk/error.hpp"
#include "vesk/signals.hpp"

namespace {

// 0, or the error that stopped the write.
int write_fully(int fd, std::string_view text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n < 0 ? errno : EIO;
    done += static_cast<size_t>(n);
  }
  return 0;
}

void write_all(int fd, std::string_view text, const std::string& name) {
  if (int err = write_fully(fd, text)) throw vesk::system_failure("Cannot write", name, err);
}

// N for "PREFIX" N, where N is a descriptor number; -1 otherwise.
int descriptor_after(const std::string& path, const std::string& prefix) {
  if (path.compare(0, prefix.size(), prefix) != 0) return -1;
  std::string number = path.substr(prefix.size());
  if (number.empty() || number.size() > 9 ||
      !std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return -1;
  return std::stoi(number);
}

// The descriptor of this process that `path` names, or -1.
int own_descriptor(const std::string& path) {
  if (path == "/dev/stdin") return 0;
  if (path == "/dev/stdout") return 1;
  if (path == "/dev/stderr") return 2;
  for (const std::string& prefix :
       {std::string("/dev/fd/"), std::string("/proc/self/fd/"),
        std::string("/proc/thread-self/fd/"), "/proc/" + std::to_string(::getpid()) + "/fd/"})
    if (int fd = descriptor_after(path, prefix); fd >= 0) return fd;
  return -1;
}

// The device of the proc file system, whose links name open files rather than paths.
dev_t proc_device() {
  struct stat st;
  return ::lstat("/proc/self", &st) == 0 ? st.st_dev : static_cast<dev_t>(-1);
}

std::string folder_of(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string random_suffix() {
  static const char chars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char bytes[6];
  if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes))
    for (size_t i = 0; i < sizeof bytes; ++i)
      bytes[i] = static_cast<unsigned char>(::getpid() + i * 31 + ::time(nullptr));
  std::string suffix = ".";
  for (unsigned char b : bytes) suffix += chars[b % (sizeof chars - 1)];
  return suffix;
}

}  // namespace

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
  mode_t mode = 0666;
  struct stat st;
  if (text.rfind("#!", 0) == 0 && !main.empty() && ::stat(main.c_str(), &st) == 0)
    mode |= st.st_mode & 0111;
  return mode & ~mask;
}

void write_stdout(const std::string& text) { write_all(STDOUT_FILENO, text, "standard output"); }

output_file::output_file(const std::string& name, const char* what) : name_(name), what_(what) {
  settle();
  struct stat st;
  if (kind_ == descriptor) {
    // Held under a number of its own, so that no file opened later takes it.
    held_.reset(::fcntl(fd_number_, F_DUPFD_CLOEXEC, STDERR_FILENO + 1));
    if (!held_) held_error_ = errno;
    if (held_ && ::fstat(held_.get(), &st) == 0) identify(st);
  } else if (kind_ == device && ::stat(path_.c_str(), &st) == 0) {
    identify(st);
  }
}

void output_file::identify(const struct stat& st) {
  known_ = true;
  dev_ = st.st_dev;
  ino_ = st.st_ino;
  struct stat null;
  discards_ = S_ISCHR(st.st_mode) && ::stat("/dev/null", &null) == 0 && S_ISCHR(null.st_mode) &&
              st.st_rdev == null.st_rdev;
}

void output_file::settle() {
  if (name_ == "-") {
    kind_ = descriptor;
    fd_number_ = STDOUT_FILENO;
    name_ = "standard output";
    return;
  }
  // Follows symbolic links one by one, so that the names of descriptors are
  // seen on the way and the file replaced is the one the last link names.
  path_ = absolute(name_);
  const dev_t proc = proc_device();
  for (int links = 0;; ++links) {
    if ((fd_number_ = own_descriptor(path_)) >= 0) {
      kind_ = descriptor;
      return;
    }
    struct stat st;
    if (::lstat(path_.c_str(), &st) != 0) {
      // A new file, known by its folder and name; a missing folder fails later.
      if (::stat(folder_of(path_).c_str(), &st) == 0) {
        folder_known_ = true;
        folder_dev_ = st.st_dev;
        folder_ino_ = st.st_ino;
      }
      return;
    }
    if (S_ISLNK(st.st_mode) && st.st_dev == proc) {
      kind_ = device;  // an open file of another process: written into, as it is
      return;
    }
    if (S_ISLNK(st.st_mode)) {
      if (links == 40) throw vesk::system_failure("Cannot write", name_, ELOOP);
      std::string target(static_cast<size_t>(st.st_size) + 1, '\0');
      ssize_t n = ::readlink(path_.c_str(), target.data(), target.size());
      if (n < 0) throw vesk::system_failure("Cannot write", name_, errno);
      target.resize(static_cast<size_t>(n));
      path_ = target[0] == '/' ? target : folder_of(path_) + "/" + target;
      followed_ = true;
      continue;
    }
    if (S_ISDIR(st.st_mode)) throw vesk::system_failure("Cannot write", name_, EISDIR);
    if (!S_ISREG(st.st_mode)) {
      kind_ = device;
      return;
    }
    existed_ = true;
    identify(st);
    return;
  }
}

output_file::~output_file() {
  vesk::forget_restore(restore_slot_);
  drop_temp_name();
}

void output_file::refuse_as_input(const std::string& input, const std::string& shown,
                                  path_memo* memo) const {
  struct stat st;
  if (kind_ == replaced && existed_ && stat_entry(memo, input, st) == 0 && st.st_dev == dev_ &&
      st.st_ino == ino_)
    throw std::runtime_error("input file '" + shown + "' is the same as " + what_ + " '" + name_ +
                             "'");
}

void output_file::refuse_same(const output_file& other) const {
  // Names are compared by what they open: "-", /dev/stdout and a file that
  // standard output was sent to are one stream.
  const bool new_file = kind_ == replaced && !existed_ && folder_known_;
  const bool other_new = other.kind_ == replaced && !other.existed_ && other.folder_known_;
  if ((kind_ == replaced && other.kind_ == replaced && path_ == other.path_) ||
      (known_ && other.known_ && dev_ == other.dev_ && ino_ == other.ino_ && !discards_) ||
      (new_file && other_new && folder_dev_ == other.folder_dev_ &&
       folder_ino_ == other.folder_ino_ &&
       path_.substr(path_.rfind('/')) == other.path_.substr(other.path_.rfind('/'))))
    throw std::runtime_error(std::string(what_) + " '" + name_ + "' is the same as " + other.what_ +
                             " '" + other.name_ + "'");
}

void refuse_output_as_input(const std::vector<const output_file*>& outputs,
                            const std::string& input, const std::string& shown, path_memo* memo) {
  for (const output_file* output : outputs) output->refuse_as_input(input, shown, memo);
}

void output_file::write(const std::string& text, mode_t mode) {
  if (kind_ == descriptor) {
    if (!held_) throw vesk::system_failure("Cannot write", name_, held_error_);
    return write_all(held_.get(), text, name_);
  }
  if (kind_ == device) {
    vesk::unique_fd fd(::open(path_.c_str(), O_WRONLY | O_NOCTTY | O_TRUNC | O_CLOEXEC));
    if (!fd) throw vesk::system_failure("Cannot write", name_, errno);
    write_all(fd.get(), text, name_);
    if (int err = fd.close()) throw vesk::system_failure("Cannot write", name_, err);
    return;
  }
  // Unnamed while it is written, so that a kill leaves nothing behind; the
  // mode is the result's from the start.
  if (!temp_ && ::access("/proc/self/fd", X_OK) == 0) {
    temp_.reset(::open(folder_of(path_).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode));
    if (!temp_ && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
      throw vesk::system_failure("Cannot create a file beside", shown(), errno);
  }
  if (!temp_) name_temp();
  if (append_error_ != 0) throw vesk::system_failure("Cannot write", shown(), append_error_);
  write_all(temp_.get(), text, shown());
  if (::fchmod(temp_.get(), mode) != 0)
    throw vesk::system_failure("Cannot set the mode of", path_, errno);
  if (::fsync(temp_.get()) != 0) throw vesk::system_failure("Cannot write", shown(), errno);
}

bool output_file::open_early() {
  if (kind_ != replaced || temp_ || ::access("/proc/self/fd", X_OK) != 0) return false;
  // Any error is left for `write` to meet again and report in its turn.
  temp_.reset(::open(folder_of(path_).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
  return static_cast<bool>(temp_);
}

void output_file::append(std::string_view text) {
  if (append_error_ == 0) append_error_ = write_fully(temp_.get(), text);
}

// Gives the new file a name beside the target: creates it, or links the
// unnamed one there. The name is registered for removal on a signal.
void output_file::name_temp() {
  const bool unnamed = static_cast<bool>(temp_);
  const std::string proc_link = "/proc/self/fd/" + std::to_string(temp_.get());
  for (int tries = 0;; ++tries) {
    std::string candidate = path_ + random_suffix();
    vesk::signal_block block;
    int err = 0;
    if (unnamed) {
      if (::linkat(AT_FDCWD, proc_link.c_str(), AT_FDCWD, candidate.c_str(), AT_SYMLINK_FOLLOW) !=
          0)
        err = errno;
    } else {
      temp_.reset(::open(candidate.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600));
      if (!temp_) err = errno;
    }
    if (err == EEXIST && tries < 100) continue;
    if (err != 0) throw vesk::system_failure("Cannot create a file beside", shown(), err);
    temp_path_ = std::move(candidate);
    temp_slot_ = vesk::remove_on_signal(temp_path_.c_str());
    return;
  }
}

void output_file::drop_temp_name() noexcept {
  if (temp_path_.empty()) return;
  ::unlink(temp_path_.c_str());
  vesk::forget_file(temp_slot_);
  temp_slot_ = -1;
  temp_path_.clear();
}

void output_file::release_temp_name() noexcept {
  vesk::forget_file(temp_slot_);
  temp_slot_ = -1;
  temp_path_.clear();
}

void output_file::commit() {
  if (kind_ != replaced) return;
  struct stat st;
  if (temp_path_.empty()) {
    // Still unnamed: a target that does not exist gets its name in one step.
    if (::lstat(path_.c_str(), &st) != 0 && errno == ENOENT) {
      const std::string proc_link = "/proc/self/fd/" + std::to_string(temp_.get());
      vesk::signal_block block;
      if (::linkat(AT_FDCWD, proc_link.c_str(), AT_FDCWD, path_.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        created_ = true;
        restore_slot_ = vesk::restore_on_signal(path_.c_str(), nullptr);
        temp_.close();
        return;
      }
      if (errno != EEXIST) throw vesk::system_failure("Cannot replace", shown(), errno);
    }
    name_temp();
  }
  if (int err = temp_.close()) throw vesk::system_failure("Cannot write", shown(), err);
  // Each rename is registered with what puts it back before a signal can
  // come between them.
  // Only a regular file is kept aside: a folder put there meanwhile stays an error.
  vesk::signal_block block;
  if (::lstat(path_.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
      ::renameat2(AT_FDCWD, temp_path_.c_str(), AT_FDCWD, path_.c_str(), RENAME_EXCHANGE) == 0) {
    kept_old_ = true;  // the temporary name now holds the old file
    restore_slot_ = vesk::restore_on_signal(path_.c_str(), temp_path_.c_str());
    return;
  }
  // No exchange on this file system: the old file cannot be kept.
  const bool existed = ::lstat(path_.c_str(), &st) == 0;
  if (::rename(temp_path_.c_str(), path_.c_str()) != 0)
    throw vesk::system_failure("Cannot replace", shown(), errno);
  created_ = !existed;
  if (created_) restore_slot_ = vesk::restore_on_signal(path_.c_str(), nullptr);
  release_temp_name();
}

void output_file::roll_back() noexcept {
  vesk::signal_block block;
  vesk::forget_restore(restore_slot_);
  restore_slot_ = -1;
  if (kept_old_) {
    ::renameat2(AT_FDCWD, temp_path_.c_str(), AT_FDCWD, path_.c_str(), RENAME_EXCHANGE);
    kept_old_ = false;
    drop_temp_name();
  } else if (created_) {
    ::unlink(path_.c_str());
    created_ = false;
  }
}

void output_file::finish() noexcept {
  vesk::signal_block block;
  vesk::forget_restore(restore_slot_);
  restore_slot_ = -1;
  if (kept_old_) drop_temp_name();
  kept_old_ = false;
}

std::string output_file::file_path() const {
  if (kind_ == replaced) return path_;
  if (kind_ == descriptor) return descriptor_file(held_ ? held_.get() : fd_number_);
  return "";
}

std::string descriptor_file(int fd) {
  struct stat st, named;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return "";
  std::string link = "/proc/self/fd/" + std::to_string(fd);
  char path[PATH_MAX];
  ssize_t n = ::readlink(link.c_str(), path, sizeof path - 1);
  if (n <= 0 || path[0] != '/') return "";
  path[n] = '\0';
  // A file deleted or renamed since has no such name any more.
  if (::stat(path, &named) != 0 || named.st_dev != st.st_dev || named.st_ino != st.st_ino)
    return "";
  return std::string(path, static_cast<size_t>(n));
}
