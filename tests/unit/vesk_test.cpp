// The utility layer: option sets, child processes, descriptors and located errors.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "vesk.hpp"

namespace {

using words = std::vector<std::string>;

// Flags h, m, C, a long-only flag, and three options that take a value.
vesk::option_set sample_set() {
  // The set is returned by value, so a case that calls this starts with options no earlier process
  // call has marked or given values.
  vesk::option_set set;
  // The order here is relied on: the expected keys and the help listings follow it, and Find
  // expects help-commands at index 3. The 'f' option has no long name, and two others have no
  // letter, so lookups by either kind of name meet an option lacking it.
  set.add(vesk::option('h', "help", false, "Display this help message", "arg"),
          vesk::option('m', "minimize", false, "Minimize code", "arg"),
          vesk::option('C', "no-cd", false, "Don't change directories", "arg"),
          vesk::option("help-commands", false, "Print help for linker commands", "arg"),
          vesk::option('f', true, "Read from a file", "file"),
          vesk::option('o', "output", true, "Write to a file", "path"),
          vesk::option("level", true, "Set the level", "n"));
  return set;
}

// The key of an option in the expectations: its letter, or its long name.
std::string key(const vesk::option& o) {
  // A long-only option has short_name 0 and so falls through to its long name: 'o' with "output"
  // gives "o", while the option "level" gives "level".
  return o.short_name ? std::string(1, o.short_name) : o.long_name;
}

// Each row gives the words of a command line, the three settings, and what must be left over as
// operands, marked as activated and stored as values.
TEST(VeskOptions, Process) {
  struct Case {
    words in;
    // These are passed as a braced list to process, in this same order, so the order matters there
    // too.
    bool ignore_unknown, stop_at_operand, keep_double_dash;
    words operands;
    words activated;                            // keys, in the order of the set
    std::map<std::string, std::string> values;  // key -> value, for value options
  };
  // In a cluster, letters are read from the left until one takes a value, which then claims the
  // rest of the word: "-mfin.sh" marks m and gives f "in.sh", while "-fm" gives f the value "m"
  // and leaves m unmarked. If nothing is left of the word, the next word is the value, even "-m"
  // or "--". With both ignore_unknown and stop_at_operand set, the unknown "-x" counts as the
  // first operand, so the "-m" after it is left alone.
  const std::vector<Case> cases = {
      {{"-m", "main.sh"}, false, false, false, {"main.sh"}, {"m"}, {}},
      {{"--minimize", "--no-cd", "a", "b"}, false, false, false, {"a", "b"}, {"m", "C"}, {}},
      {{"--help-commands"}, false, false, false, {}, {"help-commands"}, {}},
      {{"-mC", "x"}, false, false, false, {"x"}, {"m", "C"}, {}},
      {{"a", "-m", "b", "--help"}, false, false, false, {"a", "b"}, {"h", "m"}, {}},
      {{"-m", "--", "-C", "x"}, false, false, false, {"-C", "x"}, {"m"}, {}},
      {{"-m", "--", "-C", "x"}, false, false, true, {"--", "-C", "x"}, {"m"}, {}},
      {{"-", "-m"}, false, false, false, {"-"}, {"m"}, {}},
      {{}, false, false, false, {}, {}, {}},
      // The first operand ends the options.
      {{"-m", "-C", "cat", "-h", "--", "x"},
       false,
       true,
       false,
       {"cat", "-h", "--", "x"},
       {"m", "C"},
       {}},
      {{"a", "-q"}, false, true, false, {"a", "-q"}, {}, {}},
      {{"-m", "--", "-C"}, false, true, false, {"-C"}, {"m"}, {}},
      {{"-m", "--", "-C"}, false, true, true, {"--", "-C"}, {"m"}, {}},
      // Unknown words stay operands; a cluster with an unknown letter marks nothing.
      {{"-x", "--bogus", "-m", "--bogus=1", "a"},
       true,
       false,
       false,
       {"-x", "--bogus", "--bogus=1", "a"},
       {"m"},
       {}},
      {{"-Cq", "-fx"}, true, false, false, {"-Cq"}, {"f"}, {{"f", "x"}}},
      {{"-x", "-m"}, true, true, false, {"-x", "-m"}, {}, {}},
      // Values: separate word, rest of the word, inside a cluster, --name=value.
      {{"-f", "in.sh", "a"}, false, false, false, {"a"}, {"f"}, {{"f", "in.sh"}}},
      {{"-fin.sh"}, false, false, false, {}, {"f"}, {{"f", "in.sh"}}},
      {{"-mfin.sh"}, false, false, false, {}, {"m", "f"}, {{"f", "in.sh"}}},
      {{"-mf", "x", "y"}, false, false, false, {"y"}, {"m", "f"}, {{"f", "x"}}},
      {{"-fm"}, false, false, false, {}, {"f"}, {{"f", "m"}}},
      {{"-f", "-m"}, false, false, false, {}, {"f"}, {{"f", "-m"}}},
      {{"-f", "--"}, false, false, false, {}, {"f"}, {{"f", "--"}}},
      {{"--output=o.txt", "--level", "4", "z"},
       false,
       false,
       false,
       {"z"},
       {"o", "level"},
       {{"o", "o.txt"}, {"level", "4"}}},
      {{"--output=a=b"}, false, false, false, {}, {"o"}, {{"o", "a=b"}}},
      {{"--output="}, false, false, false, {}, {"o"}, {{"o", ""}}},
      {{"-o", "first", "--output", "last"}, false, false, false, {}, {"o"}, {{"o", "last"}}},
      {{"-f", "v", "cmd", "-m"}, false, true, false, {"cmd", "-m"}, {"f"}, {{"f", "v"}}},
  };
  for (const Case& c : cases) {
    std::string trace;
    for (const std::string& w : c.in) trace += "[" + w + "] ";
    // The trace ends in the three settings as digits, so "[-m] [--] [-C] 011" names the row that
    // stops at an operand and keeps the double dash.
    SCOPED_TRACE(trace + std::to_string(c.ignore_unknown) + std::to_string(c.stop_at_operand) +
                 std::to_string(c.keep_double_dash));
    vesk::option_set set = sample_set();
    EXPECT_EQ(set.process(c.in, {c.ignore_unknown, c.stop_at_operand, c.keep_double_dash}),
              c.operands);
    // Walking the set rather than the input gives the order of adding: {"a", "-m", "b", "--help"}
    // yields h before m.
    words activated;
    for (const vesk::option& o : set.options)
      if (o.activated) activated.push_back(key(o));
    EXPECT_EQ(activated, c.activated);
    for (const auto& [k, v] : c.values) {
      // A key of one letter is looked up as a char and a longer one as a long name, matching what
      // key() produces. The null check below is fatal because the value is read through the
      // pointer next.
      const vesk::option* o = k.size() == 1 ? set.find(k[0]) : set.find(k);
      ASSERT_NE(o, nullptr);
      EXPECT_EQ(o->value, v) << k;
    }
  }
}

// A repeated option keeps every value in order, in all the spellings; the
// next process starts the list afresh.
TEST(VeskOptions, ProcessKeepsEveryValue) {
  vesk::option_set set = sample_set();
  // The word "-mfb" marks m and gives f the value "b"; "x" is an operand and adds nothing. The
  // empty word after the third -f is a real value, so f ends with three values, the last of them
  // empty.
  set.process({"-f", "a", "-mfb", "x", "-f", "", "--output=o1", "--output", "o2"});
  EXPECT_EQ(set.find('f')->values, (words{"a", "b", ""}));
  EXPECT_EQ(set.find('o')->values, (words{"o1", "o2"}));
  EXPECT_TRUE(set.find("level")->values.empty());
  // The second call does not mention -o, yet its list must be emptied too, so clearing cannot be
  // limited to the options that occur again.
  set.process({"-f", "c"});
  EXPECT_EQ(set.find('f')->values, words{"c"});
  EXPECT_TRUE(set.find('o')->values.empty());
}

// The same set is processed twice on purpose: marks from the first call must not survive into the
// second, where only -C occurs.
TEST(VeskOptions, ProcessResetsActivated) {
  vesk::option_set set = sample_set();
  set.process({"-m", "-h"});
  ASSERT_TRUE(set.find('m')->activated);
  EXPECT_EQ(set.process({"-C", "x"}), words{"x"});
  EXPECT_FALSE(set.find('m')->activated);
  EXPECT_FALSE(set.find('h')->activated);
  EXPECT_TRUE(set.find('C')->activated);
}

TEST(VeskOptions, ProcessErrors) {
  struct Case {
    words in;
    bool ignore_unknown, stop_at_operand;
    // Both the message and the word quote the argument as it was written: for "-mq" the error
    // names the whole cluster, not just the letter q.
    std::string message;
    std::string word;
  };
  // The ignore_unknown row shows that the setting covers unknown names alone: a known option
  // without its value is still an error. The stop_at_operand row shows that an unknown option
  // standing before the first operand is still refused.
  const std::vector<Case> cases = {
      {{"-q"}, false, false, "unknown option '-q'", "-q"},
      {{"-mq"}, false, false, "unknown option '-mq'", "-mq"},
      {{"a", "--bogus"}, false, false, "unknown option '--bogus'", "--bogus"},
      {{"--bogus=1"}, false, false, "unknown option '--bogus=1'", "--bogus=1"},
      {{"---m"}, false, false, "unknown option '---m'", "---m"},
      {{"-q", "x"}, false, true, "unknown option '-q'", "-q"},
      {{"-f"}, false, false, "option '-f' needs a value", "-f"},
      {{"-mf"}, false, false, "option '-mf' needs a value", "-mf"},
      {{"x", "--output"}, true, false, "option '--output' needs a value", "--output"},
      {{"--minimize=1"}, false, false, "option '--minimize=1' takes no value", "--minimize=1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    vesk::option_set set = sample_set();
    try {
      set.process(c.in, {c.ignore_unknown, c.stop_at_operand});
      // Reached only when process returns normally, which would otherwise let a row pass without
      // checking anything.
      ADD_FAILURE() << "no option_error";
    } catch (const vesk::option_error& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
      EXPECT_EQ(e.word, c.word);
    }
  }
}

// Long names after one dash, as cpp's -MT: matched before a cluster of short
// options, a value joined or in the next word.
TEST(VeskOptions, SingleDash) {
  struct Case {
    words in;
    words operands;
    words targets;        // the values of -MT
    bool m, d;            // -M and -MD occurred
    std::string message;  // of the option_error; empty for none
  };
  // The joined form "-MTa" gives MT the value "a", and a following "-b" or "--" is taken as a
  // value as well. "-MDx" fails because MD takes no value and the set has no letter D for a
  // cluster. Two dashes do not reach these names, so "--MT" is unknown, and after "--" the word
  // "-MT" is an operand.
  const std::vector<Case> cases = {
      {{"-MT", "a", "x"}, {"x"}, {"a"}, false, false, ""},
      {{"-MTa", "-M", "-MT", "-b"}, {}, {"a", "-b"}, true, false, ""},
      {{"-MT", "--"}, {}, {"--"}, false, false, ""},
      {{"-MD", "-M"}, {}, {}, true, true, ""},
      {{"--", "-MT", "a"}, {"-MT", "a"}, {}, false, false, ""},
      {{"-MT"}, {}, {}, false, false, "option '-MT' needs a value"},
      {{"--MT", "a"}, {}, {}, false, false, "unknown option '--MT'"},
      {{"-MDx"}, {}, {}, false, false, "unknown option '-MDx'"},
      {{"-MX"}, {}, {}, false, false, "unknown option '-MX'"},
  };
  for (const Case& c : cases) {
    std::string trace;
    for (const std::string& w : c.in) trace += "[" + w + "] ";
    SCOPED_TRACE(trace);
    vesk::option_set set;
    // The short M shares its letter with both long names, so reading "-MT" as a cluster starting
    // with M would give a different result from matching the long name first.
    set.add(vesk::option('M', false, "Rule", "arg"),
            vesk::single_dash_option("MT", true, "Target", "TARGET"),
            vesk::single_dash_option("MD", false, "Also", "arg"));
    try {
      EXPECT_EQ(set.process(c.in), c.operands);
      // Getting here means nothing was thrown, so a row that expects a message fails at this
      // point.
      EXPECT_EQ(c.message, "");
    } catch (const vesk::option_error& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
      // The marks and values are not compared after an error; the rows with a message leave those
      // fields at their defaults.
      continue;
    }
    EXPECT_EQ(set.find("MT")->values, c.targets);
    EXPECT_EQ(set.find('M')->activated, c.m);
    EXPECT_EQ(set.find("MD")->activated, c.d);
  }
  vesk::option_set set;
  set.add(vesk::option('M', false, "Rule", "arg"),
          vesk::single_dash_option("MT", true, "Target", "TARGET"));
  // The width covers the name column without the indent: "-MT <TARGET>" is 12 characters, and one
  // space brings it to 13. "-M" gets 11 spaces to reach the same column.
  EXPECT_EQ(set.help_listing(3, 13), "   -M           Rule\n   -MT <TARGET> Target\n");
}

TEST(VeskOptions, Find) {
  vesk::option_set set = sample_set();
  ASSERT_NE(set.find('m'), nullptr);
  EXPECT_EQ(set.find('m')->long_name, "minimize");
  // Both lookups must return the same address, the one element in the set, not two equal copies.
  EXPECT_EQ(set.find("no-cd"), set.find('C'));
  ASSERT_NE(set.find("help-commands"), nullptr);
  EXPECT_EQ(set.find("help-commands")->short_name, 0);
  EXPECT_TRUE(set.find('f')->takes_value);
  EXPECT_EQ(set.find('z'), nullptr);
  EXPECT_EQ(set.find("zz"), nullptr);
  // The stored letter of a long-only option is itself 0, so a plain comparison would match
  // "help-commands" here.
  EXPECT_EQ(set.find('\0'), nullptr);  // long-only options have no letter
  // The 'f' option has an empty long name, so an empty name must be turned away and not matched
  // against it.
  EXPECT_EQ(set.find(std::string()), nullptr);
  EXPECT_EQ(set.options.size(), 7u);
  EXPECT_EQ(set.options[3].long_name, "help-commands");  // added in order
}

TEST(VeskOptions, HelpListing) {
  struct Case {
    int indent, width;
    std::string expected;
  };
  // At width 20 the longest entry, "-o, --output <path>", has 19 characters and still gets its one
  // space of padding. The value name appears in angle brackets just for options that take a value,
  // so the "arg" given to the flags is not printed.
  const std::vector<Case> cases = {
      {3, 20,
       "   -h, --help          Display this help message\n"
       "   -m, --minimize      Minimize code\n"
       "   -C, --no-cd         Don't change directories\n"
       "   --help-commands     Print help for linker commands\n"
       "   -f <file>           Read from a file\n"
       "   -o, --output <path> Write to a file\n"
       "   --level <n>         Set the level\n"},
      // Names wider than the column still get one space.
      {3, 7,
       "   -h, --help Display this help message\n"
       "   -m, --minimize Minimize code\n"
       "   -C, --no-cd Don't change directories\n"
       "   --help-commands Print help for linker commands\n"
       "   -f <file> Read from a file\n"
       "   -o, --output <path> Write to a file\n"
       "   --level <n> Set the level\n"},
      {0, 0,
       "-h, --help Display this help message\n"
       "-m, --minimize Minimize code\n"
       "-C, --no-cd Don't change directories\n"
       "--help-commands Print help for linker commands\n"
       "-f <file> Read from a file\n"
       "-o, --output <path> Write to a file\n"
       "--level <n> Set the level\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.indent) + "/" + std::to_string(c.width));
    EXPECT_EQ(sample_set().help_listing(c.indent, c.width), c.expected);
  }

  vesk::option_set short_only;
  short_only.add(vesk::option('s', false, "Quote", "arg"), vesk::option('r', false, "Raw", "arg"));
  // With no long name there is no comma after the letter: "-s" and five spaces fill the 7 columns
  // that follow the indent of 3.
  EXPECT_EQ(short_only.help_listing(3, 7), "   -s     Quote\n   -r     Raw\n");
  EXPECT_EQ(vesk::option_set().help_listing(3, 7), "");
}

TEST(VeskOptions, ArgVector) {
  char prog[] = "shlink", m[] = "-m", file[] = "a b.sh";
  char* argv[] = {prog, m, file, nullptr};
  // The program name in argv[0] is dropped and a word containing a space stays one word.
  EXPECT_EQ(vesk::argVector(3, argv), (words{"-m", "a b.sh"}));
  EXPECT_TRUE(vesk::argVector(1, argv).empty());
  // An argc of 0 is a case of its own: skipping the program name must not turn the count negative.
  EXPECT_TRUE(vesk::argVector(0, argv).empty());
}

// The entries of /proc/self/fd, not counting the one the listing itself opens.
int open_fds() {
  DIR* dir = opendir("/proc/self/fd");
  // A failed listing gives -1, which NoDescriptorLeaks turns away before comparing. That test
  // looks at the difference between two counts, so entries present in both listings cancel out.
  if (!dir) return -1;
  int n = 0;
  while (readdir(dir)) ++n;
  closedir(dir);
  return n;
}

// True when this process has no child left to reap.
bool no_children() {
  int status;
  // With WNOHANG the call returns 0 while a child is still running and a process id when it has
  // just reaped one. Only -1 with ECHILD means there is none, so a leftover zombie also makes this
  // false.
  return waitpid(-1, &status, WNOHANG) < 0 && errno == ECHILD;
}

TEST(VeskProcess, ShOutput) {
  struct Case {
    std::string command;
    std::string output;
  };
  // Trailing newlines are kept, unlike in a shell's command substitution. The string with the NUL
  // is built with its length of 5, since a plain literal would end at the NUL. The last row shows
  // that a failing command does not cost its output.
  const std::vector<Case> cases = {
      {"printf 'a\\nb\\n'", "a\nb\n"},
      {"printf abc", "abc"},
      {"echo one; echo two", "one\ntwo\n"},
      {"printf 'x\\000y\\n\\n'", std::string("x\0y\n\n", 5)},
      {"true", ""},
      {"echo out; exit 5", "out\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    EXPECT_EQ(vesk::sh(c.command), c.output);
    EXPECT_EQ(vesk::shp(c.command).output, c.output);
  }
}

TEST(VeskProcess, Status) {
  struct Case {
    std::string command;
    int status;
  };
  // A child ended by a signal reports 128 plus the signal number, as shells do: SIGKILL gives 137
  // and SIGTERM 143. The value 255 is the largest an exit status can hold.
  const std::vector<Case> cases = {
      {"exit 0", 0},
      {"exit 3", 3},
      {"exit 255", 255},
      {"false", 1},
      {"kill -9 $$", 128 + 9},
      {"kill -TERM $$", 128 + 15},
      {"echo partial; kill -9 $$", 128 + 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    EXPECT_EQ(vesk::shp(c.command).status, c.status);
  }
  // What the child wrote before it was killed is still returned.
  EXPECT_EQ(vesk::shp("echo partial; kill -9 $$").output, "partial\n");
  EXPECT_TRUE(no_children());
}

// Output past the limit is cut there and the child ended, whether it goes on
// writing or not; within the limit nothing is cut.
TEST(VeskProcess, OutputLimit) {
  struct Case {
    std::string command;
    size_t limit;
    std::string output;
    bool cut;
  };
  // The child running "yes" never stops by itself, while the second one writes 7 bytes and then
  // keeps the pipe open in silence; waiting for its end would take 1000 seconds. The exec puts
  // sleep in the shell's own process, so ending that process closes the pipe. Output exactly as
  // long as the limit, 4 bytes for "abc" and its newline, is not cut.
  std::vector<Case> cases = {
      {"yes", 5, "y\ny\ny", true},
      {"echo abcdef; exec sleep 1000", 3, "abc", true},
      {"echo abc", 4, "abc\n", false},
      {"printf abc", 3, "abc", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    vesk::run_result r = vesk::shp(c.command, c.limit);
    EXPECT_EQ(r.output, c.output);
    EXPECT_EQ(r.cut, c.cut);
  }
  // Children that were ended early have to be reaped as well.
  EXPECT_TRUE(no_children());
}

TEST(VeskProcess, ChildLimit) {
  // The count goes on through the whole test process, so the limit is set relative to it: one more
  // child fits and the second is refused.
  const size_t limit = vesk::children_started() + 1;
  vesk::limit_children(limit);
  EXPECT_EQ(vesk::exec("true").status, 0);
  try {
    vesk::exec("true");
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), "cannot run 'true': more than " + std::to_string(limit) +
                                         " child processes in one run");
  }
  // The limit outlives this test, so it is lifted again; otherwise later tests in the same process
  // could not start children.
  vesk::limit_children(SIZE_MAX);
  EXPECT_EQ(vesk::exec("true").status, 0);
}

TEST(VeskProcess, ExecPassesArgumentsWithoutShell) {
  // The program printf repeats its format for each argument, so the bars show where one argument
  // ends. The space, the variable and the star arrive as they are because no shell reads them.
  vesk::run_result r = vesk::exec("printf", "%s|", "a b", std::string("$HOME"), "*");
  EXPECT_EQ(r.output, "a b|$HOME|*|");
  EXPECT_EQ(r.status, 0);
  // A vector among the arguments is spread into separate ones, so sh receives -c and its script as
  // two words.
  EXPECT_EQ(vesk::exec("sh", words{"-c", "exit 3"}).status, 3);
  EXPECT_EQ(vesk::exec("dirname", "dir/sub/main.sh").output, "dir/sub\n");
  EXPECT_EQ(vesk::exec("/bin/echo", "abs").output, "abs\n");
  EXPECT_EQ(vesk::exec("echo").output, "\n");
}

TEST(VeskProcess, StdinAndStderrPassThrough) {
  // The capture redirects descriptor 2 itself, so it also sees what a child writes to the standard
  // error it inherited.
  testing::internal::CaptureStderr();
  std::string out = vesk::sh("echo err >&2; echo out");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "err\n");
  EXPECT_EQ(out, "out\n");

  int input[2];
  ASSERT_EQ(pipe(input), 0);
  ASSERT_EQ(write(input[1], "in\n", 3), 3);
  // Once the last write end is closed, the child's cat meets the end of input after the one line;
  // with it open, cat would wait forever. The 3 bytes fit in the pipe's buffer, so the write
  // before needs no reader.
  close(input[1]);
  int saved = dup(STDIN_FILENO);
  dup2(input[0], STDIN_FILENO);
  close(input[0]);
  out = vesk::sh("read line; echo \"got $line\"; cat");
  // The real standard input is put back before the result is checked, so later tests do not read
  // from the used-up pipe.
  dup2(saved, STDIN_FILENO);
  close(saved);
  EXPECT_EQ(out, "got in\n");
}

TEST(VeskProcess, LargeOutput) {
  // This is far more than a pipe can hold, so the output has to be read while the child is still
  // writing; waiting for its exit first would block both sides.
  const size_t size = 20 * 1000 * 1000;
  std::string out = vesk::sh("head -c " + std::to_string(size) + " /dev/zero | tr '\\0' x; echo");
  // The final echo adds one newline to the counted bytes, so a missing tail would show in the size
  // and in the last character.
  ASSERT_EQ(out.size(), size + 1);
  EXPECT_EQ(static_cast<size_t>(std::count(out.begin(), out.end(), 'x')), size);
  EXPECT_EQ(out.back(), '\n');

  vesk::run_result r = vesk::exec("head", "-c", std::to_string(size), "/dev/zero");
  EXPECT_EQ(r.output.size(), size);
  EXPECT_EQ(r.status, 0);
}

TEST(VeskProcess, MissingProgram) {
  const std::string name = "shlink-test-no-such-program";
  try {
    // A program that cannot be started is reported by an exception carrying the system's error
    // text, not by an exit status such as a shell's 127.
    vesk::exec(name, "x");
    ADD_FAILURE() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), "cannot run '" + name + "': No such file or directory");
  }
  // A name with a slash is taken as a path and fails in the same manner as one looked up in PATH.
  EXPECT_THROW(vesk::exec("./" + name), std::runtime_error);
  EXPECT_THROW(vesk::exec("/dev/null"), std::runtime_error);  // not executable
  // A failed start must not leave a child waiting to be reaped.
  EXPECT_TRUE(no_children());
}

TEST(VeskProcess, NoDescriptorLeaks) {
  int before = open_fds();
  // Rules out the -1 of a failed listing, which would compare equal to a second failure.
  ASSERT_GT(before, 0);
  // The calls cover different ways out: a normal exit, a death by signal, a direct start and a
  // start that fails.
  vesk::sh("echo x");
  vesk::shp("kill -9 $$");
  vesk::exec("printf", "y");
  EXPECT_THROW(vesk::exec("shlink-test-no-such-program"), std::runtime_error);
  EXPECT_EQ(open_fds(), before);
  EXPECT_TRUE(no_children());

  // In the child only its standard output refers to the pipe: the read end
  // does not leak into it.
  std::string count = vesk::sh(
      "p=$(readlink /proc/$$/fd/1); for f in /proc/$$/fd/*; do readlink \"$f\"; done | "
      "grep -cF \"$p\"");
  // The script compares the link of each descriptor of the shell with that of its standard output.
  // $$ keeps the main shell's id inside the pipeline, and grep needs -F because a pipe's link
  // contains square brackets. A leaked read end would have the same link and make the count 2.
  EXPECT_EQ(count, "1\n");
}

TEST(VeskProcess, ChildGetsDefaultSignals) {
  struct sigaction ignore {
  }, old_pipe{}, old_int{};
  // Ignored signals and the blocked mask are both inherited across fork and exec, so the child
  // starts with defaults only if the launcher resets them. The parent is given both kinds of state
  // to make a missing reset visible.
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &old_pipe);
  sigaction(SIGINT, &ignore, &old_int);
  sigset_t block, old_mask;
  sigemptyset(&block);
  sigaddset(&block, SIGUSR1);
  sigaddset(&block, SIGTERM);
  sigprocmask(SIG_BLOCK, &block, &old_mask);

