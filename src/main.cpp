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

// Where the results go.
struct destination {
  bool color = false;
  std::string target;   ///< the -o path as given, named by the dependency file; empty or "-":
                        ///< standard output
  std::string depfile;  ///< empty: none
  bool rule = false;    ///< -M: the make rule instead of the script
  std::string linemap;  ///< empty: none
};

struct usage_error : std::runtime_error {
  using std::runtime_error::runtime_error;
};

destination read_destination() {
  destination to;
  std::string color = options.find("color")->activated ? options.find("color")->value : "auto";
  if (color != "auto" && color != "always" && color != "never")
    throw usage_error("invalid color '" + color + "': use auto, always or never");
  to.color = vesk::color_wanted(color, ::isatty(STDERR_FILENO), std::getenv("NO_COLOR"),
                                std::getenv("TERM"));
  if (options.find('o')->activated) {
    to.target = options.find('o')->value;
    if (to.target.empty()) throw usage_error("option '-o' needs a file name");
  }
  if (options.find("depfile")->activated) {
    if (to.target.empty()) throw usage_error("option '--depfile' needs '-o'");
    if (to.target == "-") throw usage_error("option '--depfile' needs '-o' with a file name");
    to.depfile = options.find("depfile")->value;
  }
  to.rule = options.find('M')->activated;
  if (to.rule && !to.depfile.empty())
    throw usage_error("options '-M' and '--depfile' cannot be used together");
  for (const std::string& dir : options.find('I')->values)
    if (dir.empty()) throw usage_error("option '-I' needs a folder name");
  if (options.find("line-map")->activated) {
    to.linemap = options.find("line-map")->value;
    if (to.linemap.empty()) throw usage_error("option '--line-map' needs a file name");
    if (to.rule) throw usage_error("options '-M' and '--line-map' cannot be used together");
  }
  return to;
}

// The line number operand of --where.
uint64_t where_line(const std::vector<std::string>& operands) {
  if (operands.empty()) throw usage_error("option '--where' needs a line number");
  const std::string& word = operands[0];
  if (word.empty() || word.size() > 18 ||
      word.find_first_not_of("0123456789") != std::string::npos || std::stoull(word) == 0)
    throw usage_error("invalid line number '" + word + "'");
  return std::stoull(word);
}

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

void run(const std::vector<std::string>& operands, const destination& to) {
  vesk::limit_children(max_link_children);
  warnings_in_color = to.color;
  // Settled before the link changes directory; under -M the -o file only
  // names the rule's target.
  std::optional<output_file> script, depfile, linemap;
  if (!to.target.empty() && !to.rule) script.emplace(to.target, "output file");
  if (!to.depfile.empty()) depfile.emplace(to.depfile, "dependency file");
  if (!to.linemap.empty()) linemap.emplace(to.linemap, "line map");
  if (script && depfile) depfile->refuse_same(*script);
  if (script && linemap) linemap->refuse_same(*script);
  if (depfile && linemap) linemap->refuse_same(*depfile);
  for (const std::string& dir : options.find('I')->values) places.add_search_folder(dir);
  std::optional<line_map> map;
  if (linemap) map.emplace();
  bool from_stdin = operands.empty() || operands[0] == "-";
  std::string name = from_stdin ? "/dev/stdin" : operands[0];
  if (!from_stdin && !options.find('C')->activated) name = enter_directory(name);
  path_memo memo;  // the working directory stays from here on
  refuse_output_as_input(name);
  std::string text = doing("while linking '" + name + "'",
                           [&] { return link_main(name, from_stdin); });
  std::string main = from_stdin ? "" : name;
  std::vector<std::string> deps = dependencies(places.shown(main), files_read);
  if (to.rule) {
    std::string target = !to.target.empty() ? to.target : from_stdin ? "-" : operands[0];
    return write_stdout(depfile_text(target, deps));
  }
  std::vector<side_output> sides;
  if (depfile) sides.push_back({&*depfile, depfile_text(to.target, deps)});
  if (linemap) sides.push_back({&*linemap, map->text(text)});
  write_outputs(script ? &*script : nullptr, text, output_mode(text, main), sides);
}

// Prints the help or version text that the options ask for instead of a
// link; false when they ask for none. `status` gets the status to exit with.
bool print_requested_page(const std::vector<std::string>& operands, const char* arg0, int& status) {
  status = helped;
  if (options.find('h')->activated) {
    print_help(arg0);
  } else if (options.find("help-commands")->activated) {
    print_include_help();
    write_stdout("\n\n");
    print_resolve_help();
  } else if (options.find("version")->activated) {
    print_version();
    status = linked;
  } else if (operands.empty() && ::isatty(STDIN_FILENO)) {
    print_help(arg0);
  } else {
    return false;
  }
  return true;
}

int report_usage(const std::string& message) {
  std::cerr << "shlink: " << vesk::escape_controls(message)
            << "\nTry 'shlink --help' for more information.\n";
  return bad_usage;
}

}  // namespace

int main(int argc, char** argv) {
  vesk::install_signal_cleanup();
  std::vector<std::string> operands;
  destination to;
  uint64_t where = 0;
  try {
    operands = options.process(vesk::argVector(argc, argv), false, false, false);
    if (operands.size() > 1) throw usage_error("extra operand '" + operands[1] + "'");
    to = read_destination();
    if (options.find("where")->activated) where = where_line(operands);
  } catch (const std::runtime_error& e) {  // vesk::option_error or usage_error
    return report_usage(e.what());
  }
  const char* arg0 = argc > 0 ? argv[0] : "shlink";
  if (options.find('m')->activated) opt_minimize = true;
  if (options.find("bash")->activated) opt_bash = true;
  if (options.find("inline-source")->activated) opt_inline_source = true;
  try {
    int status;
    if (print_requested_page(operands, arg0, status)) return status;
    if (where > 0) {
      write_stdout(where_in_map(options.find("where")->value, where) + "\n");
      return linked;
    }
    run(operands, to);
  } catch (link_error& e) {
    print_link_error(e, to.color);
    return failed;
  } catch (vesk::format_error& e) {
    vesk::printFormatException(e, to.color);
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
