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
      {"a\tb", "a\\\tb"},
      {"x#1.sh", "x\\#1.sh"},
      {"$HOME.sh", "$$HOME.sh"},
      {"a$$b", "a$$$$b"},
      {"back\\slash", "back\\slash"},  // a backslash before a plain character stays single
      {"end\\ x", "end\\\\\\ x"},      // one before a space is doubled, then the space escaped
      {"two\\\\#", "two\\\\\\\\\\#"},
      {"a:b", "a:b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(make_escape(c.path), c.escaped);
  }
  EXPECT_THROW(make_escape("new\nline"), std::runtime_error);
}

TEST(Depfile, Rules) {
  EXPECT_EQ(depfile_text("out/app.sh", {"main.sh", "lib/my lib.sh"}),
            "out/app.sh: main.sh lib/my\\ lib.sh\nmain.sh:\nlib/my\\ lib.sh:\n");
  EXPECT_EQ(depfile_text("app sh", {}), "app\\ sh:\n");
}

}  // namespace
