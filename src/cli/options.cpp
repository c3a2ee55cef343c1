// The command line, the option sets of the linker commands, and the help pages.
#include "options.hpp"

#include <cctype>
#include <cstdlib>

#include "output.hpp"
#include "vesk/error.hpp"

namespace {

// Builds a fresh set on each call. read_command_line parses with one and help_page lists another,
// so an option added here is both accepted and documented. The true or false after the names says
// whether the option takes a value, and the last string is the placeholder for that value, left as
// "arg" where there is none.
vesk::option_set program_options() {
  vesk::option_set set;
  // The first four stand first in the help, in this order; others follow.
  set.add(
      vesk::option('h', "help", false, "Display this help message", "arg"),
      vesk::option('m', "minimize", false, "Minimize code", "arg"),
      vesk::option('C', "no-cd", false, "Don't change directories", "arg"),
      vesk::option("help-commands", false, "Print help for linker commands", "arg"),
      vesk::option('I', true, "Look for %include files also in DIR", "DIR"),
      vesk::option('o', true, "Write the linked script to FILE", "FILE"),
      vesk::option("depfile", true, "Write a make dependency file (needs -o or -MT)", "FILE"),
      vesk::option('M', false, "Print the make rule of the files read, not the script", "arg"),
      vesk::single_dash_option("MT", true, "Make TARGET the target of the make rule", "TARGET"),
      vesk::option("line-map", true, "Write the source of each output line to FILE", "FILE"),
      vesk::option("where", true,
                   "Print the source of each output LINE by MAP, or map messages on stdin", "MAP"),
      vesk::option("color", true, "Color errors: auto, always or never", "WHEN"),
      vesk::option("bash", false, "Read the whole bash language", "arg"),
      vesk::option("inline-source", false, "Inline the files that source and . read", "arg"),
      vesk::option("werror", false, "Make every warning an error", "arg"),
      vesk::option("keep-header", false, "Keep the main script's leading comment lines", "arg"),
      vesk::option("version", false, "Print the version", "arg"),
      vesk::option('D', "define", true, "Find the files that source reads with N set to V", "N=V"));
  return set;
}

// A line number operand of --where.
uint64_t where_line(const std::string& word) {
  if (word.empty() || word.size() > 18 ||
      word.find_first_not_of("0123456789") != std::string::npos || std::stoull(word) == 0)
    throw usage_error("invalid line number '" + word + "'");
  return std::stoull(word);
}

// The options of a link, checked in the order that the errors are reported.
link_options read_link_options(vesk::option_set& set, bool stderr_terminal) {
  link_options to;
  // An absent option counts as auto, but one given with an empty value is refused, since the empty
  // string is none of the three words.
  std::string color = set.find("color")->activated ? set.find("color")->value : "auto";
  if (color != "auto" && color != "always" && color != "never")
    throw usage_error("invalid color '" + color + "': use auto, always or never");
  to.color = vesk::color_wanted(color, stderr_terminal, std::getenv("NO_COLOR"),
                                std::getenv("TERM"));
  if (set.find('o')->activated) {
    // Only an empty name is refused. "-" passes and stands for standard output, which is why the
    // test for a named target below excludes it.
    to.output = set.find('o')->value;
    if (to.output.empty()) throw usage_error("option '-o' needs a file name");
  }
  to.make_targets = set.find("MT")->values;
  for (const std::string& target : to.make_targets)
    if (target.empty()) throw usage_error("option '-MT' needs a target name");
  // The target of a make rule: the -MT names, else the -o file.
  const bool named = !to.make_targets.empty() || (!to.output.empty() && to.output != "-");
  // The two messages tell apart why no target is known. Without -o and -MT the first is thrown;
  // with "-o -" and no -MT the output is set but is not a file name, so the second is. Any -MT
  // name satisfies both checks.
  if (set.find("depfile")->activated) {
    if (to.output.empty() && !named) throw usage_error("option '--depfile' needs '-o' or '-MT'");
    if (!named) throw usage_error("option '--depfile' needs '-o' with a file name, or '-MT'");
    to.depfile = set.find("depfile")->value;
  }
  to.make_rule = set.find('M')->activated;
  if (to.make_rule && !to.depfile.empty())
    throw usage_error("options '-M' and '--depfile' cannot be used together");
  to.search_folders = set.find('I')->values;
  for (const std::string& dir : to.search_folders)
    if (dir.empty()) throw usage_error("option '-I' needs a folder name");
  for (const std::string& define : set.find('D')->values) {
    // Splits at the first '=', so "A=b=c" defines A as "b=c". Without an '=' the position is npos
    // and the name becomes the whole word, which is refused below.
    size_t equals = define.find('=');
    std::string name = define.substr(0, equals);
    // The first character must be a letter or an underscore, the rest may also be digits: "_A1=x"
    // passes, "1A=x" does not. The cast is needed because std::isalpha is undefined for a negative
    // char, which a byte above 127 can be.
    bool is_name = !name.empty() &&
                   (std::isalpha(static_cast<unsigned char>(name[0])) != 0 || name[0] == '_') &&
                   name.find_first_not_of(
                       "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_") ==
                       std::string::npos;
    // A missing '=' is refused before equals + 1 is used, as adding one to npos would wrap to 0.
    if (equals == std::string::npos || !is_name)
      throw usage_error("invalid definition '" + define + "': use NAME=VALUE");
    if (equals + 1 == define.size())
      throw usage_error("option '-D' needs a value for '" + name + "'");
    to.defines.emplace_back(name, define.substr(equals + 1));
  }
  // run_link depends on the check against -M: under -M it creates no script output, yet it asks
  // that output for its path whenever there is a line map.
  if (set.find("line-map")->activated) {
    to.line_map = set.find("line-map")->value;
    if (to.line_map.empty()) throw usage_error("option '--line-map' needs a file name");
    if (to.make_rule) throw usage_error("options '-M' and '--line-map' cannot be used together");
  }
  // After this check a make rule has a real target: run_link takes the -MT names, or the -o name
  // when there are none. "-M -o -" is refused here, because standard output cannot name a target.
  if (to.make_rule && !named)
    throw usage_error("option '-M' needs '-o' or '-MT TARGET' to name the rule's target");
  // Target names without a rule to put them in are an error instead of being ignored.
  if (!to.make_targets.empty() && !to.make_rule && to.depfile.empty())
    throw usage_error("option '-MT' needs '-M' or '--depfile'");
  to.minimize = set.find('m')->activated;
  to.bash = set.find("bash")->activated;
  to.inline_source = set.find("inline-source")->activated;
  to.keep_header = set.find("keep-header")->activated;
  to.stay = set.find('C')->activated;
  to.werror = set.find("werror")->activated;
  return to;
}

}  // namespace

