#pragma once
// Running programs and shell commands with their standard output captured.
#include <string>
#include <vector>

namespace vesk {

/// What a finished child left: its whole standard output and its exit status
/// (128 + the signal number when a signal ended it).
struct run_result {
  std::string output;
  int status = 0;
};

/// Runs `program`, found on the search path, with `arguments` and no shell.
/// Standard error passes through to ours. Raises std::runtime_error naming the
/// program when it cannot be started.
run_result exec(const std::string& program, const std::vector<std::string>& arguments);

template <class... Args>
run_result exec(const std::string& program, const Args&... arguments) {
  return exec(program, std::vector<std::string>{std::string(arguments)...});
}

/// Runs `/bin/sh -c command` and returns its standard output.
std::string sh(const std::string& command);

/// Runs `/bin/sh -c command` and returns its standard output and status.
run_result shp(const std::string& command);

}  // namespace vesk
