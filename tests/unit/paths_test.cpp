// The in-process path functions against the programs they stand in for, byte
// for byte: dirname, basename, readlink -f and the shell's file-word loop; the
// include search path and the names shown to the user.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "lookup.hpp"
#include "path_memo.hpp"
#include "paths.hpp"
#include "util.hpp"
#include "vesk/process.hpp"

namespace {

namespace fs = std::filesystem;

// What `name_of(name)` returns, or "error: " and the message it raises.
template <class F>
std::string name_or_error(F name_of, const std::string& name) {
  try {
    return name_of(name);
  } catch (const std::runtime_error& e) {
    return "error: " + std::string(e.what());
  }
}

// `canonical_path` without a memo, for `name_or_error`.
std::string canonical(const std::string& path) { return canonical_path(path); }

// A scratch folder with files, folders and symbolic links, made the working
// directory for the length of a test.
class PathsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/shlink-paths-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    root_ = fs::canonical(tmpl);
    old_cwd_ = fs::current_path();
    fs::current_path(root_);
    fs::create_directories("d/sub");
    fs::create_directories("sp ace");
    for (const char* file : {"f", "d/f", "sp ace/f x", "c25", "-dash.sh", "[c].sh", "c.sh"})
      std::ofstream{file};
    const std::vector<std::pair<const char*, std::string>> links = {
        {"l_f", "f"},
        {"l_d", "d"},
        {"l_chain", "l_d"},  // a link to a link to a folder
        {"l_abs", (root_ / "d/sub").string()},
        {"d/l_up", "../d"},  // relative, climbing out of its own folder
        {"d/l_sp", "../sp ace"},
        {"l_dangling", "nowhere"},  // a missing last component is allowed
        {"l_deep_dangling", "nodir/nowhere"},
        {"l_slash", "missing/"},
        {"l_dots", "d//sub/./..//"},
        {"l_root", "/"},
        {"l_loop", "l_loop2"},
        {"l_loop2", "l_loop"},
    };
    for (const auto& [name, target] : links) fs::create_symlink(target, name);
    // Longer than the chains worked out in this process: readlink decides.
    for (int i = 0; i < 25; i++)
      fs::create_symlink("c" + std::to_string(i + 1), "c" + std::to_string(i));
  }
  void TearDown() override {
    fs::current_path(old_cwd_);
    fs::remove_all(root_);
  }
  fs::path root_;
  fs::path old_cwd_;
};

