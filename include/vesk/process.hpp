#pragma once
// Running programs and shell commands with their standard output captured.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vesk {

/// What a finished child left: its whole standard output and its exit status
/// (128 + the signal number when a signal ended it).
struct run_result {
  std::string output;
  int status = 0;
  /// The output passed the limit of the run and was cut after it; the child
  /// was killed.
  bool cut = false;
};

/// Bounds the children that this process starts, counting those started
/// before: starting one more than `children` raises std::runtime_error.
void limit_children(size_t children);
/// How many children this process has started.
size_t children_started();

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

/// Runs `/bin/sh -c command` and returns its standard output and status; the
/// output is cut after `output_limit` bytes.
run_result shp(const std::string& command, size_t output_limit = SIZE_MAX);

}  // namespace vesk
