// Dependency files: escaping of paths for make and ninja, and the rules written.
#include <gtest/gtest.h>

#include <stdexcept>

#include "depfile.hpp"

namespace {

TEST(Depfile, Escape) {
  struct Case {
    std::string path;
    std::string escaped;
  };
  const std::vector<Case> cases = {
      {"lib/a.sh", "lib/a.sh"},
      {"my lib.sh", "my\\ lib.sh"},
      {"x#1.sh", "x\\#1.sh"},
      {"$HOME.sh", "$$HOME.sh"},
      {"a$$b", "a$$$$b"},
      {"back\\slash", "back\\slash"},  // a backslash before a plain character stays single
      {"end\\ x", "end\\\\\\ x"},      // one before a space is doubled, then the space escaped
      {"a:b", "a\\:b"},
      {":a::b", "\\:a\\:\\:b"},
      {"caf\xc3\xa9(1),[x]{y}@~!+-_.sh", "caf\xc3\xa9(1),[x]{y}@~!+-_.sh"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(make_escape(c.path), c.escaped);
  }
}

// Names that make or ninja would read back otherwise, or not at all.
TEST(Depfile, EscapeRefused) {
  const std::vector<std::string> refused = {
      "new\nline", "a\tb", "a;b", "a|b",  "a*b",   "a?b",   "a\"b",  "a'b",   "a&b",    "a<b",
      "a`b",       "a%b",  "a=b", "end:", "end\\", "x\\#y", "x\\:y", "x\\$y", "del\x7f"};
  for (const std::string& path : refused) {
    SCOPED_TRACE(path);
    try {
      make_escape(path);
      ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()).rfind("Cannot name '" + path + "' in a dependency file: ", 0),
                0u);
    }
  }
}

TEST(Depfile, Rules) {
  EXPECT_EQ(depfile_text({"out/app.sh"}, {"main.sh", "lib/my lib.sh"}),
            "out/app.sh: main.sh lib/my\\ lib.sh\nmain.sh:\nlib/my\\ lib.sh:\n");
  EXPECT_EQ(depfile_text({"app sh"}, {}), "app\\ sh:\n");
  EXPECT_EQ(depfile_text({"app.sh", "all stamp"}, {"main.sh"}),
            "app.sh all\\ stamp: main.sh\nmain.sh:\n");
}

}  // namespace