TEST_F(PathsTest, ReadlinkMatchesTheProgram) {
  struct Case {
    std::string path;
    bool here;  // worked out without running readlink
  };
  std::string abs = root_.string();
  const std::vector<Case> cases = {
      {"f", true},
      {"./f", true},
      {"d/../f", true},
      {"d/./f/", true},
      {"f/", true},
      {"f/.", true},
      {"f/..", true},
      {"f/x", true},
      {"d", true},
      {"d/", true},
      {"d//", true},
      {"d/.", true},
      {"d/..", true},
      {"d/sub/../../d/f", true},
      {"..", true},
      {"/", true},
      {"//", true},
      {"///d/..//", true},
      {"", true},
      {abs + "//d/./sub/", true},
      {"missing", true},
      {"missing/", true},
      {"missing//", true},
      {"missing/.", true},
      {"missing/..", true},
      {"missing/./", true},
      {"missing/x", true},
      {"d/missing", true},
      {"sp ace", true},
      {"sp ace/f x", true},
      {"sp ace/f x/", true},
      {"new\nline", true},
      {"l_f", true},
      {"l_f/", true},
      {"l_d/", true},
      {"l_d/f", true},
      {"l_chain/sub/..", true},
      {"l_abs", true},
      {"l_abs/../f", true},
      {"d/l_up/l_up/f", true},
      {"d/l_sp/f x", true},
      {"l_dangling", true},
      {"l_dangling/", true},
      {"l_deep_dangling", true},
      {"l_slash", true},
      {"l_dots", true},
      {"l_root/..", true},
      {"-dash.sh", true},
      {"-n", true},
      {"--", true},
      {"-", true},
      {"d/-x/..", true},
      {"two  blanks", true},
      {"a.sh\\0012\\0057tmp", true},
      {"back\\slash/..", true},
      {"[c].sh", true},
      {"l_loop", false},
      {"l_loop/x", false},
      {"c0", false},
      {"c10", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("readlink -f -- '" + c.path + "'");
    std::string printed = vesk::exec("readlink", "-f", "--", c.path).output;
    std::string got = name_or_error(canonical, c.path);
    // One line or nothing; the canonical path is that line without its newline.
    // Where readlink prints nothing, a path that plainly names no file has the
    // empty path, and any other is an error that names it.
    if (!printed.empty()) {
      ASSERT_EQ(printed.back(), '\n');
      printed.pop_back();
      EXPECT_EQ(got, printed);
    } else if (c.here) {
      EXPECT_EQ(got, "");
    } else {
      EXPECT_EQ(got.rfind("error: Cannot find the canonical path of '" + c.path + "': ", 0), 0u)
          << got;
    }
    EXPECT_EQ(canonical_here(c.path).has_value(), c.here);
  }
}

// Within a link, the entries that lstat found while looking for files are not
// read as links again; the canonical paths stay what they were.
TEST_F(PathsTest, CanonicalPathsAreTheSameWithinALink) {
  const std::vector<std::string> paths = {
      "f",          "./f",
      "d/../f",     "f/",
      "d/sub/..",   "d/.",
      "l_f",        "l_d/f",
      "l_d/",       "l_chain/sub/..",
      "l_abs/../f", "d/l_up/l_up/f",
      "l_dangling", "l_deep_dangling",
      "l_dots",     "l_root/..",
      "missing",    "d/missing",
      "sp ace/f x", "d/l_sp/f x",
      "c10",
  };
  for (const std::string& path : paths) {
    SCOPED_TRACE("'" + path + "'");
    std::string want = name_or_error(canonical, path);
    path_memo memo;
    auto memoized = [&](const std::string& p) { return canonical_path(p, &memo); };
    struct stat st;
    stat_entry(&memo, path, st);
    EXPECT_EQ(name_or_error(memoized, path), want);
    EXPECT_EQ(name_or_error(memoized, path), want);
  }
  // Below a folder that cannot be searched (root searches any), the working
  // directory's files can be found but have no canonical path.
  if (::geteuid() != 0) {
    fs::create_directories("locked/in");
    std::ofstream{"locked/in/f"};
    fs::current_path("locked/in");
    fs::permissions(root_ / "locked", fs::perms::owner_read | fs::perms::owner_write);
    std::string want = name_or_error(canonical, "f");
    {
      SCOPED_TRACE("below a locked folder");
      EXPECT_EQ(want.rfind("error: Cannot find the canonical path of 'f'", 0), 0u) << want;
      path_memo memo;
      struct stat st;
      EXPECT_EQ(stat_entry(&memo, "f", st), 0);
      EXPECT_EQ(name_or_error([&](const std::string& p) { return canonical_path(p, &memo); }, "f"),
                want);
    }
    fs::permissions(root_ / "locked", fs::perms::owner_all);
    fs::current_path(root_);
  }
  // Below a working directory whose name is near PATH_MAX, the file's whole
  // name is too long for readlink, though its folder's is not.
  const std::string folder(100, 'd');
  while (fs::current_path().string().size() < PATH_MAX - 2 * folder.size()) {
    fs::create_directory(folder);
    fs::current_path(folder);
  }
  fs::create_directory("a");
  const std::string file = "a/" + std::string(PATH_MAX - fs::current_path().string().size(), 'f');
  std::ofstream{file};
  SCOPED_TRACE("deep '" + file + "'");
  std::string want = name_or_error(canonical, file);
  EXPECT_NE(want.find("File name too long"), std::string::npos) << want;
  path_memo memo;
  struct stat st;
  EXPECT_EQ(stat_entry(&memo, file, st), 0);
  EXPECT_EQ(name_or_error([&](const std::string& p) { return canonical_path(p, &memo); }, file),
            want);
}

// While a memo of the link's answers lives, canonical paths still see what a
// child process changed: a link pointed elsewhere, the working directory renamed.
TEST_F(PathsTest, CanonicalPathsSeeWhatAChildChanged) {
  path_memo memo;
  const std::string root = root_.string();
  EXPECT_EQ(canonical_path("l_d/f", &memo), root + "/d/f");
  EXPECT_EQ(canonical_path("l_d/f", &memo), root + "/d/f");
  vesk::sh("ln -sfn 'sp ace' l_d");
  EXPECT_EQ(canonical_path("l_d/f", &memo), root + "/sp ace/f");
  vesk::sh("mv '" + root + "' '" + root + ".moved'");
  EXPECT_EQ(canonical_path("l_d/f", &memo), root + ".moved/sp ace/f");
  vesk::sh("mv '" + root + ".moved' '" + root + "'");
}

// The line that `program -- name` prints, without its newline.
std::string expected_name(const char* program, const std::string& name) {
  std::string line = vesk::exec(program, "--", name).output;
  if (line.empty() || line.back() != '\n') return "no line from " + std::string(program);
  line.pop_back();
  return line;
}

TEST(Paths, DirnameAndBasenameMatchThePrograms) {
  const std::vector<std::string> names = {
      "",           "/",         "//",  "///",       "a",        "a/",
      "a//",        "/a",        "//a", "a/b",       "a//b/",    "/a/b/",
      ".",          "..",        "./a", "../a/..",   "a/./b",    "a b/c d",
      "a\nb/c\n",   "x/-",       "-x",  "--",        "-",        "a/b//c///",
      "-dash.sh",   "-d/-n",     "-/-", "a  b/c  d", "a\tb/\tc", "a\\0012b/c\\0057d",
      "[c]/[c].sh", "--/--help", "-n/",
  };
  for (const std::string& name : names) {
    SCOPED_TRACE("'" + name + "'");
    EXPECT_EQ(dir_name(name), expected_name("dirname", name));
    EXPECT_EQ(base_name(name), expected_name("basename", name));
  }
}

TEST(Paths, PlainWordsListThemselves) {
  const std::vector<std::string> plain = {
      "a.sh",  "lib/x-y_z.sh", "/abs//path/", "../up", "..", "a=b",  "%x",
      "a:b@c", "+x",           "x,y",         "CAPS9", "do", "done", "in",
      "esac",  "x-",           "-n",          "-e",    "--", "-",    "-x.sh",
  };
  std::string loop = "for I in ";
  for (const std::string& word : plain) {
    SCOPED_TRACE(word);
    EXPECT_TRUE(plain_word(word));
    loop += word + " ";
  }
  loop += "; do printf '%s\\0' \"$I\" ; done";
  EXPECT_EQ(listed_files(plain), split(vesk::sh(loop), '\0'));
  EXPECT_TRUE(listed_files({}).empty());
}

// Words that the shell may change, or that may mean more than a file name to it,
// still go through the shell.
TEST(Paths, OtherWordsGoThroughTheShell) {
  const std::vector<std::string> others = {
      "",      "~",   "~/x",  "a*",    "a?",  "[a]",  "$x",       "${x}", "`x`",
      "\"a\"", "'a'", "a\\b", "{a,b}", "a b", "a\tb", "a>b",      "a<b",  "#x",
      "a#b",   "!x",  "a;b",  "a|b",   "a&b", "(a)",  "\xc3\xa9", "a^b",
  };
  for (const std::string& word : others) {
    SCOPED_TRACE(word);
    EXPECT_FALSE(plain_word(word));
  }
  fs::path dir = fs::temp_directory_path() / ("shlink-glob-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  for (const char* file : {"b.sh", "a.sh"}) std::ofstream{dir / file};
  std::string glob = dir.string() + "/*.sh";
  EXPECT_EQ(listed_files({"x.sh", glob}),
            (std::vector<std::string>{"x.sh", dir.string() + "/a.sh", dir.string() + "/b.sh"}));
  fs::remove_all(dir);
}

// The shell lists every name as it is on disk, byte for byte: nothing is read
// as an echo option or escape, split again or globbed again.
TEST_F(PathsTest, GlobsListOddNamesByteForByte) {
  const std::vector<std::string> names = {
      "-n",        "-e",        "-dash.sh", "two  blanks",
      "tab\there", "new\nline", "end\n",    "\nstart",
      "[c].sh",    "c.sh",      "*",        "a.sh\\0012\\0057tmp\\0057e.sh",
      "back\\c",   "x\\\\y",    " lead",    "trail ",
      "'q'",       "\"dq\"",    "$HOME",    "\xff\xfe",
  };
  fs::create_directory("odd");
  for (const std::string& name : names) std::ofstream{"odd/" + name};
  std::vector<std::string> want;
  for (const std::string& name : names) want.push_back("odd/" + name);
  std::vector<std::string> got = listed_files({"odd/*"});
  std::sort(want.begin(), want.end());
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, want);

  // A glob without a folder lists names that start with '-' as they are.
  fs::current_path("odd");
  EXPECT_EQ(listed_files({"-[n]", "[-]e"}), (std::vector<std::string>{"-n", "-e"}));
  // Quoted words keep their blanks and backslashes; an empty one is listed empty.
  EXPECT_EQ(listed_files({"'two  blanks'", "'a\\0012b'", "\"\"", "'[c].sh'"}),
            (std::vector<std::string>{"two  blanks", "a\\0012b", "", "[c].sh"}));
}

// Inside a folder, each word is listed as if written after "FOLDER/", however
// odd the folder's name; plain words need no shell.
TEST_F(PathsTest, WordsListInsideAFolder) {
  const std::string folder = "it's a *dir";
  fs::create_directory(folder);
  for (const char* file : {"b.sh", "a.sh", "c d.sh"}) std::ofstream{folder + "/" + file};
  EXPECT_EQ(listed_files({"*.sh", "'c d.sh'", "plain.sh"}, folder),
            (std::vector<std::string>{folder + "/a.sh", folder + "/b.sh", folder + "/c d.sh",
                                      folder + "/c d.sh", folder + "/plain.sh"}));
  EXPECT_EQ(listed_files({"x.sh"}, "/"), std::vector<std::string>{"/x.sh"});
  EXPECT_EQ(listed_files({"'x.sh'"}, "/"), std::vector<std::string>{"/x.sh"});
  EXPECT_EQ(listed_files({"none*"}, folder), std::vector<std::string>{folder + "/none*"});
}

// Names from the starting directory: a relative path gets the folder the
// driver entered, an absolute one stays, a file found in an -I folder is
// named by the folder as given.
TEST_F(PathsTest, NamesFromTheStartingDirectory) {
  fs::create_directories("src/lib");
  fs::create_directories("inc");
  std::ofstream{"inc/x.sh"};
  std::ofstream{"src/lib/b.sh"};
  file_places p;
  p.add_search_folder("inc//");
  p.add_search_folder("missing");
  p.enter("src");
  fs::current_path("src");
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"a.sh", "src/a.sh"}, {"lib/b.sh", "src/lib/b.sh"}, {"/abs/x", "/abs/x"}, {"", ""}};
  for (const auto& [path, name] : cases) {
    SCOPED_TRACE(path);
    EXPECT_EQ(p.shown(path), name);
  }
  std::vector<std::string> found = p.find("x.sh", "main.sh", nullptr);
  ASSERT_EQ(found, std::vector<std::string>{(root_ / "inc/x.sh").string()});
  EXPECT_EQ(p.shown(found[0]), "inc/x.sh");
  // Beside the including file, before the -I folders.
  EXPECT_EQ(p.find("b.sh", "lib/a.sh", nullptr), std::vector<std::string>{"lib/b.sh"});
  // Nowhere: the name from the working directory, as the shell lists it.
  EXPECT_EQ(p.find("nope*.sh", "lib/a.sh", nullptr), std::vector<std::string>{"nope*.sh"});
  file_places unmoved;
  EXPECT_EQ(unmoved.shown("a.sh"), "a.sh");
}

}  // namespace
