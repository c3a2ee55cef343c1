// Which operands of `source` name a file known at link time, and which file.
#include <gtest/gtest.h>

#include "inline_source.hpp"

namespace {

struct Case {
  std::string raw;
  source_operand::kind how;
  std::string path;
};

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
      {"\"$(dirname \"${BASH_SOURCE[0]}\")\"/x.sh", k::file_folder, "/x.sh"},
      {"\"$(dirname \"$BASH_SOURCE\")/x.sh\"", k::file_folder, "/x.sh"},
      {"$(dirname $BASH_SOURCE)/x.sh", k::file_folder, "/x.sh"},
      {"\"${BASH_SOURCE%/*}\"/lib/x.sh", k::file_folder, "/lib/x.sh"},
      {"${BASH_SOURCE[0]%/*}/x.sh", k::file_folder, "/x.sh"},
      {"\"$(dirname \"$0\")\"/x.sh", k::main_folder, "/x.sh"},
      {"$(dirname -- \"$0\")/'a b'.sh", k::main_folder, "/a b.sh"},
      {"\"${0%/*}/x.sh\"", k::main_folder, "/x.sh"},
      {"`dirname \"$0\"`/x.sh", k::main_folder, "/x.sh"},
      // The folder alone, a name glued to the folder, something expanded after it.
      {"\"$(dirname \"$0\")\"", k::unknown, ""},
      {"\"${0%/*}\"x.sh", k::unknown, ""},
      {"\"${0%/*}\"/$x", k::unknown, ""},
      {"\"$(dirname \"$1\")\"/x.sh", k::unknown, ""},
      {"\"${0%/*}/x.sh", k::unknown, ""},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(c.raw);
    source_operand op = read_source_operand(c.raw);
    EXPECT_EQ(op.how, c.how);
    if (c.how != k::unknown) {
      EXPECT_EQ(op.path, c.path);
    }
  }
}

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
