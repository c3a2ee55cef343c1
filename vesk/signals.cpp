// The signal handler that ends the child, puts back the outputs of an
// unfinished commit and removes half-written files.
#include "vesk/signals.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <stdexcept>

namespace vesk {
namespace {

constexpr int caught[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGXFSZ};

// Read by the handler, so lock-free atomics, and a fixed array of names that
// their owners keep alive.
std::atomic<pid_t> running_child{0};
std::atomic<const char*> files[4];
// Outputs put in place whose old state a signal puts back: `path` exchanged
// with `kept`, or removed when `kept` is null. Set and cleared while signals
// are held back.
struct restore {
  std::atomic<const char*> path;
  std::atomic<const char*> kept;
};
restore restores[4];
static_assert(std::atomic<pid_t>::is_always_lock_free &&
              std::atomic<const char*>::is_always_lock_free);

sigset_t caught_set() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : caught) sigaddset(&set, sig);
  return set;
}

void on_signal(int sig) {
  if (pid_t child = running_child.exchange(0); child > 0) {
    ::kill(child, sig);
    int status;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  }
  // What was there comes back first; the new files then are the temporary
  // ones, removed with the others.
  for (auto& r : restores) {
    const char* path = r.path.exchange(nullptr);
    if (path == nullptr) continue;
    if (const char* kept = r.kept.load())
      ::renameat2(AT_FDCWD, kept, AT_FDCWD, path, RENAME_EXCHANGE);
    else
      ::unlink(path);
  }
  for (auto& file : files)
    if (const char* path = file.exchange(nullptr)) ::unlink(path);
  ::signal(sig, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
  ::raise(sig);
}

}  // namespace

void install_signal_cleanup() {
  struct sigaction action {};
  action.sa_handler = on_signal;
  action.sa_mask = caught_set();
  for (int sig : caught) {
    struct sigaction old {};
    if (::sigaction(sig, nullptr, &old) == 0 && old.sa_handler != SIG_IGN)
      ::sigaction(sig, &action, nullptr);
  }
}

signal_block::signal_block() {
  sigset_t set = caught_set();
  ::sigprocmask(SIG_BLOCK, &set, &old_);
}

signal_block::~signal_block() { ::sigprocmask(SIG_SETMASK, &old_, nullptr); }

void set_running_child(pid_t pid) { running_child.store(pid); }

int remove_on_signal(const char* path) {
  for (int slot = 0; slot < static_cast<int>(std::size(files)); ++slot) {
    const char* none = nullptr;
    if (files[slot].compare_exchange_strong(none, path)) return slot;
  }
  throw std::logic_error("too many files to remove on a signal");
}

void forget_file(int slot) {
  if (slot >= 0) files[slot].store(nullptr);
}

int restore_on_signal(const char* path, const char* kept) {
  for (int slot = 0; slot < static_cast<int>(std::size(restores)); ++slot) {
    if (restores[slot].path.load() != nullptr) continue;
    restores[slot].kept.store(kept);
    restores[slot].path.store(path);
    return slot;
  }
  throw std::logic_error("too many outputs to put back on a signal");
}

void forget_restore(int slot) {
  if (slot >= 0) restores[slot].path.store(nullptr);
}

}  // namespace vesk
