#pragma once
// The utility layer: option sets, child processes, located errors.
#include "vesk/error.hpp"
#include "vesk/options.hpp"
#include "vesk/process.hpp"
