#pragma once
// One link from the command line.
#include "options.hpp"

/// Links the script that `line` names with its options and writes the outputs
/// it asks for; raises on any failure, and then writes none.
void run_link(const command_line& line);
