// The program: the command line, the page or link it asks for, errors and the exit status.
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "linemap.hpp"
#include "locate.hpp"
#include "options.hpp"
#include "output.hpp"
#include "parse.hpp"
#include "run.hpp"
#include "vesk.hpp"
#include "vesk/signals.hpp"
#include "where.hpp"

namespace {

// A help page ends with 1, the same status as a failed link, while the version page ends with 0.
// Only a rejected command line gives 2.
enum status { linked = 0, failed = 1, helped = 1, bad_usage = 2 };

// Prints the help or version text that the command line asks for.
int print_page(command_line::request what, const char* arg0) {
  switch (what) {
    case command_line::help: print_help(arg0); break;
    case command_line::help_commands:
      print_include_help();
      write_stdout("\n\n");
      print_resolve_help();
      break;
    default: print_version(); return linked;
  }
  return helped;
}

int report_usage(const std::string& message) {
  std::cerr << "shlink: " << vesk::escape_controls(message)
            << "\nTry 'shlink --help' for more information.\n";
  return bad_usage;
}

}  // namespace

int main(int argc, char** argv) {
  // Comes before any output file exists, because the outputs register their temporary names and
  // their way back with the signal code while they are written.
  vesk::install_signal_cleanup();
  command_line line;
  // Kept apart from the try below: a failure here ends with bad_usage instead of failed, and no
  // color choice has been read yet.
  try {
    line = read_command_line(vesk::argVector(argc, argv), ::isatty(STDIN_FILENO),
                             ::isatty(STDERR_FILENO));
  } catch (const std::runtime_error& e) {  // vesk::option_error or usage_error
    return report_usage(e.what());
  }
  // With argc 0 there is no program name in argv, and the help page builds a string from this
  // pointer, so it must not be null.
  const char* arg0 = argc > 0 ? argv[0] : "shlink";
  const bool color = line.options.color;
  try {
    switch (line.what) {
      case command_line::link: run_link(line); break;
      case command_line::where:
        // No line numbers were given, so the messages to map come on standard input;
        // read_command_line has already refused a terminal there.
        if (line.where_lines.empty()) {
          map_messages(line.where_map, STDIN_FILENO);
          break;
        }
        for (const std::string& entry : where_lines(line.where_map, line.where_lines))
          write_stdout(entry + "\n");
        break;
      default: return print_page(line.what, arg0);
    }
  } catch (link_error& e) {
    print_link_error(e, color);
    return failed;
  } catch (vesk::format_error& e) {
    vesk::printFormatException(e, color);
    return failed;
  } catch (const vesk::file_line_error& e) {
    std::cerr << vesk::escape_controls(e.what()) << std::endl;
    return failed;
  } catch (const std::bad_alloc&) {
    std::cerr << "shlink: out of memory" << std::endl;
    return failed;
  } catch (const std::exception& e) {
    // This handler has to stay last: std::bad_alloc is a std::exception too, and would be reported
    // by its own text here. Memory that runs out inside link_main does arrive here, since run_link
    // turns it into a runtime_error that says what was being linked.
    std::cerr << "shlink: " << vesk::escape_controls(e.what()) << std::endl;
    return failed;
  }
  return linked;
}
