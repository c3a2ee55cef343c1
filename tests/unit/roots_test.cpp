// Which commands may set a variable, which set one from a word, and which
// keep one in its folder.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "parse.hpp"
#include "roots.hpp"

namespace {

// The tree of `text`, a literal or a string that outlives the tree, which views into it.
block parsed(std::string_view text) {
  // The bash grammar lets the tables hold `[[`, `select` and `declare` beside plain shell
  // commands.
  return parse(text.data(), static_cast<uint32_t>(text.size()), {grammar::bash, "", 0});
}

// The names that the first command of `text` may set, joined by blanks,
// "*" for any, then the command as named.
std::string settings(const std::string& text) {
  block tree = parsed(text);
  // Only the first command of the first list is looked at, so a text must hold at least one
  // command.
  const block& cmd = tree.cls[0].pls[0].cmds[0];
  std::string out;
  // A `for` or `select` loop is answered from its variable alone; an empty name means the command
  // is no loop, and its words decide.
  if (std::string loop = loop_variable(cmd); !loop.empty()) return loop + " loop";
  size_t k = 0;
  // Counts the leading assignments: `ROOT=/x cmd` gives k = 1, the place of the command word, and
  // a lone `ROOT=/x` also gives 1, which is then the number of words. A word that passes the
  // search for '=' is not empty, so reading its first character is in range.
  while (k < cmd.args.args.size() && cmd.args.args[k].raw.find('=') != std::string::npos &&
         cmd.args.args[k].raw[0] != '-')
    k++;
  variable_setting set = settings_of(cmd.args.args, k);
  // Each name brings its own trailing blank, so a command that sets nothing and has no description
  // yields the empty string, as the `wait "$pid"` row expects.
  for (const std::string& name : set.names) out += name + " ";
  if (set.any) out += "* ";
  return out + set.what;
}

// The answer may hold more names than the shell would set: `printf -v ROOT %s x` is expected to
// give x too, and `trap` gives DEBUG. A name that is known only when the script runs gives "*".
TEST(Roots, CommandsThatMaySetAVariable) {
  const std::pair<const char*, const char*> table[] = {
      {"ROOT=/x\n", "ROOT an assignment"},
      {"ROOT=/x cmd\n", "ROOT an assignment"},
      {"local ROOT\n", "ROOT 'local'"},
      {"local ROOT=\"$1\" OTHER=$(f)\n", "ROOT OTHER 'local'"},
      {"export \"$name\"=x\n", "* 'export'"},
      {"declare -g ROOT=1\n", "ROOT 'declare'"},
      {"read -r ROOT REST\n", "ROOT REST 'read'"},
      {"read -r \"$name\"\n", "* 'read'"},
      {"unset -v ROOT\n", "ROOT 'unset'"},
      {"printf -v ROOT %s x\n", "ROOT x 'printf -v'"},
      {"printf -vROOT %s x\n", "ROOT x 'printf -v'"},
      {"getopts ab ROOT\n", "ab ROOT 'getopts'"},
      {"mapfile -t ROOT <f\n", "ROOT 'mapfile'"},
      {"eval 'ROOT=/x'\n", "ROOT x 'eval'"},
      {"eval \"$code\"\n", "* 'eval'"},
      {"let ROOT=1\n", "ROOT 'let'"},
      {"declare -n ref=ROOT\n", "* 'declare -n'"},
      {"trap 'ROOT=/x' DEBUG\n", "ROOT x DEBUG 'trap'"},
      {"alias go='ROOT=/x'\n", "go ROOT x 'alias'"},
      {"wait -p ROOT -n\n", "ROOT 'wait -p'"},
      {"wait \"$pid\"\n", ""},
      {"exec {ROOT}>&-\n", "ROOT a redirection"},
      {"echo $((ROOT = 1))\n", "ROOT arithmetic"},
      {"\"$cmd\" x\n", "* a command whose name is not known at link time"},
      {"for ROOT in a b; do :; done\n", "ROOT loop"},
      {"select ROOT in a b; do :; done\n", "ROOT loop"},
      {"echo \"$ROOT\" ${ROOT:=x}\n", ""},
      {"printf %s ROOT\n", ""},
  };
  for (const auto& [text, want] : table) {
    SCOPED_TRACE(text);
    EXPECT_EQ(settings(text), want);
  }
}

TEST(Roots, OneAssignmentOfAWord) {
  // On the right stand the name, a blank and the value as written, quotes included; an empty
  // string means that the command is not taken as one root setting.
  const std::pair<const char*, const char*> table[] = {
      {"ROOT=$(dirname \"$0\")\n", "ROOT $(dirname \"$0\")"},
      {"readonly ROOT=\"${0%/*}\"\n", "ROOT \"${0%/*}\""},
      {"export ROOT=x\n", "ROOT x"},
      {"declare -rx ROOT=x\n", "ROOT x"},
      {"declare -g ROOT=x\n", "ROOT x"},
      {"declare -a ROOT=x\n", ""},
      {"local ROOT=x\n", ""},
      {"ROOT+=x\n", ""},
      {"ROOT[1]=x\n", ""},
      {"A=x B=y\n", ""},
      {"ROOT=x cmd\n", ""},
  };
  for (const auto& [text, want] : table) {
    SCOPED_TRACE(text);
    block tree = parsed(text);
    const tree_vector<arg>& words = tree.cls[0].pls[0].cmds[0].args.args;
    // k is where the command word stands: 0 for `readonly ROOT=...`, 1 for `ROOT=x cmd`, and the
    // number of words for a lone `ROOT=x`, which has no command.
    size_t k = words.size();
    if (words[0].raw.find('=') == std::string::npos)
      k = 0;
    else if (words.size() > 1)
      k = 1;
    std::optional<root_setting> set = root_setting_of(words, k);
    EXPECT_EQ(set ? set->name + " " + set->value : "", want);
  }
}

TEST(Roots, ListsThatKeepTheFolder) {
  // A list keeps the folder when it leaves an absolute path alone and puts $PWD before a relative
  // one: /a stays /a, and a becomes $PWD/a, the same place. An empty string on the right means
  // that no variable is kept.
  const std::pair<const char*, const char*> table[] = {
      {"readonly ROOT\n", "ROOT"},
      {"export ROOT\n", "ROOT"},
      {"declare -r ROOT\n", "ROOT"},
      {"case $ROOT in /*) ;; *) ROOT=$PWD/$ROOT;; esac\n", "ROOT"},
      {"case \"$ROOT\" in\n/*) ;;\n*) ROOT=\"$PWD/$ROOT\" ;;\nesac\n", "ROOT"},
      {"[[ $ROOT = /* ]] || ROOT=$PWD/$ROOT\n", "ROOT"},
      {"[[ \"$ROOT\" == /* ]] || ROOT=\"${PWD}/${ROOT}\"\n", "ROOT"},
      // A quoted pattern matches itself only; another folder; the other way round.
      {"[[ $ROOT = \"/*\" ]] || ROOT=$PWD/$ROOT\n", ""},
      {"[[ $ROOT = /* ]] || ROOT=$HOME/$ROOT\n", ""},
      {"[[ $ROOT = /* ]] && ROOT=$PWD/$ROOT\n", ""},
      {"case $ROOT in /*) ;; *) ROOT=$PWD/$OTHER;; esac\n", ""},
      {"case $ROOT in *) ROOT=$PWD/$ROOT;; /*) ;; esac\n", ""},
      {"export ROOT=x\n", ""},
      {"declare -a ROOT\n", ""},
  };
  for (const auto& [text, want] : table) {
    SCOPED_TRACE(text);
    block tree = parsed(text);
    // The whole list is passed, not its first command, because in `[[ ... ]] || ROOT=...` the test
    // and the assignment count only together.
    EXPECT_EQ(kept_variable(tree.cls[0]), want);
  }
}

}  // namespace
