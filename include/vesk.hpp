#pragma once
// The utility layer: option sets, child processes, descriptors, located errors, texts as a terminal
// shows them.
#include "vesk/error.hpp"
#include "vesk/fd.hpp"
#include "vesk/lines.hpp"
#include "vesk/options.hpp"
#include "vesk/process.hpp"
#include "vesk/text.hpp"
