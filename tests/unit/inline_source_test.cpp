// Which operands of `source` name a file known at link time, and which file.
#include <gtest/gtest.h>

#include <filesystem>

#include "inline_source.hpp"

namespace {

// One row: an operand and what reading it must give. In rows that expect `unknown`, `path` is left
// empty and is not compared.
struct Case {
  std::string raw;
  source_operand::kind how;
  std::string path;
};

// The main script is /p/bin/main.sh, the file holding the command
// /p/lib/a.sh; /p/link is a link to /q/r; ROOT is known to be /p.
operand_context place() {
  operand_context c;
  // The two scripts sit in different folders so that a mix-up shows: the folder of `$0` must come
  // out as /p/bin, that of `BASH_SOURCE` as /p/lib.
  c.main = "/p/bin/main.sh";
  c.file = "/p/lib/a.sh";
  // Returning false marks a name as not known at link time, as for `OTHER`, and leaves `value`
  // untouched. The value of `SPACED` holds a blank, which the shell would split outside quotes:
  // "$SPACED/x" in quotes gives /a b/x, the bare form is unknown.
  c.variable = [](const std::string& name, bool, std::string& value) {
    if (name != "ROOT" && name != "SPACED") return false;
    value = name == "ROOT" ? "/p" : "/a b";
    return true;
  };
  // Models links and absent folders by text alone, so the results do not depend on the disk of the
  // machine that runs the test.
  c.canonical = [](std::string path) -> std::string {
    // An empty result stands for a path that cannot be resolved; the row that does cd into
    // $ROOT/none depends on it.
    if (path.compare(0, 7, "/p/none") == 0) return "";
    // The link has to be replaced before ".." is folded. /p/link/.. becomes /q/r/.. and then /q;
    // folded first, it would give /p and hide the difference that the `cd` rows test.
    if (path.compare(0, 7, "/p/link") == 0) path = "/q/r" + path.substr(7);
    path = std::filesystem::path(path).lexically_normal().string();
    // Normalizing /q/r/.. leaves /q/ with its slash, which is cut here to give /q. The size test
    // keeps the root "/" from becoming empty.
    if (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
  };
  return c;
}

// Reads each operand against the context of `place()`. A ".." written after a `dirname` folder
// stays in the path, as in /p/bin/../lib/x, while one inside `cd ... && pwd` is resolved, giving
// /p/x.
TEST(ReadSourceOperand, LiteralsAndFolderForms) {
  using k = source_operand;
  const Case table[] = {
      {"./lib.sh", k::literal, "./lib.sh"},
      {"'a b.sh'", k::literal, "a b.sh"},
      {"\"lib\"/x.sh", k::literal, "lib/x.sh"},
      {"a\\ b", k::literal, "a b"},
      {"\"a\\$b\\\\c\\d\"", k::literal, "a$b\\c\\d"},
      {"'$x'", k::literal, "$x"},
      {"a\\\nb", k::literal, "ab"},
      {"$x", k::unknown, ""},
      {"\"$x\"", k::unknown, ""},
      {"~/lib.sh", k::unknown, ""},
      {"lib/*.sh", k::unknown, ""},
      {"lib/[ab].sh", k::unknown, ""},
      {"x?.sh", k::unknown, ""},
      {"{a,b}.sh", k::unknown, ""},
      {"`echo x`", k::unknown, ""},
      {"'open", k::unknown, ""},
      {"''", k::unknown, ""},
      {"\"$(dirname \"${BASH_SOURCE[0]}\")\"/x.sh", k::computed, "/p/lib/x.sh"},
      {"\"$(dirname \"$BASH_SOURCE\")/x.sh\"", k::computed, "/p/lib/x.sh"},
      {"$(dirname $BASH_SOURCE)/x.sh", k::computed, "/p/lib/x.sh"},
      {"\"${BASH_SOURCE%/*}\"/lib/x.sh", k::computed, "/p/lib/lib/x.sh"},
      {"${BASH_SOURCE[0]%/*}/x.sh", k::computed, "/p/lib/x.sh"},
      {"\"$(dirname \"$0\")\"/x.sh", k::computed, "/p/bin/x.sh"},
      {"$(dirname -- \"$0\")/'a b'.sh", k::computed, "/p/bin/a b.sh"},
      {"\"${0%/*}/x.sh\"", k::computed, "/p/bin/x.sh"},
      {"`dirname \"$0\"`/x.sh", k::computed, "/p/bin/x.sh"},
      // Nested folders.
      {"\"$(dirname \"$(dirname \"$0\")\")/lib/x\"", k::computed, "/p/lib/x"},
      {"$(dirname $(dirname $0))/lib/x", k::computed, "/p/lib/x"},
      {"\"$(dirname \"$0\")/../lib/x\"", k::computed, "/p/bin/../lib/x"},
      {"\"${BASH_SOURCE%/*}/../lib/x\"", k::computed, "/p/lib/../lib/x"},
      {"\"$(dirname \"$(realpath \"$0\")\")\"/x", k::computed, "/p/bin/x"},
      {"\"$(dirname \"$(readlink -f \"$0\")\")\"/x", k::computed, "/p/bin/x"},
      {"\"$(cd \"$(dirname \"$0\")\" && pwd)/x\"", k::computed, "/p/bin/x"},
      {"\"$(cd \"$(dirname \"$0\")/..\" >/dev/null 2>&1 && pwd)/x\"", k::computed, "/p/x"},
      {"\"$(CDPATH= cd -- \"$(dirname -- \"$0\")\"; pwd -P)/x\"", k::computed, "/p/bin/x"},
      // cd of a link and "..": the folder of the link's target, which the
      // logical path does not name; with -P the target's own path.
      {"\"$(cd \"$ROOT/link/..\" && pwd)/x\"", k::unknown, ""},
      {"\"$(cd -P \"$ROOT/link\" && pwd)/x\"", k::computed, "/q/r/x"},
      {"\"$(cd \"$ROOT/none\" && pwd)/x\"", k::unknown, ""},
      {"\"$(cd \"$ROOT\" && ls)/x\"", k::unknown, ""},
      {"\"$(cd lib && pwd)/x\"", k::unknown, ""},
      // Known roots.
      {"\"$ROOT/lib/a.sh\"", k::computed, "/p/lib/a.sh"},
      {"\"${ROOT}\"/lib/a.sh", k::computed, "/p/lib/a.sh"},
      {"\"${ROOT%/*}/x\"", k::computed, "/x"},
      {"\"$SPACED/x\"", k::computed, "/a b/x"},
      {"$SPACED/x", k::unknown, ""},
      {"\"$OTHER/x\"", k::unknown, ""},
      {"\"$ROOT$OTHER/x\"", k::unknown, ""},
      {"lib/$ROOT", k::unknown, ""},
      // The folder alone, a name glued to the folder, something expanded after
      // it, the script's own name, arithmetic.
      {"\"$(dirname \"$0\")\"", k::unknown, ""},
      {"\"${0%/*}\"x.sh", k::unknown, ""},
      {"\"${0%/*}\"/$x", k::unknown, ""},
      {"\"$(dirname \"$1\")\"/x.sh", k::unknown, ""},
      {"\"${0%/*}/x.sh", k::unknown, ""},
      {"\"$0\"", k::unknown, ""},
      {"\"$BASH_SOURCE\"", k::unknown, ""},
      {"$(($x))/x", k::unknown, ""},
      {"\"${0%%/*}/x\"", k::unknown, ""},
      {"\"$(dirname \"$0\"; echo)/x\"", k::unknown, ""},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(c.raw);
    source_operand op = read_source_operand(c.raw, place());
    EXPECT_EQ(op.how, c.how);
    if (c.how != k::unknown) {
      EXPECT_EQ(op.path, c.path);
    }
  }
}

TEST(ReadSourceOperand, RootsTaken) {
  // `ROOT` is used twice, in both spellings, but must be listed once.
  source_operand op = read_source_operand("\"$ROOT/${ROOT}/x\"", place());
  EXPECT_EQ(op.roots, std::vector<std::string>{"ROOT"});
  op = read_source_operand("\"$(dirname \"$0\")\"/x", {});
  EXPECT_EQ(op.how, source_operand::unknown);  // where the script has no folder
}

// Quotes and backslashes are removed before the name is compared, but nothing is expanded, so $s
// is refused whatever it holds. An unclosed quote is refused too, and \source. fails because the
// final dot remains after the backslash goes.
TEST(IsSourceWord, NameAfterQuoteRemoval) {
  const std::pair<const char*, bool> table[] = {
      {".", true},          {"source", true},   {"\\.", true},      {"\".\"", true},
      {"'.'", true},        {"'source'", true}, {"so\\urce", true}, {"\"sour\"ce", true},
      {"so''urce", true},   {"..", false},      {"sources", false}, {"Source", false},
      {"$s", false},        {"\"$s\"", false},  {"./.", false},     {"'.", false},
      {"\\source.", false}, {"", false},
  };
  for (const auto& [raw, want] : table) {
    SCOPED_TRACE(raw);
    EXPECT_EQ(is_source_word(raw), want);
  }
}

}  // namespace