  // Here grep itself is the child, so /proc/self/status describes the state it was started with.
  std::string ignored = vesk::exec("grep", "^SigIgn", "/proc/self/status").output;
  std::string blocked = vesk::exec("grep", "^SigBlk", "/proc/self/status").output;

  // The mask and handlers are restored before the checks, since a failing ASSERT leaves the test
  // at once and would carry the changed state into the next tests.
  sigprocmask(SIG_SETMASK, &old_mask, nullptr);
  sigaction(SIGPIPE, &old_pipe, nullptr);
  sigaction(SIGINT, &old_int, nullptr);

  // Only the classic signals 1 to 31 count: glibc's spawn itself leaves its
  // internal real-time signals ignored in every child.
  auto classic = [](const std::string& line) {
    // The line holds a hexadecimal mask after its tab, where signal n is bit n - 1. The constant
    // keeps bits 0 to 30, which are signals 1 to 31; an ignored SIGPIPE, number 13, would show as
    // 0x1000.
    return std::stoull(line.substr(line.find('\t') + 1), nullptr, 16) & 0x7fffffffull;
  };
  ASSERT_EQ(ignored.rfind("SigIgn:\t", 0), 0u) << ignored;
  ASSERT_EQ(blocked.rfind("SigBlk:\t", 0), 0u) << blocked;
  EXPECT_EQ(classic(ignored), 0u) << ignored;
  EXPECT_EQ(classic(blocked), 0u) << blocked;
}

