#pragma once
// The utility layer: option sets, child processes, descriptors, located errors.
#include "vesk/error.hpp"
#include "vesk/fd.hpp"
#include "vesk/options.hpp"
#include "vesk/process.hpp"
