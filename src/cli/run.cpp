// One link from the command line: outputs settled, the session set up, the
// link, and the outputs written all or none.
#include "run.hpp"

#include <unistd.h>

#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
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
#include "vesk/signals.hpp"

namespace {

// A file written beside the linked script: the dependency file or the line map.
struct side_output {
  output_file* file;
  std::string text;
};

// Writes the linked script, then the side outputs. Where they replace regular
// files, all are replaced or none: the sides are put in place only after the
// script (into a descriptor or device, such as a FIFO that waits for its
// reader, after its write is complete), and an error or a signal while they
// are put in place brings back what was there.
void write_outputs(output_file& script, const std::string& text, mode_t mode,
                   const std::vector<side_output>& sides) {
  for (const side_output& side : sides)
    if (!side.file->writes_now()) side.file->write(side.text, output_mode("", ""));
  script.write(text, mode);
  std::vector<output_file*> committed;
  try {
    script.commit();
    committed.push_back(&script);
    for (const side_output& side : sides) {
      if (side.file->writes_now()) side.file->write(side.text, output_mode("", ""));
      side.file->commit();
      committed.push_back(side.file);
    }
  } catch (...) {
    vesk::signal_block block;
    for (auto it = committed.rbegin(); it != committed.rend(); ++it) (*it)->roll_back();
    throw;
  }
  // Final for all at once: no signal puts back some and not others.
  vesk::signal_block block;
  for (output_file* out : committed) out->finish();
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
  if (!to.make_rule) script.emplace(to.output.empty() ? "-" : to.output, "output file");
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
    // A map that replaces a regular file is written as the link goes, into
    // the unnamed file that is put in place with the script, rather than held.
    if (script && linemap->open_early())
      map->send_to([&linemap](std::string_view piece) { linemap->append(piece); });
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
  // Nothing is written after a warning that --werror made an error.
  if (session.warnings_failed > 0)
    throw std::runtime_error("warnings are treated as errors (--werror)");
  std::string main = from_stdin ? "" : name;
  std::vector<std::string> deps = dependencies(session.places.shown(main),
                                               session.registry.files_read());
  const std::vector<std::string> targets = to.make_targets.empty()
                                               ? std::vector<std::string>{to.output}
                                               : to.make_targets;
  if (to.make_rule) return write_stdout(depfile_text(targets, deps));
  std::vector<side_output> sides;
  if (depfile) sides.push_back({&*depfile, depfile_text(targets, deps)});
  // The map names the file that the script goes to, for messages about it.
  if (linemap) sides.push_back({&*linemap, map->text(text, script->file_path())});
  write_outputs(*script, text, output_mode(text, main), sides);
}