// Whether `fd` is an open descriptor of this process.
bool is_open(int fd) { return fcntl(fd, F_GETFD) != -1; }

// A descriptor number that is free now: one that was just closed.
int closed_fd() {
  // The number stays free just until something opens a descriptor, so callers use the result right
  // away.
  int fd = dup(STDERR_FILENO);
  close(fd);
  return fd;
}

TEST(VeskFd, UniqueFdClosesOnce) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  {
    vesk::unique_fd owner(fds[0]);
    EXPECT_TRUE(owner);
    EXPECT_EQ(owner.get(), fds[0]);
  }
  // Leaving the block must have closed the descriptor through the owner's destructor.
  EXPECT_FALSE(is_open(fds[0]));

  vesk::unique_fd write_end(fds[1]);
  vesk::unique_fd moved(std::move(write_end));
  // A moved-from owner holds nothing; if it kept the number, both destructors would close it.
  EXPECT_FALSE(write_end);
  EXPECT_EQ(moved.get(), fds[1]);
  vesk::unique_fd assigned;
  assigned = std::move(moved);
  EXPECT_FALSE(moved);
  EXPECT_TRUE(is_open(fds[1]));
  // Moving an owner onto itself must neither close the descriptor nor lose it.
  assigned = std::move(assigned);
  EXPECT_EQ(assigned.get(), fds[1]);
  EXPECT_TRUE(is_open(fds[1]));

  // The duplicate is a second number for the same pipe end, so closing the old one can be told
  // apart from closing the new one.
  int other = dup(fds[1]);
  ASSERT_GE(other, 0);
  assigned.reset(other);
  EXPECT_FALSE(is_open(fds[1]));
  EXPECT_EQ(assigned.get(), other);
  assigned.reset(other);  // the same descriptor again stays open
  EXPECT_TRUE(is_open(other));

  // Ownership goes back to the caller here: the descriptor stays open and has to be handed to
  // another owner or closed.
  EXPECT_EQ(assigned.release(), other);
  EXPECT_FALSE(assigned);
  EXPECT_TRUE(is_open(other));
  vesk::unique_fd again(other);
  EXPECT_EQ(again.close(), 0);
  EXPECT_FALSE(again);
  EXPECT_FALSE(is_open(other));
  EXPECT_EQ(again.close(), 0);  // none held

  vesk::unique_fd stale(closed_fd());
  // The error number is returned directly, and the owner lets go of the descriptor even when
  // closing fails, so its destructor does not try again.
  EXPECT_EQ(stale.close(), EBADF);
  EXPECT_FALSE(stale);
}

