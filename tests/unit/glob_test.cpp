// The file list of pattern words of `*` and `?`, worked out in this process,
// against the loop that /bin/sh runs for them, over small trees of odd names,
// dot files, symbolic links and closed folders; and bash beside it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "paths.hpp"
#include "util.hpp"
#include "vesk/process.hpp"

namespace {

namespace fs = std::filesystem;

// One small tree: folders, files (made after the folders), symbolic links
// (name, target) and the modes set last.
struct tree {
  std::string name;
  std::vector<std::string> folders, files;
  std::vector<std::pair<std::string, std::string>> links;
  std::vector<std::pair<std::string, fs::perms>> modes;
};

const std::vector<tree> trees = {
    {"dots",
     {"d", "e", ".hid", "D"},
     {".h", "..x", "...", ".a.sh", "a", "B", "b", "a.sh", "B.SH", "_x", "d/f", "d/.g", "d/a.sh",
      ".hid/f", "D/f"},
     {},
     {}},
    {"bytes",
     {"sp ace", "new\nline.d"},
     {"\xc3\xa9",
      "e\xcc\x81",
      "\xff",
      "a\x81"
      "b",
      "\x88",
      "a\x80",
      "z\x7f",
      "sp ace/f",
      "new\nline.d/f",
      " lead",
      "trail ",
      "new\nline",
      "\nstart",
      "tab\tx",
      "-n",
      "-e",
      "--",
      "-",
      "*",
      "?",
      "a*b",
      "ab",
      "back\\slash",
      "'q'",
      "$HOME",
      "x=1",
      "%p",
      "a:b",
      "+x",
      "x,y",
      "@h"},
     {},
     {}},
    {"similar",
     {"x.d", "yy", "lib", "x.sh.d"},
     {"x", "x.sh", "x.d/f", "y", "yy/f", "lib.sh", "lib/lib.sh", "x.sh.d/f"},
     {},
     {}},
    {"links",
     {"real", "sub"},
     {"real/f", "real/.g", "sub/f"},
     {{"ln_dir", "real"},
      {"ln_file", "real/f"},
      {"dangling", "nowhere"},
      {"loop", "loop"},
      {"ln_dot", "."},
      {"sub/up", ".."},
      {"sub/back", "../real"},
      {"sub/lf", "f"},
      {"sub/gone", "nowhere"}},
     {}},
    {"closed",
     {"closed", "noread", "nosearch", "nosearch/s"},
     {"closed/f", "noread/f", "nosearch/f", "nosearch/s/f"},
     {},
     {{"closed", fs::perms::none},
      {"noread", fs::perms::owner_exec},
      {"nosearch", fs::perms::owner_read | fs::perms::owner_write}}},
    {"deep",
     {"a/b", "a/x/c", "a/b/c", "e/empty"},
     {"a/b/c/f.sh", "a/b/d.sh", "a/x/c/f.sh", "a/b/c/g.txt"},
     {},
     {}},
    {"empty", {}, {}, {}, {}},
};

// Patterns tried in every tree. None leaves the tree: what other tests put
// into its folder would change the lists between the runs compared.
const std::vector<std::string> words = split(
    "* ? ?? *?* ** .* .? ..* ...* *. *.sh ?.sh .*.sh *.SH B* b* a*b *a -* --* */ */* "
    "*/.* */. */.. */f *//f */f/ */*/* */*/c/*.sh ./* ./.* d/* d/.* d//* d/../* d/./* "
    "*/../* x* x*/ x*/* x*.d/f y* y?/ l* l*/ l*/f ln*/* sub/up/* sub/* closed/* "
    "closed/f closed/*/ noread/* noread/f* nosearch/* nosearch/*/ nosearch/*/* "
    "nosearch/s*/f e/* empty*/* none* nodir/* */nofile a/?/c/* a/*/c/f.sh */b/d.sh "
    "*/b/*.sh a/*/*/* a=* %* *:* +* *,* @? ?*/f *-* */gone",
    ' ');

// The words as the loop of `shell` lists them inside `folder`, one list per
// word: the loop prints each name and a NUL, and a NUL more after each word,
// since no name is empty.
std::vector<std::vector<std::string>> shell_lists(const std::string& shell,
                                                  const std::vector<std::string>& words,
                                                  const std::string& folder) {
  std::string lead;
  if (!folder.empty()) lead = "'" + folder + "'" + (folder.back() == '/' ? "" : "/");
  // Bash sorts by the locale; in C it sorts bytes, as dash always does.
  std::string script = shell == "bash" ? "LC_ALL=C\n" : "";
  for (const std::string& word : words)
    script += "for I in " + lead + word + "; do printf '%s\\0' \"$I\"; done; printf '\\0'\n";
  vesk::run_result run = vesk::exec(shell, "-c", script);
  EXPECT_EQ(run.status, 0) << shell;
  std::vector<std::vector<std::string>> lists(1);
  for (std::string& name : split(run.output, '\0')) {
    if (name.empty())
      lists.emplace_back();
    else
      lists.back().push_back(std::move(name));
  }
  lists.pop_back();
  return lists;
}

// Whether bash may list `word` otherwise than dash: where a component that
// starts with '.' is a pattern, dash lists "." and ".." from the folder and bash
// does not; where slashes follow a pattern component, bash keeps one of them.
bool bash_may_differ(const std::string& word) {
  for (const std::string& component : split(word, '/'))
    if (!component.empty() && component[0] == '.' &&
        component.find_first_of("*?") != std::string::npos)
      return true;
  size_t pattern = word.find_first_of("*?");
  return pattern != std::string::npos && word.find("//", pattern) != std::string::npos;
}

class GlobTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/shlink-glob-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    old_cwd_ = fs::current_path();
    fs::current_path(root_);
    for (const tree& t : trees) {
      fs::create_directory(t.name);
      for (const std::string& folder : t.folders) fs::create_directories(t.name + "/" + folder);
      for (const std::string& file : t.files) std::ofstream{t.name + "/" + file};
      for (const auto& [name, target] : t.links) fs::create_symlink(target, t.name + "/" + name);
      for (const auto& [name, mode] : t.modes) fs::permissions(t.name + "/" + name, mode);
    }
  }
  void TearDown() override {
    fs::current_path(old_cwd_);
    for (const tree& t : trees)
      for (const auto& mode : t.modes) fs::permissions(root_ / t.name / mode.first, fs::perms::all);
    fs::remove_all(root_);
  }
  fs::path root_;
  fs::path old_cwd_;
};

