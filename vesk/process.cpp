// Child processes started with posix_spawn, their standard output read through a pipe.
#include "vesk/process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <string>

#include "vesk/error.hpp"
#include "vesk/fd.hpp"
#include "vesk/signals.hpp"

extern char** environ;

namespace vesk {
namespace {

// The children started so far and how many may be.
struct child_count {
  size_t started = 0;
  size_t limit = SIZE_MAX;
} children;

// Waits for the child to end and reaps it. It stays registered for the signal
// handler until it is reaped, so the handler never signals a pid that is free
// for reuse; the reaping itself runs with the signals held back.
int wait_child(pid_t pid, int* status) {
  siginfo_t info;
  while (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) < 0) {
    if (errno != EINTR) return errno;
  }
  signal_block block;
  set_running_child(0);
  while (waitpid(pid, status, 0) < 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

// Reaps the child if the normal path did not, so no zombie is left behind.
// The read end of its pipe is closed first: a child still writing then ends
// on SIGPIPE instead of blocking the wait.
class child_guard {
 public:
  child_guard(pid_t pid, unique_fd& output) : pid_(pid), output_(output) {}
  child_guard(const child_guard&) = delete;
  child_guard& operator=(const child_guard&) = delete;
  ~child_guard() {
    if (pid_ > 0) {
      output_.close();
      int status;
      wait_child(pid_, &status);
    }
  }
  // Ends a child whose output is no longer read: closing the pipe stops one
  // that writes, the kill one that does not.
  void kill_child() {
    output_.close();
    ::kill(pid_, SIGKILL);
  }
  // Waits for the child and returns its raw wait status, or throws.
  int wait(const std::string& program) {
    int status = 0;
    int err = wait_child(pid_, &status);
    pid_ = -1;
    if (err != 0) throw system_failure("cannot wait for", program, err);
    return status;
  }

 private:
  pid_t pid_;
  unique_fd& output_;
};

// Moves a descriptor above the standard ones, so that making it the child's
// standard output is a real dup2 (which clears close-on-exec).
void above_std(unique_fd& fd, const std::string& program) {
  if (fd.get() > STDERR_FILENO) return;
  int moved = fcntl(fd.get(), F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  if (moved < 0) {
    int err = errno;
    throw system_failure("cannot create a pipe for", program, err);
  }
  fd.reset(moved);
}

// The file actions and attributes of one spawn: the pipe's write end becomes
// the child's standard output, and the child starts with default signal
// dispositions and an empty mask, whatever this process ignores or blocks (a
// parent ignoring SIGPIPE, for one).
class spawn_setup {
 public:
  spawn_setup(const std::string& program, int output_fd) {
    if (int err = posix_spawn_file_actions_init(&actions_))
      throw system_failure("cannot run", program, err);
    if (int err = posix_spawnattr_init(&attr_)) {
      posix_spawn_file_actions_destroy(&actions_);
      throw system_failure("cannot run", program, err);
    }
    sigset_t defaults, empty;
    sigfillset(&defaults);
    sigdelset(&defaults, SIGKILL);
    sigdelset(&defaults, SIGSTOP);
    sigemptyset(&empty);
    check(program, posix_spawn_file_actions_adddup2(&actions_, output_fd, STDOUT_FILENO));
    check(program, posix_spawnattr_setsigdefault(&attr_, &defaults));
    check(program, posix_spawnattr_setsigmask(&attr_, &empty));
    check(program,
          posix_spawnattr_setflags(&attr_, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK));
  }
  spawn_setup(const spawn_setup&) = delete;
  spawn_setup& operator=(const spawn_setup&) = delete;
  ~spawn_setup() {
    posix_spawnattr_destroy(&attr_);
    posix_spawn_file_actions_destroy(&actions_);
  }

  // Starts the child; glibc reports a program that cannot be executed (ENOENT,
  // EACCES, ...) as the result of the call and reaps the failed child itself.
  pid_t spawn(const std::string& program, const std::vector<std::string>& argv, bool search) {
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    int err = search ? posix_spawnp(&pid, program.c_str(), &actions_, &attr_, args.data(), environ)
                     : posix_spawn(&pid, program.c_str(), &actions_, &attr_, args.data(), environ);
    if (err != 0) throw system_failure("cannot run", program, err);
    return pid;
  }

 private:
  static void check(const std::string& program, int err) {
    if (err != 0) throw system_failure("cannot run", program, err);
  }

  posix_spawn_file_actions_t actions_;
  posix_spawnattr_t attr_;
};

// The exit status, or 128 + the signal number for a child that a signal ended.
int exit_status(int wait_status) {
  if (WIFEXITED(wait_status)) return WEXITSTATUS(wait_status);
  if (WIFSIGNALED(wait_status)) return 128 + WTERMSIG(wait_status);
  return -1;
}

// Starts `program` with `argv` (found on the search path when `search`), its
// standard output into a pipe, and returns everything it wrote with its status.
run_result run(const std::string& program, const std::vector<std::string>& argv, bool search,
               size_t output_limit = SIZE_MAX) {
  if (children.started >= children.limit)
    throw std::runtime_error("cannot run '" + program + "': more than " +
                             std::to_string(children.limit) + " child processes in one run");
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) < 0) {
    int err = errno;
    throw system_failure("cannot create a pipe for", program, err);
  }
  unique_fd read_end(fds[0]);
  unique_fd write_end(fds[1]);
  above_std(write_end, program);  // only the write end is dup'ed onto a standard descriptor

  pid_t pid;
  {
    spawn_setup setup(program, write_end.get());
    signal_block block;  // a signal then finds the child registered
    pid = setup.spawn(program, argv, search);
    set_running_child(pid);
  }
  children.started++;
  write_end.close();  // the child holds its own copy; EOF comes when it is done

  child_guard child(pid, read_end);
  run_result result;
  int err = read_all(read_end.get(), result.output, output_limit);
  if (err == EFBIG) {
    result.cut = true;
    result.output.resize(output_limit);
    child.kill_child();
  } else if (err != 0) {
    throw system_failure("cannot read the output of", program, err);
  }
  read_end.close();
  result.status = exit_status(child.wait(program));
  return result;
}

}  // namespace

run_result exec(const std::string& program, const std::vector<std::string>& arguments) {
  std::vector<std::string> argv;
  argv.reserve(arguments.size() + 1);
  argv.push_back(program);
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return run(program, argv, true);
}

run_result shp(const std::string& command, size_t output_limit) {
  return run("/bin/sh", {"sh", "-c", command}, false, output_limit);
}

void limit_children(size_t limit) { children.limit = limit; }

size_t children_started() { return children.started; }

std::string sh(const std::string& command) { return shp(command).output; }

}  // namespace vesk