// Options are parsed and checked in full before the page or action is chosen, so a bad value such
// as "--color=x" is a usage error even beside --help. Errors leave as exceptions, which main turns
// into the bad_usage status.
command_line read_command_line(std::vector<std::string> words, bool stdin_terminal,
                               bool stderr_terminal) {
  vesk::option_set set = program_options();
  std::vector<std::string> operands = set.process(std::move(words));
  const bool where = set.find("where")->activated;
  // A link takes at most one script, while under --where each operand is a line number and there
  // may be several.
  if (operands.size() > 1 && !where) throw usage_error("extra operand '" + operands[1] + "'");
  command_line line;
  line.options = read_link_options(set, stderr_terminal);
  if (where) {
    // Without a line, the messages to map come on standard input, which a
    // terminal is not meant to be.
    if (operands.empty() && stdin_terminal)
      throw usage_error("option '--where' needs a line number, or messages on standard input");
    for (const std::string& word : operands) line.where_lines.push_back(where_line(word));
    line.where_map = set.find("where")->value;
  }
  // No operand and "-" both mean standard input. Under --where the first line number also lands in
  // script, which main does not read on that path.
  line.from_stdin = operands.empty() || operands[0] == "-";
  if (!line.from_stdin) line.script = operands[0];
  // The order decides when several are given: help, then help-commands, version and where. With
  // none of them, a bare call at a terminal shows the help instead of waiting for typed input,
  // whereas an explicit "-" is an operand and still links from the terminal. In the remaining
  // cases what keeps its initial value.
  if (set.find('h')->activated)
    line.what = command_line::help;
  else if (set.find("help-commands")->activated)
    line.what = command_line::help_commands;
  else if (set.find("version")->activated)
    line.what = command_line::version;
  else if (where)
    line.what = command_line::where;
  else if (operands.empty() && stdin_terminal)
    line.what = command_line::help;
  return line;
}

