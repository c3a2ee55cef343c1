#pragma once
// One link: its options and everything it learns and keeps while it runs.
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "budget.hpp"
#include "inline_source.hpp"
#include "locate.hpp"
#include "lookup.hpp"
#include "options.hpp"
#include "registry.hpp"

class line_map;
class output_file;
class path_memo;

/// The state of one link, handed to whatever needs it; two sessions link
/// apart in one process.
struct link_session {
  explicit link_session(link_options options = {}) : options(std::move(options)) {}

  link_options options;
  /// The folder entered and the -I folders.
  file_places places;
  /// The bytes that linker commands may still insert.
  link_budget budget;
  include_registry registry;
  /// The texts being expanded.
  text_stack texts;
  /// The main script as the link opens it ("/dev/stdin" for standard input).
  std::string main_script;
  bool from_stdin = false;
  /// The line map being recorded; none when null.
  line_map* map = nullptr;
  /// What the link has learnt of the file system; none when null.
  path_memo* memo = nullptr;
  /// The values of options.defines as paths from the starting directory.
  std::vector<std::string> defined_folders;
  /// The outputs of this link, which no file it reads may be.
  std::vector<const output_file*> outputs;
  inline_state inliner;
  /// The warnings printed as errors under --werror.
  size_t warnings_failed = 0;
  /// The files warned of for DOS line endings, by canonical path or name.
  std::set<std::string> line_endings_warned;
};
