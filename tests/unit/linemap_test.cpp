// The line map of texts linked in both modes: the source line of each output line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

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
// Commands at the given lines of a text, blank lines between them: each
// entry takes its number from the entry before, whose digits may carry.
TEST(LineMap, NumbersAcrossDigits) {
  const std::vector<std::vector<int>> cases = {
      {8, 9, 10, 11},       {98, 99, 100, 101, 102}, {7, 99, 105, 999, 1000, 1009, 1010},
      {995, 1004},           // a jump that carries out of the digits
      {1095, 1105, 1999},    // one that carries inside them
      {9999, 10000, 10099},  // a new digit, then a jump over many
  };
  for (const std::vector<int>& lines : cases) {
    std::string text, expected;
    for (int line : lines) {
      int blank = line - 1 - static_cast<int>(std::count(text.begin(), text.end(), '\n'));
      text.append(static_cast<size_t>(blank), '\n');
      text += "a\n";
      expected += (expected.empty() ? "" : " ") + std::to_string(line);
    }
    for (bool minimize : {false, true}) {
      SCOPED_TRACE(expected + (minimize ? " (minimized)" : ""));
      EXPECT_EQ(lines_of(link_mapped(text, minimize).map), expected);
    }
  }
}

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

// Each position of a text looked up, in whatever order, is on the line that
// the newlines before it give: onwards, a little back, far back past
// several of the counts kept, and past the end.
TEST(LineMap, LinesOfPositions) {
  std::string lines;
  for (int k = 0; k < 3000; ++k) lines += std::string(static_cast<size_t>(k % 7), 'x') + '\n';
  std::string long_line = "a\n" + std::string(20000, 'y') + "\nb\n\n";
  // Newlines at 4096 and 12288, where counts are kept.
  std::string at_points = std::string(4096, 'x') + '\n' + std::string(8191, 'y') + "\nz\n" +
                          std::string(6000, 'w') + '\n';
  auto size = [](const std::string& t) { return static_cast<uint32_t>(t.size()); };
  auto line_of = [](const std::string& t, uint32_t pos) {
    return static_cast<uint32_t>(
        std::count(t.begin(), t.begin() + std::min<size_t>(pos, t.size()), '\n') + 1);
  };
  std::vector<uint32_t> scattered;
  uint32_t x = 7;
  for (int k = 0; k < 2000; ++k) scattered.push_back((x = x * 1103515245 + 12345) % 13000);
  struct walk {
    const char* what;
    const std::string* text;
    std::vector<uint32_t> positions;
  };
  const std::string empty, one = "abc", newlines = "\n\n\n";
  const walk walks[] = {
      {"empty", &empty, {0, 0, 5, 0}},
      {"no newline", &one, {0, 2, 3, 1, 9, 0}},
      {"only newlines", &newlines, {0, 1, 2, 3, 4, 2, 0, 3}},
      {"onwards",
       &lines,
       {0, 1, 5, 6, 7, 100, 4095, 4096, 4097, 9000, size(lines), size(lines) + 8}},
      {"a little back", &lines, {500, 499, 480, 481, 90, 3000, 2999, 1000, 1001}},
      {"far back", &lines, {11000, 2, 9000, 4096, 4095, 8192, 12, size(lines), 0}},
      {"scattered", &lines, scattered},
      {"newlines where counts are kept",
       &at_points,
       {12290, 4096, 4097, 12290, 12288, 12289, 4095, 18000, 8192, 18000, 12288, 18400, 12289,
        4097}},
      {"in a long line",
       &long_line,
       {0, 1, 2, 3, 15000, 20001, 20002, 20003, 20004, 20005, 6000, 1, 2, 19000, 20004, 1}},
  };
  for (const walk& w : walks) {
    SCOPED_TRACE(w.what);
    line_map map;
    map.enter("m.sh", *w.text, false);
    for (uint32_t pos : w.positions) {
      SCOPED_TRACE(pos);
      map_mark m{};
      ASSERT_TRUE(map.locate(pos, map_mark::begins, m));
      EXPECT_EQ(m.file, 0u);
      EXPECT_EQ(m.line, line_of(*w.text, pos));
    }
  }
}

// A text replaced in place after it opened, as the quotes of `%include -d`
// replace it, takes its lines from the new text, whatever was looked up in
// the old one; a text that records nothing is looked up in none.
TEST(LineMap, LinesOfATextReplaced) {
  std::string text = "a\nb\nc\nd\n";
  line_map map;
  map.enter("m.sh", text, false);
  map_mark m{};
  ASSERT_TRUE(map.locate(7, map_mark::begins, m));
  EXPECT_EQ(m.line, 4u);
  text = "\"a\n\\\"b\nc\nd\"\n";
  map.text_changed();
  for (auto [pos, line] :
       {std::pair{0u, 1u}, {3u, 2u}, {9u, 4u}, {2u, 1u}, {7u, 3u}, {6u, 2u}, {12u, 5u}}) {
    SCOPED_TRACE(pos);
    ASSERT_TRUE(map.locate(pos, map_mark::begins, m));
    EXPECT_EQ(m.line, line);
  }
  map.enter("out", "x\ny\n", true);
  EXPECT_FALSE(map.locate(2, map_mark::begins, m));
  map.leave();
  EXPECT_TRUE(map.locate(2, map_mark::begins, m));
}

// The map sent in pieces, however small, is the map held whole, each piece
// whole entries; `text` gives the entries not sent yet.
TEST(LineMap, SentInPieces) {
  std::string text;
  for (int k = 0; k < 400; ++k) text += k % 3 == 0 ? "\n" : "a" + std::to_string(k) + " | b\n";
  text += "f() {\n  x\n}\n";
  for (bool minimize : {false, true}) {
    line_map whole;
    std::string out = link_text(text, minimize, &whole);
    std::string expected = whole.text(out, "/o/app.sh");
    for (size_t piece : {size_t{1}, size_t{10}, size_t{1000}, size_t{1} << 20}) {
      SCOPED_TRACE(std::to_string(piece) + (minimize ? " (minimized)" : ""));
      line_map map;
      std::vector<std::string> pieces;
      map.send_to([&](std::string_view p) { pieces.emplace_back(p); }, piece);
      ASSERT_EQ(link_text(text, minimize, &map), out);
      std::string rest = map.text(out, "/o/app.sh");
      std::string sent;
      for (const std::string& p : pieces) {
        EXPECT_GE(p.size(), piece);
        EXPECT_EQ(p.back(), '\n');
        sent += p;
      }
      EXPECT_EQ(sent + rest, expected);
      EXPECT_EQ(piece > expected.size(), pieces.empty());
    }
  }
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