TEST(VeskFd, ReadAll) {
  struct Case {
    size_t size;
    // The limit counts the bytes read by this call, not those already in the string: with "kept "
    // in place and a limit of 5, five more bytes still succeed.
    size_t limit;
    int err;
    std::string before;  // already in the string read into
  };
  const size_t big = 3 * 65536 + 17;  // more than one read
  // The sizes sit on both sides of the limit: 65536 bytes with a limit of 65536 succeed, while
  // 65537 give EFBIG. An empty file succeeds even with a limit of 0.
  const std::vector<Case> cases = {
      {0, SIZE_MAX, 0, ""},      {0, 0, 0, ""},
      {1, SIZE_MAX, 0, ""},      {1, 1, 0, ""},
      {1, 0, EFBIG, ""},         {65536, 65536, 0, ""},
      {65537, 65536, EFBIG, ""}, {big, SIZE_MAX, 0, ""},
      {big, big, 0, ""},         {big, big - 1, EFBIG, ""},
      {5, 5, 0, "kept "},        {6, 5, EFBIG, "kept "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.size) + " bytes, limit " + std::to_string(c.limit) +
                 (c.before.empty() ? "" : ", appended"));
    std::string content(c.size, '\0');
    // The pattern repeats after 251 bytes, which does not divide 65536, so a block read twice,
    // dropped or put in the wrong place changes the content.
    for (size_t i = 0; i < c.size; i++) content[i] = static_cast<char>(i * 7 % 251);
    // A writable array made anew for each row, because mkstemp replaces the X characters in it
    // with the name it chose.
    char name[] = "/tmp/shlink-read-XXXXXX";
    vesk::unique_fd file(mkstemp(name));
    ASSERT_TRUE(file);
    // The file has no name from here on but lives until its descriptor is closed, so a failing
    // check leaves nothing behind in /tmp.
    unlink(name);
    ASSERT_EQ(write(file.get(), content.data(), content.size()),
              static_cast<ssize_t>(content.size()));
    // Writing left the offset at the end, where a read would find nothing.
    ASSERT_EQ(lseek(file.get(), 0, SEEK_SET), 0);

    std::string out = c.before;
    EXPECT_EQ(vesk::read_all(file.get(), out, c.limit), c.err);
    if (c.err == 0) {
      EXPECT_EQ(out, c.before + content);
    } else {  // what was read stays, cut at the limit
      // For 6 bytes with a limit of 5 after "kept ", the string ends at 10 characters: the old
      // five and the first five of the file.
      ASSERT_EQ(out.size(), c.before.size() + c.limit);
      EXPECT_EQ(out.substr(0, c.before.size()), c.before);
      EXPECT_EQ(out.substr(c.before.size()), content.substr(0, out.size() - c.before.size()));
    }
  }
}

