// The driver: command line, input, directory change, link, output, exit status.
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "budget.hpp"
#include "depfile.hpp"
#include "generate.hpp"
#include "inline_source.hpp"
#include "linemap.hpp"
#include "locate.hpp"
#include "lookup.hpp"
#include "options.hpp"
#include "output.hpp"
#include "parse.hpp"
#include "path_memo.hpp"
#include "paths.hpp"
#include "struc.hpp"
#include "vesk.hpp"
#include "vesk/signals.hpp"

namespace {

enum status { linked = 0, failed = 1, helped = 1, bad_usage = 2 };

// A file written beside the linked script: the dependency file or the line map.
struct side_output {
  output_file* file;
  std::string text;
};

// Writes the side outputs and the linked script (`script`, or standard output
// when null); where they replace regular files, all are replaced or none.
void write_outputs(output_file* script, const std::string& text, mode_t mode,
                   const std::vector<side_output>& sides) {
  for (const side_output& side : sides) side.file->write(side.text, output_mode("", ""));
  // A script written into a descriptor or device cannot be taken back: it goes last.
  const bool script_now = script == nullptr || script->writes_now();
  if (!script_now) script->write(text, mode);
  size_t committed = 0;
  try {
    for (; committed < sides.size(); ++committed) sides[committed].file->commit(true);
    if (script == nullptr) {
      write_stdout(text);
    } else {
      if (script_now) script->write(text, mode);
      script->commit();
    }
  } catch (...) {
    while (committed > 0) sides[--committed].file->roll_back();
    throw;
  }
  for (const side_output& side : sides) side.file->finish();
}

// Runs `step`; memory running out in it is reported as what it was doing.
template <class Step>
auto doing(const std::string& what, Step step) {
  try {
    return step();
  } catch (const std::bad_alloc&) {
    throw std::runtime_error("out of memory " + what);
  }
}

void run(const command_line& line) {
  const link_options& to = line.options;
  vesk::limit_children(max_link_children);
  warnings_in_color = to.color;
  // Settled before the link changes directory; under -M the -o file only
  // names the rule's target.
  std::optional<output_file> script, depfile, linemap;
  if (!to.output.empty() && !to.make_rule) script.emplace(to.output, "output file");
  if (!to.depfile.empty()) depfile.emplace(to.depfile, "dependency file");
  if (!to.line_map.empty()) linemap.emplace(to.line_map, "line map");
  if (script && depfile) depfile->refuse_same(*script);
  if (script && linemap) linemap->refuse_same(*script);
  if (depfile && linemap) linemap->refuse_same(*depfile);
  for (const std::string& dir : to.search_folders) places.add_search_folder(dir);
  std::optional<line_map> map;
  if (linemap) map.emplace();
  bool from_stdin = line.from_stdin;
  std::string name = from_stdin ? "/dev/stdin" : line.script;
  if (!from_stdin && !to.stay) name = enter_directory(name);
  path_memo memo;  // the working directory stays from here on
  refuse_output_as_input(name);
  std::string text = doing("while linking '" + name + "'",
                           [&] { return link_main(name, from_stdin); });
  std::string main = from_stdin ? "" : name;
  std::vector<std::string> deps = dependencies(places.shown(main), files_read);
  if (to.make_rule) {
    std::string target = !to.output.empty() ? to.output : from_stdin ? "-" : line.script;
    return write_stdout(depfile_text(target, deps));
  }
  std::vector<side_output> sides;
  if (depfile) sides.push_back({&*depfile, depfile_text(to.output, deps)});
  if (linemap) sides.push_back({&*linemap, map->text(text)});
  write_outputs(script ? &*script : nullptr, text, output_mode(text, main), sides);
}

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
  vesk::install_signal_cleanup();
  command_line line;
  try {
    line = read_command_line(vesk::argVector(argc, argv), ::isatty(STDIN_FILENO),
                             ::isatty(STDERR_FILENO));
  } catch (const std::runtime_error& e) {  // vesk::option_error or usage_error
    return report_usage(e.what());
  }
  const char* arg0 = argc > 0 ? argv[0] : "shlink";
  opt_minimize = line.options.minimize;
  opt_bash = line.options.bash;
  opt_inline_source = line.options.inline_source;
  const bool color = line.options.color;
  try {
    switch (line.what) {
      case command_line::link: run(line); break;
      case command_line::where:
        write_stdout(where_in_map(line.where_map, line.where_line) + "\n");
        break;
      default: return print_page(line.what, arg0);
    }
  } catch (link_error& e) {
    print_link_error(e, color);
    return failed;
  } catch (vesk::format_error& e) {
    vesk::printFormatException(e, color);
    return failed;
  } catch (const std::bad_alloc&) {
    std::cerr << "out of memory" << std::endl;
    return failed;
  } catch (const std::exception& e) {
    std::cerr << vesk::escape_controls(e.what()) << std::endl;
    return failed;
  }
  return linked;
}
