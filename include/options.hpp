#pragma once
// The option sets and help pages of the program and of its linker commands.
#include <string>

#include "vesk/options.hpp"

/// The program's command-line options.
extern vesk::option_set options;

vesk::option_set gen_options();
vesk::option_set create_include_opts();
vesk::option_set create_resolve_opts();

// The help and version texts go to standard output like a linked script, so
// a failed write is reported alike.

/// The program's help, headed by `arg0` as it was invoked.
void print_help(const char* arg0);
/// "shlink " and the version.
void print_version();
void print_include_help();
void print_resolve_help();