// Serves both read_include_command and the help text, which keeps the accepted and the documented
// options the same.
vesk::option_set create_include_opts() {
  vesk::option_set set;
  set.add(vesk::option('s', false, "Single quote contents", "arg"),
          vesk::option('d', false, "Double quote contents", "arg"),
          vesk::option('r', false, "Include raw contents, don't parse", "arg"),
          vesk::option('f', false,
                       "Force include even if already included. Don't count as included", "arg"));
  return set;
}

// The letters are not shared with %include: here -f ignores a non-zero status, while there it
// forces a repeated include.
vesk::option_set create_resolve_opts() {
  vesk::option_set set;
  set.add(vesk::option('p', false, "Parse contents as shell code", "arg"),
          vesk::option('f', false, "Ignore non-zero return values", "arg"),
          vesk::option('s', false, "Single quote contents", "arg"),
          vesk::option('d', false, "Double quote contents", "arg"));
  return set;
}

include_command read_include_command(std::vector<std::string> words) {
  vesk::option_set set = create_include_opts();
  include_command c;
  // Flags and files are passed on as given. -s together with -d, or an empty file list, is not
  // judged here, so the caller has to decide on them.
  c.files = set.process(std::move(words), {.stop_at_operand = true});
  c.single_quoted = set.find('s')->activated;
  c.double_quoted = set.find('d')->activated;
  c.raw = set.find('r')->activated;
  c.force = set.find('f')->activated;
  return c;
}

resolve_command read_resolve_command(std::vector<std::string> words) {
  vesk::option_set set = create_resolve_opts();
  resolve_command c;
  // Options end at the first operand, because the words after it belong to the command: in "-p ls
  // -l" the -p is read here and the -l must reach ls.
  c.command = set.process(std::move(words), {.stop_at_operand = true});
  c.parse = set.find('p')->activated;
  c.ignore_status = set.find('f')->activated;
  c.single_quoted = set.find('s')->activated;
  c.double_quoted = set.find('d')->activated;
  return c;
}

namespace {

// The lines that every help page starts with stay first and unchanged;
// what came later is written after the listing of the options.
std::string help_page(const char* arg0) {
  // The conversion to std::string makes the joins below string additions, as two char pointers
  // cannot be added. arg0 must not be null, which main ensures.
  return std::string(arg0) +
         " [options] [file]\n"
         "Link extended shell, allows file including and command resolving\n"
         "See --help-commands for help on linker commands\n"
         "\nOptions:\n" +
         program_options().help_listing(3, 20) + "\n" + arg0 + " --where MAP [LINE...]\n";
}

}  // namespace

void print_help(const char* arg0) { write_stdout(help_page(arg0)); }

// SHLINK_VERSION has to be a string literal, since it is joined with its neighbours at compile
// time.
void print_version() { write_stdout("shlink " SHLINK_VERSION "\n"); }

void print_include_help() {
  // The option list is generated from the set that parses the command, so only the text around it
  // needs care when an option changes.
  write_stdout(
      "%include [options] <file...>\n"
      "Include the targeted files. Paths are relative to folder of current file\n"
      " - Regular shell processing applies to the file arguments\n"
      " - Only includes not already included files\n"
      " - `%include` in command substitutions replaces the substitution\n"
      " =>`%include_s` can be used inside a substitution to prevent this\n"
      "\nOptions:\n" +
      create_include_opts().help_listing(3, 7) +
      "\n - A file not found is looked for beside the current file, then in each -I DIR\n");
}

void print_resolve_help() {
  write_stdout(
      "%resolve [options] <command...>\n"
      "Execute shell command and substitute output. Paths is from folder of current file\n"
      " - Fails if return value is not 0. Can be ignored with -f\n"
      " - `%resolve` in command substitutions replaces the substitution\n"
      " =>`%resolve_s` can be used inside a substitution to prevent this\n"
      "\nOptions:\n" +
      create_resolve_opts().help_listing(3, 7));
}