TEST(VeskFd, ReadAllReportsErrors) {
  std::string out = "x";
  vesk::unique_fd dir(open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  ASSERT_TRUE(dir);
  EXPECT_EQ(vesk::read_all(dir.get(), out), EISDIR);
  EXPECT_EQ(vesk::read_all(closed_fd(), out), EBADF);
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  vesk::unique_fd read_end(fds[0]), write_end(fds[1]);
  // The write end is open but not for reading, which the system reports with the same error as a
  // closed descriptor.
  EXPECT_EQ(vesk::read_all(write_end.get(), out), EBADF);
  // None of the failed reads may have changed what the string held.
  EXPECT_EQ(out, "x");

  // A pipe is read until its last writer is gone.
  ASSERT_EQ(write(write_end.get(), "ab", 2), 2);
  // Without this the read would wait for more data after the two bytes, since a pipe ends only
  // when no writer is left.
  write_end.reset();
  EXPECT_EQ(vesk::read_all(read_end.get(), out), 0);
  EXPECT_EQ(out, "xab");
}

TEST(VeskError, PrintErrorIndex) {
  struct Case {
    std::string text;
    // The index is signed so that a negative one can be passed; it is treated as 0, and one past
    // the end as the length of the text.
    int64_t index;
    std::string message;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"ab\ncdef\ngh", 5, "bad token", "f.sh:2:3: error: bad token\ncdef\n  ^\n"},
      {"x\n\t\tfoo bar\n", 8, "tabs", "f.sh:2:7: error: tabs\n\t\tfoo bar\n\t\t    ^\n"},
      {" \tx", 2, "mixed", "f.sh:1:3: error: mixed\n \tx\n \t^\n"},
      {"abc\ndef", 0, "first", "f.sh:1:1: error: first\nabc\n^\n"},
      {"ab\ncd", 2, "on the newline", "f.sh:1:3: error: on the newline\nab\n  ^\n"},
      {"ab\ncd\n", 6, "end after newline", "f.sh:3:1: error: end after newline\n\n^\n"},
      {"ab\ncd", 5, "end without newline", "f.sh:2:3: error: end without newline\ncd\n  ^\n"},
      {"", 0, "empty", "f.sh:1:1: error: empty\n\n^\n"},
      {"abc", -4, "negative", "f.sh:1:1: error: negative\nabc\n^\n"},
      {"ab\n", 100, "too far", "f.sh:2:1: error: too far\n\n^\n"},
      {"\n\n\nx", 3, "blank lines", "f.sh:4:1: error: blank lines\nx\n^\n"},
      {"abc", 1, std::string("cut\0here", 8), "f.sh:1:2: error: cut\nabc\n ^\n"},
      // The column counts bytes; the caret counts the columns a terminal shows.
      {"echo \xe6\x97\xa5\xe6\x9c\xac )", 12, "wide",
       "f.sh:1:13: error: wide\necho \xe6\x97\xa5\xe6\x9c\xac )\n" + std::string(10, ' ') + "^\n"},
      {"e\xcc\x81"
       "e\xcc\x81 )",
       7, "combining",
       "f.sh:1:8: error: combining\ne\xcc\x81"
       "e\xcc\x81 )\n   ^\n"},
      {"\xff\xfe x", 3, "invalid bytes", "f.sh:1:4: error: invalid bytes\n\xff\xfe x\n   ^\n"},
      {"\t\xe4\xb8\x80\tx", 5, "wide between tabs",
       "f.sh:1:6: error: wide between tabs\n\t\xe4\xb8\x80\tx\n\t  \t^\n"},
      // Controls are escaped in the message and the line; the caret follows the escapes.
      {"a\rb\x1b[2Jc )", 9, "ctl\x1b[31m",
       "f.sh:1:10: error: ctl\\x1b[31m\na\\rb\\x1b[2Jc )\n" + std::string(13, ' ') + "^\n"},
      {"x\x7f\r\ny", 3, "before the newline",
       "f.sh:1:4: error: before the newline\nx\\x7f\\r\n" + std::string(7, ' ') + "^\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    testing::internal::CaptureStderr();
    vesk::printErrorIndex(c.text, c.index, c.message, "f.sh");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.expected);
    // The text's index of lines places the message alike.
    vesk::line_index lines(c.text);
    testing::internal::CaptureStderr();
    // A prepared index of lines is optional and may change how the line is found, but not a byte
    // of the output.
    vesk::printErrorIndex(c.text, c.index, c.message, "f.sh", false, &lines);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.expected);
  }
}

