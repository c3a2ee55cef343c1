// Links of whole projects through the library, each a session of its own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "link.hpp"
#include "path_memo.hpp"
#include "session.hpp"

namespace {

namespace fs = std::filesystem;

struct result {
  std::string text;
  std::vector<std::string> read;
};

result link_project(const fs::path& main, bool minimize) {
  link_options options;
  options.minimize = minimize;
  link_session session(options);
  session.main_script = main.string();
  path_memo memo;
  result r;
  r.text = link_main(session);
  r.read = session.registry.files_read();
  return r;
}

// A second link in the same process includes again what the first included,
// reads the same files and writes the same text.
TEST(Link, TwiceInOneProcess) {
  fs::path dir = fs::temp_directory_path() / ("shlink-link-" + std::to_string(::getpid()));
  fs::create_directories(dir / "lib");
  const std::pair<const char*, const char*> files[] = {
      {"main.sh", "%include lib/a.sh lib/b.sh\nmain\n"},
      {"lib/a.sh", "%include c.sh\na\n"},
      {"lib/b.sh", "%include c.sh\nb\n"},
      {"lib/c.sh", "c() { :; }\n"},
  };
  for (const auto& [name, text] : files) std::ofstream(dir / name) << text;
  const std::string lib = (dir / "lib").string();
  for (bool minimize : {false, true}) {
    SCOPED_TRACE(minimize ? "minimized" : "normal");
    result first = link_project(dir / "main.sh", minimize);
    result second = link_project(dir / "main.sh", minimize);
    EXPECT_EQ(first.text, minimize ? "c(){\n:\n}\na\nb\nmain\n" : "c()\n{\n\t:\n}\na\nb\nmain\n");
    EXPECT_EQ(second.text, first.text);
    EXPECT_EQ(first.read, (std::vector<std::string>{lib + "/a.sh", lib + "/c.sh", lib + "/b.sh"}));
    EXPECT_EQ(second.read, first.read);
  }
  fs::remove_all(dir);
}

}  // namespace
