// One link from the command line: outputs settled, the session set up, the
// link, and the outputs written all or none.
#include "run.hpp"

#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "budget.hpp"
#include "depfile.hpp"
#include "linemap.hpp"
#include "link.hpp"
#include "lookup.hpp"
#include "output.hpp"
#include "path_memo.hpp"
#include "session.hpp"
#include "vesk/process.hpp"

namespace {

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

}  // namespace

void run_link(const command_line& line) {
  const link_options& to = line.options;
  vesk::limit_children(max_link_children);
  link_session session(to);
  // Settled before the link changes directory; under -M the -o file only
  // names the rule's target.
  std::optional<output_file> script, depfile, linemap;
  if (!to.output.empty() && !to.make_rule) script.emplace(to.output, "output file");
  if (!to.depfile.empty()) depfile.emplace(to.depfile, "dependency file");
  if (!to.line_map.empty()) linemap.emplace(to.line_map, "line map");
  if (script && depfile) depfile->refuse_same(*script);
  if (script && linemap) linemap->refuse_same(*script);
  if (depfile && linemap) linemap->refuse_same(*depfile);
  for (const std::optional<output_file>* out : {&script, &depfile, &linemap})
    if (*out) session.outputs.push_back(&**out);
  for (const std::string& dir : to.search_folders) session.places.add_search_folder(dir);
  // A root given from the starting directory, as an -I folder is.
  for (const auto& [name, value] : to.defines) {
    session.defined_folders.push_back(absolute(value));
    session.places.define(name, value);
  }
  std::optional<line_map> map;
  if (linemap) {
    map.emplace();
    session.map = &*map;
  }
  bool from_stdin = line.from_stdin;
  std::string name = from_stdin ? "/dev/stdin" : line.script;
  if (!from_stdin && !to.stay) name = enter_directory(session.places, name);
  session.main_script = name;
  session.from_stdin = from_stdin;
  path_memo memo;  // the working directory stays from here on
  session.memo = &memo;
  refuse_output_as_input(session.outputs, name, session.places.shown(name), &memo);
  std::string text = doing("while linking '" + name + "'", [&] { return link_main(session); });
  std::string main = from_stdin ? "" : name;
  std::vector<std::string> deps = dependencies(session.places.shown(main),
                                               session.registry.files_read());
  if (to.make_rule) {
    std::string target = !to.output.empty() ? to.output : from_stdin ? "-" : line.script;
    return write_stdout(depfile_text(target, deps));
  }
  std::vector<side_output> sides;
  if (depfile) sides.push_back({&*depfile, depfile_text(to.output, deps)});
  if (linemap) sides.push_back({&*linemap, map->text(text)});
  write_outputs(script ? &*script : nullptr, text, output_mode(text, main), sides);
}