TEST(VeskError, LineIndex) {
  struct Case {
    std::string text;
    size_t at;
    size_t number;
    size_t start;
  };
  const std::vector<Case> cases = {
      {"", 0, 1, 0},        {"abc", 2, 1, 0},        {"abc", 3, 1, 0},        {"ab\ncd", 2, 1, 0},
      {"ab\ncd", 3, 2, 3},  {"ab\n", 3, 2, 3},       {"\n\n\nx", 0, 1, 0},    {"\n\n\nx", 2, 3, 2},
      {"\n\n\nx", 3, 4, 3}, {"a\r\nb\r\n", 5, 2, 3}, {"a\r\nb\r\n", 6, 3, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text) + " at " + std::to_string(c.at));
    vesk::line_index::line l = vesk::line_index(c.text).line_of(c.at);
    EXPECT_EQ(l.number, c.number);
    EXPECT_EQ(l.start, c.start);
  }
}

TEST(VeskError, EscapedOrigin) {
  testing::internal::CaptureStderr();
  // The name of the file is printed to the terminal as well, so its control characters are escaped
  // just like those of the message.
  vesk::printErrorIndex("x", 0, "bad", "a\rb\x1b.sh");
  vesk::printContextIndex("In file included from", "x", 0, "c\n.sh");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "a\\rb\\x1b.sh:1:1: error: bad\nx\n^\nIn file included from c\\n.sh:1:\n");
}

