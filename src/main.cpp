// The driver: command line, input, directory change, link, output, exit status.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <stdexcept>
#include <string>

#include "generate.hpp"
#include "options.hpp"
#include "parse.hpp"
#include "struc.hpp"
#include "vesk.hpp"

namespace {

enum status { linked = 0, failed = 1, helped = 1, bad_usage = 2 };

// The one line a path utility prints, without its newline.
std::string path_part(const char* program, const std::string& path) {
  std::string line = vesk::exec(program, path).output;
  if (line.empty() || line.back() != '\n')
    throw std::runtime_error(std::string(program) + " printed no line for '" + path + "'");
  line.pop_back();
  return line;
}

// Moves into the directory of `path` and returns its base name.
std::string enter_directory(const std::string& path) {
  std::string dir = path_part("dirname", path);
  std::string base = path_part("basename", path);
  if (::chdir(dir.c_str()) != 0)
    throw std::runtime_error("Cannot change directory to '" + dir + "': " + std::strerror(errno));
  return base;
}

void write_output(const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(STDOUT_FILENO, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw std::runtime_error(std::string("Cannot write output: ") + std::strerror(errno));
    done += static_cast<size_t>(n);
  }
}

// Reads, links and writes the script `name`; the working directory is already set.
void link(const std::string& name) {
  g_origin = name;
  add_include(name);
  std::string text = import_file(name);
  block script = parse(text.c_str(), static_cast<uint32_t>(text.size()));
  write_output(script.generate(0, true));
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> operands;
  try {
    operands = options.process(vesk::argVector(argc, argv), false, false, false);
  } catch (const vesk::option_error& e) {
    std::cerr << "shlink: " << e.what() << "\nTry 'shlink --help' for more information.\n";
    return bad_usage;
  }
  const char* arg0 = argc > 0 ? argv[0] : "shlink";
  if (options.find('m')->activated) opt_minimize = true;
  if (options.find('h')->activated) {
    print_help(arg0);
    return helped;
  }
  if (options.find("help-commands")->activated) {
    print_include_help();
    std::fputs("\n\n", stdout);
    print_resolve_help();
    return helped;
  }
  if (operands.empty() && ::isatty(STDIN_FILENO)) {
    print_help(arg0);
    return helped;
  }
  try {
    bool from_stdin = operands.empty() || operands[0] == "-";
    std::string name = from_stdin ? "/dev/stdin" : operands[0];
    if (!from_stdin && !options.find('C')->activated) name = enter_directory(name);
    link(name);
  } catch (vesk::format_error& e) {
    vesk::printFormatException(e);
    return failed;
  } catch (const std::exception& e) {
    std::cerr << e.what() << std::endl;
    return failed;
  }
  return linked;
}
