// The option sets and help pages of the program and of its linker commands.
#include "options.hpp"

#include "output.hpp"

// Builds the option sets and prints the help and version texts to standard output. The program's
// own set is built once, during static initialization, and kept in `options`; the sets of the
// linker commands are built anew at each call. The help pages take their option lists from these
// same sets, so a changed description needs no second edit. Static initializers in other files
// must not count on `options` being filled yet.
vesk::option_set options = gen_options();

vesk::option_set gen_options() {
  vesk::option_set set;
  // An entry has a letter, a long name or both: 'h' goes with "help", 'I' stands alone, and so
  // does "depfile". Entries with `true` name their value for the help text, such as DIR or FILE;
  // those with `false` all pass the same "arg".
  set.add(vesk::option('h', "help", false, "Display this help message", "arg"),
          vesk::option('m', "minimize", false, "Minimize code", "arg"),
          vesk::option('C', "no-cd", false, "Don't change directories", "arg"),
          vesk::option('I', true, "Look for %include files also in DIR", "DIR"),
          vesk::option("help-commands", false, "Print help for linker commands", "arg"),
          vesk::option('o', true, "Write the linked script to FILE", "FILE"),
          vesk::option("depfile", true, "Write a make dependency file (needs -o)", "FILE"),
          vesk::option('M', false, "Print the make rule of the files read, not the script", "arg"),
          vesk::option("line-map", true, "Write the source of each output line to FILE", "FILE"),
          vesk::option("where", true, "Print the source of output line LINE by MAP", "MAP"),
          vesk::option("color", true, "Color errors: auto, always or never", "WHEN"),
          vesk::option("bash", false, "Read the whole bash language", "arg"),
          vesk::option("inline-source", false, "Inline the files that source and . read", "arg"),
          vesk::option("version", false, "Print the version", "arg"));
  return set;
}

vesk::option_set create_include_opts() {
  vesk::option_set set;
  set.add(vesk::option('s', false, "Single quote contents", "arg"),
          vesk::option('d', false, "Double quote contents", "arg"),
          vesk::option('r', false, "Include raw contents, don't parse", "arg"),
          vesk::option('f', false,
                       "Force include even if already included. Don't count as included", "arg"));
  return set;
}

vesk::option_set create_resolve_opts() {
  vesk::option_set set;
  // 'f' differs by command: here it ignores a failed command, in the %include set it forces a
  // repeated include.
  set.add(vesk::option('p', false, "Parse contents as shell code", "arg"),
          vesk::option('f', false, "Ignore non-zero return values", "arg"));
  return set;
}

namespace {

// `arg0` must not be null, since a std::string is made from it. With "shlink" the page starts
// "shlink [options] [file]", then "shlink --where MAP LINE": LINE is an operand of its own, as the
// option itself names only MAP.
std::string help_page(const char* arg0) {
  return std::string(arg0) + " [options] [file]\n" + arg0 +
         " --where MAP LINE\n"
         "Link extended shell, allows file including and command resolving\n"
         "See --help-commands for help on linker commands\n"
         "\nOptions:\n" +
         options.help_listing(3, 20);
}

}  // namespace

void print_help(const char* arg0) { write_stdout(help_page(arg0)); }

// SHLINK_VERSION must be a string literal, because it is joined to its neighbours at compile time.
void print_version() { write_stdout("shlink " SHLINK_VERSION "\n"); }

void print_include_help() {
  write_stdout(
      "%include [options] <file...>\n"
      "Include the targeted files. Paths are relative to folder of current file\n"
      " - Regular shell processing applies to the file arguments\n"
      " - A file not found is looked for beside the current file, then in each -I DIR\n"
      " - Only includes not already included files\n"
      " - `%include` in command substitutions replaces the substitution\n"
      " =>`%include_s` can be used inside a substitution to prevent this\n"
      "\nOptions:\n" +
      create_include_opts().help_listing(3, 7));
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