TEST(VeskError, FormatException) {
  vesk::format_error e("unexpected ')'", "main.sh", "a\necho )\n", 7);
  EXPECT_STREQ(e.what(), "unexpected ')'");
  EXPECT_EQ(e.origin, "main.sh");
  EXPECT_EQ(e.where, 7);
  EXPECT_EQ(e.data, "a\necho )\n");

  testing::internal::CaptureStderr();
  vesk::printFormatException(e);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "main.sh:2:6: error: unexpected ')'\necho )\n     ^\n");

  try {
    throw vesk::format_error("thrown", "lib.sh", "x", 0);
  } catch (const std::exception& caught) {  // caught as a plain exception by callers
    EXPECT_STREQ(caught.what(), "thrown");
  }
}

TEST(VeskError, Color) {
  testing::internal::CaptureStderr();
  vesk::printErrorIndex("ab\ncd", 4, "bad", "f.sh", true);
  // Bold covers the place and bold red the word "error:"; each is reset at once, so the message,
  // the source line and the caret stay plain.
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "\033[1mf.sh:2:2:\033[0m \033[1;31merror:\033[0m bad\ncd\n ^\n");

  vesk::format_error e("plain", "g.sh", "x", 0);
  testing::internal::CaptureStderr();
  vesk::printFormatException(e, false);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "g.sh:1:1: error: plain\nx\n^\n");
}

