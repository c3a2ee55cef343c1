#pragma once
// The command line read once into plain values, the option sets of the linker
// commands, and the help pages.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "vesk/options.hpp"

/// What one link is asked to do.
struct link_options {
  bool minimize = false;       ///< -m: as little white space as the syntax allows
  bool bash = false;           ///< --bash: read the whole bash language
  bool inline_source = false;  ///< --inline-source: inline what `source` and `.` read
  bool keep_header = false;    ///< --keep-header: the main script's leading comment lines kept
  bool stay = false;           ///< -C: don't change into the script's directory
  std::vector<std::string> search_folders;  ///< -I, in order
  /// -D NAME=VALUE, in order: the values of variables when the script starts.
  std::vector<std::pair<std::string, std::string>> defines;
  std::string output;                     ///< -o as given; empty or "-": standard output
  std::string depfile;                    ///< --depfile; empty: none
  bool make_rule = false;                 ///< -M: print the make rule instead of the script
  std::vector<std::string> make_targets;  ///< -MT, in order: the make rule's targets
  std::string line_map;                   ///< --line-map; empty: none
  bool color = false;                     ///< errors, warnings and notes in color
  bool werror = false;                    ///< --werror: every warning is an error
};

/// The whole command line.
struct command_line {
  enum request { link, help, help_commands, version, where };
  request what = link;
  /// The script: empty for standard input (no operand, or "-").
  std::string script;
  bool from_stdin = true;
  /// --where: the map file and the lines asked for; none: map the messages
  /// on standard input.
  std::string where_map;
  std::vector<uint64_t> where_lines;
  link_options options;
};

/// A wrong command line, reported with status 2.
struct usage_error : std::runtime_error {
  using std::runtime_error::runtime_error;
};

/// Reads the words after the program name; raises usage_error (or
/// vesk::option_error) for a wrong command line. `stdin_terminal` and
/// `stderr_terminal` tell whether those are terminals, which asks for the help
/// without an operand and colors by default.
command_line read_command_line(std::vector<std::string> words, bool stdin_terminal,
                               bool stderr_terminal);

vesk::option_set create_include_opts();
vesk::option_set create_resolve_opts();

/// The words of a %include command.
struct include_command {
  bool single_quoted = false;  ///< -s: the text as one single-quoted word
  bool double_quoted = false;  ///< -d: as one double-quoted word
  bool raw = false;            ///< -r: the text as it is, not parsed
  bool force = false;          ///< -f: even if included already, and not recorded
  std::vector<std::string> files;
};
/// The words of a %resolve command.
struct resolve_command {
  bool parse = false;          ///< -p: the output parsed as shell code
  bool ignore_status = false;  ///< -f: a status other than 0 is no error
  bool single_quoted = false;  ///< -s: the output as one single-quoted word
  bool double_quoted = false;  ///< -d: as one double-quoted word
  std::vector<std::string> command;
};
/// Reads the words after `%include`; raises vesk::option_error for an unknown option.
include_command read_include_command(std::vector<std::string> words);
/// Reads the words after `%resolve`, as `read_include_command` does.
resolve_command read_resolve_command(std::vector<std::string> words);

// The help and version texts go to standard output like a linked script, so
// a failed write is reported alike.

/// The program's help, headed by `arg0` as it was invoked.
void print_help(const char* arg0);
/// "shlink " and the version.
void print_version();
void print_include_help();
void print_resolve_help();
