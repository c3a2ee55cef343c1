#pragma once
// Ending cleanly on a signal: the running child is ended and reaped and the
// files being written are removed before the process ends by that signal.
#include <signal.h>
#include <sys/types.h>

namespace vesk {

/// Catches SIGHUP, SIGINT, SIGQUIT, SIGTERM and SIGXFSZ, except those ignored
/// at start (nohup, a trap ''). On one of them: the registered child gets the
/// same signal and is reaped, the registered outputs are put back, the
/// registered files are removed, and the process ends by the signal.
void install_signal_cleanup();

/// Holds the caught signals back while alive, so that a child or a file is
/// registered with no signal between its creation and its registration.
class signal_block {
 public:
  signal_block();
  signal_block(const signal_block&) = delete;
  signal_block& operator=(const signal_block&) = delete;
  ~signal_block();

 private:
  sigset_t old_;
};

/// The child a signal ends, one at a time; 0 for none.
void set_running_child(pid_t pid);

/// Registers `path` for removal on a signal; the string must stay unchanged
/// until forget_file. Returns the slot to pass to forget_file.
int remove_on_signal(const char* path);
/// Drops the registration that remove_on_signal returned; -1 is none.
void forget_file(int slot);

/// Registers, for a signal, putting back what was at `path` before an output
/// took its place: exchanging it with `kept`, the name that holds the old
/// file now, or removing `path` when `kept` is null (nothing was there). Call
/// it while a signal_block is alive, with the rename that it undoes; both
/// strings must stay unchanged until forget_restore. Returns the slot.
int restore_on_signal(const char* path, const char* kept);
/// Drops the registration that restore_on_signal returned; -1 is none.
void forget_restore(int slot);

}  // namespace vesk
