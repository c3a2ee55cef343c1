#pragma once
// What the compound readers need of the command reader.
#include <cstdint>
#include <utility>

#include "struc.hpp"

/// The command at `i` of any kind, without the words after a compound command.
std::pair<block, uint32_t> read_command(const char* in, uint32_t size, uint32_t i);
