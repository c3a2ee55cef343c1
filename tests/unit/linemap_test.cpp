// The line map of texts linked in both modes: the source line of each output line.
#include <gtest/gtest.h>

#include <algorithm>
#include <span>

#include "linemap.hpp"
#include "link.hpp"
#include "locate.hpp"
#include "session.hpp"

namespace {

struct linked {
  std::string out;
  std::string map;
};

// The text linked as the main script of a session of its own.
std::string link_text(const std::string& text, bool minimize, line_map* map,
                      const std::string& name = "m.sh", const link_options& other = {}) {
  link_options options = other;
  options.minimize = minimize;
  link_session session(options);
  session.map = map;
  source_scope scope(session, source_scope::main, name, text);
  return linker(session).link_script(scope);
}

linked link_mapped(const std::string& text, bool minimize, const link_options& other = {}) {
  line_map map;
  linked result;
  result.out = link_text(text, minimize, &map, "m.sh", other);
  result.map = map.text(result.out);
  return result;
}

// "m.sh:1\nm.sh:3\n" as "1 3".
std::string lines_of(const std::string& map) {
  std::string lines;
  for (size_t at = 0; at < map.size(); at = map.find('\n', at) + 1) {
    EXPECT_EQ(map.compare(at, 5, "m.sh:"), 0) << map;
    if (!lines.empty()) lines += ' ';
    lines += map.substr(at + 5, map.find('\n', at) - at - 5);
  }
  return lines;
}

struct Case {
  std::string text;
  std::string normal;  // the source line of each output line
  std::string minimized;
};

// Each case linked in both modes gives its lines, one entry per output line.
void expect_maps(std::span<const Case> cases, const link_options& options = {}) {
  for (const Case& c : cases) {
    for (bool minimize : {false, true}) {
      SCOPED_TRACE(c.text + (minimize ? " (minimized)" : ""));
      linked l = link_mapped(c.text, minimize, options);
      EXPECT_EQ(lines_of(l.map), minimize ? c.minimized : c.normal) << l.out;
      EXPECT_EQ(std::count(l.map.begin(), l.map.end(), '\n'),
                std::count(l.out.begin(), l.out.end(), '\n') + (l.out.back() != '\n'));
    }
  }
}

TEST(LineMap, BothModes) {
  const Case cases[] = {
      // Blank lines and comments are dropped; the shebang line is the first.
      {"#!/bin/sh\n# c\na\n\nb\n", "1 3 5", "1 3 5"},
      // The lines of a body go on from its command; a closing token from the last.
      {"f() {\n  x\n  y\n}\n", "1 1 2 3 4", "1 2 3 4"},
      {"{ x; } >out\nz\n", "1 1 2 2", "1 1 2 2"},
      // Minimized "( (" gets a blank inserted: the lines after it keep their sources.
      {"( (a)\n  b )\nc\n", "1 1 1 2 2 3 3", "1 2 3"},
      {"x &\n>f y\n", "1 2", "2"},
      // A command on several lines: a quoted newline, a here-document body.
      {"echo \"a\nb\" | c\nd\n", "1 2 3", "1 2 3"},
      {"cat <<E; x\nbody\nE\ny\n", "1 2 3 1 4", "1 2 3 1 4"},
      {"case $v in\n  a) x;;\n  b)\n    y;;\nesac\n", "1 2 2 3 4 4 5 6", "1 2 4 5"},
      // What %resolve prints is the command's, however many lines; the next goes on.
      {"a\nv=$(%resolve printf '1\\n2\\n3')\nb\n", "1 2 2 2 3", "1 2 2 2 3"},
      {"a\n%resolve -p echo 'x; y'\nb\n", "1 2 2 3", "1 2 2 3"},
      // The closing line of a substitution is the last command that bash
      // reports there, its lists joined by ';'; in one that bash writes over
      // lines (a compound, a here-document) the last before those lines.
      {"v=$(a; b)\nc\n", "1 1 1 1 2", "1 1 2"},
      {"v=$(a\n  b)\nc\n", "1 1 2 2 3", "1 2 3"},
      {"v=$(a\n  if b\n  then c\n  fi)\n", "1 1 2 3 4 2", "1 2 3 2"},
      {"v=$(a \"$(b\n c)\")\n", "1 1 1 2 2 2", "1 2"},
      // An expansion of nothing leaves no line; one that fills a body with ':'.
      {"a\n%resolve true\nb\n", "1 3", "1 3"},
      {"{\n  %resolve true\n}\n", "1 2 3", "1 2 3"},
  };
  expect_maps(cases);
}

// With --bash, each word of a compound that starts a line maps to its own
// line, where bash reports the compound's redirections; its body's commands
// map to theirs.
TEST(LineMap, BashCompounds) {
  const Case cases[] = {
      {"if a; then b; fi\n", "1 1 1 1", "1 1 1"},
      {"while false; do\n  x\ndone >f\n", "1 1 2 3", "1 1 2 3"},
      {"if a\nthen\n  b\nelse c\nfi\nd\n", "1 2 3 4 4 5 6", "1 2 3 4 5 6"},
      {"function f {\n  x\n}\n", "1 2 3", "1 2 3"},
      {"for i in a\ndo\n  if b\n  then\n    c\n  fi\ndone\n", "1 2 3 4 5 6 7", "1 2 3 4 5 6 7"},
      // A here-document body waits for the line of "do", which stays on the line of "for".
      {"cat <<E && for i in a; do b; done\nx\nE\nc\n", "1 2 3 1 1 4", "1 2 3 1 4"},
  };
  link_options bash;
  bash.bash = true;
  expect_maps(cases, bash);
}

// The comment lines kept at the head of the script map to their own lines.
TEST(LineMap, KeptHeader) {
  const Case cases[] = {
      {"#!/bin/sh\n# a\n  # b\nx\n# c\ny\n", "1 2 3 4 6", "1 2 3 4 6"},
      {"# a\n\n# b\nx\n", "1 4", "1 4"},
      {"x\n# a\n", "1", "1"},
  };
  link_options keep;
  keep.keep_header = true;
  expect_maps(cases, keep);
}

// Without a map being recorded, the hooks record nothing and change nothing.
TEST(LineMap, OnlyWhileRecording) {
  std::string text = "( (a)\n  b )\n";
  EXPECT_EQ(link_text(text, false, nullptr), link_mapped(text, false).out);
}

// The last line that names the output reads back to the same path, which no
// entry can be taken for.
TEST(LineMap, NamesTheOutput) {
  const std::string paths[] = {"/o/app.sh", "/o/it's.sh", "/o/a:12", "/o/''"};
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    line_map map;
    std::string text = map.text(link_text("a\n", false, &map), path);
    ASSERT_EQ(text.compare(0, 7, "m.sh:1\n"), 0);
    std::string last = text.substr(7, text.size() - 8);
    EXPECT_EQ(text.back(), '\n');
    EXPECT_EQ(map_output(last), path);
    EXPECT_EQ(map_output("m.sh:1"), std::nullopt);
  }
  EXPECT_EQ(map_output_line("/o/x\ny"), "# output '/o/x\\ny'\n");
}

TEST(LineMap, NamesEscaped) {
  line_map map;
  EXPECT_EQ(map.text(link_text("a\n", false, &map, "m\x01.sh")), "m\\x01.sh:1\n");
}

}  // namespace