// Each word alone, from inside the tree and from a folder that names it, and
// all of them in one list, must list what /bin/sh lists, byte for byte.
TEST_F(GlobTest, PatternsListWhatTheShellLists) {
  for (const tree& t : trees) {
    for (const std::string& folder :
         {std::string(), t.name, t.name + "/", (root_ / t.name).string()}) {
      SCOPED_TRACE("tree " + t.name + ", folder '" + folder + "'");
      fs::current_path(folder.empty() ? root_ / t.name : root_);
      std::vector<std::vector<std::string>> dash = shell_lists("/bin/sh", words, folder);
      ASSERT_EQ(dash.size(), words.size());
      std::vector<std::string> all;
      for (size_t i = 0; i < words.size(); i++) {
        SCOPED_TRACE("word '" + words[i] + "'");
        EXPECT_EQ(listed_files({words[i]}, folder), dash[i]);
        all.insert(all.end(), dash[i].begin(), dash[i].end());
      }
      EXPECT_EQ(listed_files(words, folder), all);
    }
  }
}

// Bash lists the same names but for dots and doubled slashes (`bash_may_differ`).
TEST_F(GlobTest, BashListsTheSameButForDotsAndDotDots) {
  for (const tree& t : trees) {
    SCOPED_TRACE("tree " + t.name);
    fs::current_path(root_ / t.name);
    std::vector<std::vector<std::string>> dash = shell_lists("/bin/sh", words, "");
    std::vector<std::vector<std::string>> bash = shell_lists("bash", words, "");
    ASSERT_EQ(dash.size(), words.size());
    ASSERT_EQ(bash.size(), words.size());
    for (size_t i = 0; i < words.size(); i++) {
      SCOPED_TRACE("word '" + words[i] + "'");
      if (!bash_may_differ(words[i])) {
        EXPECT_EQ(bash[i], dash[i]);
      }
    }
  }
  fs::current_path(root_ / "dots");
  EXPECT_EQ(listed_files({".*"}),
            (std::vector<std::string>{".", "..", "...", "..x", ".a.sh", ".h", ".hid"}));
  EXPECT_EQ(shell_lists("bash", {".*"}, "")[0],
            (std::vector<std::string>{"...", "..x", ".a.sh", ".h", ".hid"}));
  EXPECT_EQ(listed_files({"*//f"}), (std::vector<std::string>{"D//f", "d//f"}));
  EXPECT_EQ(shell_lists("bash", {"*//f"}, "")[0], (std::vector<std::string>{"D/f", "d/f"}));
}

}  // namespace