TEST(VeskError, ColorWanted) {
  struct Case {
    std::string when;
    bool terminal;
    // A null pointer stands for a variable that is not set. The environment is passed in as
    // arguments, so the rows need not change that of the test process.
    const char* no_color;
    const char* term;
    bool expected;
  };
  // "always" and "never" decide alone, whatever the terminal and the variables say. With "auto" a
  // terminal is required, and then a non-empty NO_COLOR or a TERM of exactly "dumb" turns color
  // off; "dumber" shows that the name is compared whole.
  const std::vector<Case> cases = {
      {"auto", true, nullptr, "xterm", true}, {"auto", false, nullptr, "xterm", false},
      {"auto", true, nullptr, nullptr, true}, {"auto", true, "1", "xterm", false},
      {"auto", true, "", "xterm", true},  // set but empty counts as unset
      {"auto", true, nullptr, "dumb", false}, {"auto", true, nullptr, "dumber", true},
      {"always", false, "1", "dumb", true},   {"never", true, nullptr, "xterm", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.when + (c.terminal ? " terminal" : " pipe") + " NO_COLOR=" +
                 (c.no_color ? c.no_color : "(unset)") + " TERM=" + (c.term ? c.term : "(unset)"));
    EXPECT_EQ(vesk::color_wanted(c.when, c.terminal, c.no_color, c.term), c.expected);
  }
}

TEST(VeskText, DisplayWidth) {
  struct Case {
    std::string text;
    size_t width;
  };
  // Widths are per character, not per byte: the two ideographs take six bytes and 4 columns. The
  // joining vowel adds nothing to the 2 of its leading consonant. A sequence cut by an ASCII byte
  // counts its two stray bytes and then the letter, which makes 3.
  const std::vector<Case> cases = {
      {"", 0},
      {"echo x", 6},
      {"\xc3\xa9", 1},                  // e acute, precomposed
      {"e\xcc\x81", 1},                 // e and a combining acute accent
      {"\xe2\x83\x9d", 0},              // an enclosing circle alone
      {"\xe2\x80\x8b", 0},              // zero width space
      {"\xc2\xad", 1},                  // the soft hyphen shows
      {"\xe6\x97\xa5\xe6\x9c\xac", 4},  // CJK ideographs
      {"\xea\xb0\x80", 2},              // a Hangul syllable
      {"\xe1\x84\x80\xe1\x85\xa1", 2},  // a leading consonant and a joining vowel
      {"\xef\xbc\xa1", 2},              // fullwidth A
      {"\xef\xbd\xb1", 1},              // halfwidth katakana
      {"\xf0\x9f\x98\x80", 2},          // an emoji
      {"\xf0\xa0\x80\x80", 2},          // a supplementary ideograph
      {"\xe3\x82\x99", 0},              // a combining kana voicing mark
      // Each byte outside a valid character counts 1.
      {"\xff", 1},
      {"\x80\x80", 2},
      {"\xe6\x97", 2},              // cut short
      {"\xe6\x97x", 3},             // cut by an ASCII byte
      {"\xc0\xaf", 2},              // overlong '/'
      {"\xed\xa0\x80", 3},          // a surrogate
      {"\xf4\x90\x80\x80", 4},      // past U+10FFFF
      {"\xf8\x88\x80\x80\x80", 5},  // a five-byte form
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    EXPECT_EQ(vesk::display_width(c.text), c.width);
  }
}

TEST(VeskText, EscapeControls) {
  struct Case {
    std::string text;
    std::string escaped;
  };
  // The tab is left alone while the newline is escaped. The literal with the C1 control is split
  // because a hexadecimal escape would otherwise take in the 2 that follows. That control is
  // escaped byte by byte in its UTF-8 form, whereas the lone byte 0x9b is not a valid character
  // and passes through.
  const std::vector<Case> cases = {
      {"plain \xe6\x97\xa5 text", "plain \xe6\x97\xa5 text"},
      {"a\tb", "a\tb"},
      {"a\rb\nc", "a\\rb\\nc"},
      {"\a\b\v\f", "\\a\\b\\v\\f"},
      {"\x1b[31mred", "\\x1b[31mred"},
      {std::string("nul\0x", 5), "nul\\x00x"},
      {"\x01\x1f\x7f", "\\x01\\x1f\\x7f"},
      {"\xc2\x9b"
       "2J",
       "\\xc2\\x9b2J"},          // a C1 control in UTF-8
      {"\xc2\xa0", "\xc2\xa0"},  // no-break space is kept
      {"\x9b\xff", "\x9b\xff"},  // invalid bytes are kept as they are
      {"back\\slash", "back\\slash"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    std::string escaped = vesk::escape_controls(c.text);
    EXPECT_EQ(escaped, c.escaped);
    // This holds because backslashes are not doubled. It also means the escaping cannot be undone:
    // a written "\\r" and an escaped carriage return look the same.
    EXPECT_EQ(vesk::escape_controls(escaped), escaped);  // nothing left to escape
  }
}

TEST(VeskError, PrintContextIndex) {
  struct Case {
    std::string text;
    int64_t index;
    bool color;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"a\nb\n%include x\n", 4, false, "In file included from m.sh:3:\n"},
      {"a", 0, false, "In file included from m.sh:1:\n"},
      {"a\n", 99, false, "In file included from m.sh:2:\n"},
      {"a\nb", 2, true, "In file included from \033[1mm.sh:2\033[0m:\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    testing::internal::CaptureStderr();
    vesk::printContextIndex("In file included from", c.text, c.index, "m.sh", c.color);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.expected);
    vesk::line_index lines(c.text);
    testing::internal::CaptureStderr();
    // As with printErrorIndex, passing the index of lines must leave the output unchanged.
    vesk::printContextIndex("In file included from", c.text, c.index, "m.sh", c.color, &lines);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.expected);
  }
}

}  // namespace
