// Writing trees back as text, in both modes, and the stability of that text.
#include <gtest/gtest.h>

#include "parse.hpp"
#include "printer.hpp"
#include "registry.hpp"

namespace {

std::string link_text(const std::string& text, bool minimize, grammar language = grammar::posix) {
  block tree = parse(text.c_str(), static_cast<uint32_t>(text.size()), {language, "", 0});
  return print_tree(tree, {.minimize = minimize});
}

struct Case {
  std::string text;
  std::string normal;
  std::string minimized;
};

const std::vector<Case>& cases() {
  static const std::vector<Case> table = {
      {"echo  a   b", "echo a b\n", "echo a b\n"},
      {"x | y | z", "x | y | z\n", "x|y|z\n"},
      {"x || y && z &", "x || y && z&\n", "x||y&&z&"},
      {"x$(date)y", "x$(\n\tdate\n)y\n", "x$(date)y\n"},
      {"f() { echo $(date); }", "f()\n{\n\techo $(\n\t\tdate\n\t)\n}\n", "f(){\necho $(date)\n}\n"},
      {"( )", "(\n)\n", "()\n"},
      {"(z &)", "(\n\tz&\n)\n", "(z&)\n"},
      {"(x; y)", "(\n\tx\n\ty\n)\n", "(x\ny)\n"},
      {"f() { { x; }; }", "f()\n{\n\t{\n\t\tx\n\t}\n}\n", "f(){\n{\nx\n}\n}\n"},
      {"{ x && y; z & }>out", "{\n\tx && y\n\tz&\n}  >out\n", "{\nx&&y\nz&}>out\n"},
      {"{ x; }>out 2>&1", "{\n\tx\n}  >out 2>&1\n", "{\nx\n}>out 2>&1\n"},
      // The blank after '}' is an empty first trailing word, which keeps its joining space.
      {"{ x; } >out", "{\n\tx\n}  >out\n", "{\nx\n} >out\n"},
      {"#!/bin/sh\n# c\na", "#!/bin/sh\na\n", "#!/bin/sh\na\n"},
      {"case $1 in a) echo a;; *) exit 1;; esac",
       "case $1 in\n\ta)\n\t\techo a\n\t\t;;\n\t*)\n\t\texit 1\n\t\t;;\nesac\n",
       "case $1 in\na)echo a;;\n*)exit 1;;\nesac\n"},
      {"case x in esac", "case x in\nesac\n", "case x in\nesac\n"},
      {"case x in a) esac", "case x in\n\ta)\n\t\t;;\nesac\n", "case x in\na);;\nesac\n"},
      {"case x in p) x; y;; esac", "case x in\n\tp)\n\t\tx\n\t\ty\n\t\t;;\nesac\n",
       "case x in\np)x\ny;;\nesac\n"},
      {"case x in p) x & esac", "case x in\n\tp)\n\t\tx&\n\t\t;;\nesac\n",
       "case x in\np)x&;;\nesac\n"},
      {"f() { case x in esac >out; }", "f()\n{\n\tcase x in\n\tesac  >out\n}\n",
       "f(){\ncase x in\nesac >out\n}\n"},
      // Here-document bodies follow their list's line byte for byte, never indented.
      {"cat <<E; echo x\n a  b\nE\n", "cat <<E\n a  b\nE\necho x\n", "cat <<E\n a  b\nE\necho x\n"},
      {"f() { cat <<E\n\tx\nE\n}", "f()\n{\n\tcat <<E\n\tx\nE\n}\n", "f(){\ncat <<E\n\tx\nE\n}\n"},
      {"(cat <<E\nx\nE\n)", "(\n\tcat <<E\nx\nE\n)\n", "(cat <<E\nx\nE\n)\n"},
      {"case a in a) cat <<E\nx\nE\nesac", "case a in\n\ta)\n\t\tcat <<E\nx\nE\n\t\t;;\nesac\n",
       "case a in\na)cat <<E\nx\nE\n;;\nesac\n"},
      {"cat <<E &\nx\nE", "cat <<E&\nx\nE\n", "cat <<E&\nx\nE\n"},
      // In a substitution such a list stays after the ';' before it.
      {"x=$(a; cat <<E &\nb\nE\nwait)", "x=$(\n\ta; cat <<E&\nb\nE\n\twait\n)\n",
       "x=$(a;cat <<E&\nb\nE\nwait)\n"},
      {"a; cat <<E &\nb\nE", "a\ncat <<E&\nb\nE\n", "a\ncat <<E&\nb\nE\n"},
      {"echo $((1+2)) $( (a) )", "echo $((1+2)) $(\n\t(\n\t\ta\n\t)\n)\n",
       "echo $((1+2)) $( (a))\n"},
      {"( (a) )", "(\n\t(\n\t\ta\n\t)\n)\n", "( (a))\n"},
      {"echo $( ((i++)) )", "echo $(\n\t((i++))\n)\n", "echo $( ((i++)))\n"},
      {"echo ${x:-a  b} `c  d`", "echo ${x:-a  b} `c  d`\n", "echo ${x:-a  b} `c  d`\n"},
      // A "[[" written before a here-document reads back as that word alone.
      {"[[;<<E\n'\nE", "[[\n<<E\n'\nE\n", "[[\n<<E\n'\nE\n"},
  };
  return table;
}

TEST(Generate, BothModes) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(link_text(c.text, false), c.normal);
    EXPECT_EQ(link_text(c.text, true), c.minimized);
  }
}

// Linking linked text again gives the same text: a second pass changes nothing.
TEST(Generate, RelinkIsStable) {
  for (const Case& c : cases()) {
    for (bool minimize : {false, true}) {
      SCOPED_TRACE(c.text + (minimize ? " (minimized)" : ""));
      std::string once = link_text(c.text, minimize);
      std::string twice = link_text(once, minimize);
      EXPECT_EQ(link_text(twice, minimize), twice);
    }
  }
}

// With --bash: the word "function" stays, and the forms that bash alone reads
// are written so that bash reads them as before.
const std::vector<Case>& bash_cases() {
  static const std::vector<Case> table = {
      {"function f() { a; }", "function f()\n{\n\ta\n}\n", "function f(){\na\n}\n"},
      {"function do ( ) { a; }", "function do()\n{\n\ta\n}\n", "function do(){\na\n}\n"},
      {"function a=b() ( a )", "function a=b()\n(\n\ta\n)\n", "function a=b()(a)\n"},
      {"function f { a; }", "function f {\n\ta\n}\n", "function f { a\n}\n"},
      {"f ( ) { a; }", "f()\n{\n\ta\n}\n", "f(){\na\n}\n"},
      {"f ( ) ( a )", "f()\n(\n\ta\n)\n", "f()(a)\n"},
      {"g$ () { a; }", "g$ ()\n{\n\ta\n}\n", "g$ (){\na\n}\n"},
      {"for i\n{ a; }", "for i\n{\n\ta\n}\n", "for i\n{ a\n}\n"},
      {"for i do a; done", "for i\ndo\n\ta\ndone\n", "for i\ndo a\ndone\n"},
      {"for i\n\nin x y; do a; done", "for i in x y\ndo\n\ta\ndone\n",
       "for i in x y\ndo a\ndone\n"},
      {"for i in x; { a; b; }", "for i in x\n{\n\ta\n\tb\n}\n", "for i in x\n{ a\nb\n}\n"},
      {"for ((;;)) { a; }", "for ((;;))\n{\n\ta\n}\n", "for ((;;))\n{ a\n}\n"},
      {"echo $[(5%3)+1]", "echo $[(5%3)+1]\n", "echo $[(5%3)+1]\n"},
      {"x=\\\n(a b) a[5 # 1]=", "x=\\\n(a b) a[5 # 1]=\n", "x=\\\n(a b) a[5 # 1]=\n"},
      {"A=(!(zz) x) a[((1+1))]=v", "A=(!(zz) x) a[((1+1))]=v\n", "A=(!(zz) x) a[((1+1))]=v\n"},
      {"a=(<(b; c) x>(d)) e", "a=(<(\n\tb\n\tc\n) x>(\n\td\n)) e\n", "a=(<(b\nc) x>(d)) e\n"},
      {"(a)# c", "(\n\ta\n)\n", "(a)\n"},
      {"cat <<E; case x in x)\nb'\nE\nc;; esac",
       "cat <<E\nb'\nE\ncase x in\n\tx)\n\t\tc\n\t\t;;\nesac\n",
       "cat <<E\nb'\nE\ncase x in\nx)c;;\nesac\n"},
      {"if a; then b; fi\\\n >f", "if a\nthen\n\tb\nfi\\\n >f\n", "if a\nthen b\nfi\\\n >f\n"},
      {"if [[ a ]] then b; fi", "if [[ a ]]\nthen\n\tb\nfi\n", "if [[ a ]]\nthen b\nfi\n"},
      {"x | coproc n { a; } >f | y", "x | coproc n {\n\ta\n}  >f | y\n",
       "x|coproc n {\na\n} >f|y\n"},
      {"wh\\\nile a &\\\n& b; do c; don\\\ne", "while a && b\ndo\n\tc\ndone\n",
       "while a&&b\ndo c\ndone\n"},
      // Indented, each word of a compound starts a line at its depth, and the
      // lists of a body, as those of a condition after its word's line, are one
      // level deeper on lines of their own.
      {"if a; then b; elif c; then d; else e; fi",
       "if a\nthen\n\tb\nelif c\nthen\n\td\nelse\n\te\nfi\n",
       "if a\nthen b\nelif c\nthen d\nelse e\nfi\n"},
      {"f() { while a; do if b; then c; fi; done; }",
       "f()\n{\n\twhile a\n\tdo\n\t\tif b\n\t\tthen\n\t\t\tc\n\t\tfi\n\tdone\n}\n",
       "f(){\nwhile a\ndo if b\nthen c\nfi\ndone\n}\n"},
      {"if\n a\n b\nthen c; fi", "if\n\ta\n\tb\nthen\n\tc\nfi\n", "if\na\nb\nthen c\nfi\n"},
      {"until a; b; do :; done", "until a\n\tb\ndo\n\t:\ndone\n", "until a\nb\ndo :\ndone\n"},
      {"select s in a b; do break; done >f", "select s in a b\ndo\n\tbreak\ndone >f\n",
       "select s in a b\ndo break\ndone >f\n"},
      // A substitution in a condition's first list closes at the compound's depth.
      {"if [ \"$(a)\" ]; then b=$(c); fi", "if [ \"$(\n\ta\n)\" ]\nthen\n\tb=$(\n\t\tc\n\t)\nfi\n",
       "if [ \"$(a)\" ]\nthen b=$(c)\nfi\n"},
      // Here-document bodies follow their line, not indented; after the words
      // of a "for", at the line of "do".
      {"while read x; do cat <<E; done <<F\n\tin\nE\nout\nF\n",
       "while read x\ndo\n\tcat <<E\n\tin\nE\ndone <<F\nout\nF\n",
       "while read x\ndo cat <<E\n\tin\nE\ndone <<F\nout\nF\n"},
      {"cat <<E && for i in a; do b; done\nx\nE\n", "cat <<E && for i in a; do\nx\nE\n\tb\ndone\n",
       "cat <<E&&for i in a;do b\nx\nE\ndone\n"},
  };
  return table;
}

TEST(Generate, BashForms) {
  const grammar bash = grammar::bash;
  for (const Case& c : bash_cases()) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(link_text(c.text, false, bash), c.normal);
    EXPECT_EQ(link_text(c.text, true, bash), c.minimized);
    // What is written reads back to the same text.
    EXPECT_EQ(link_text(c.normal, false, bash), c.normal);
    EXPECT_EQ(link_text(c.minimized, true, bash), c.minimized);
  }
}

// A file is recorded once by its key; an empty key, of a file that has no
// canonical path, never counts as recorded, so that no file is skipped for it.
TEST(Generate, IncludeRegistry) {
  include_registry registry;
  EXPECT_TRUE(registry.add_include("/a.sh"));
  EXPECT_FALSE(registry.add_include("/a.sh"));
  EXPECT_TRUE(registry.add_include(""));
  EXPECT_TRUE(registry.add_include(""));
  EXPECT_TRUE(registry.add_include("/b.sh"));
  EXPECT_EQ(registry.included(), (std::vector<std::string>{"/a.sh", "/b.sh"}));
}

// Where a file was included is the place given when it was first recorded.
TEST(Generate, IncludeRegistrySites) {
  include_registry registry;
  EXPECT_TRUE(registry.add_include("/a.sh", "main.sh:3"));
  EXPECT_FALSE(registry.add_include("/a.sh", "main.sh:9"));
  EXPECT_TRUE(registry.add_include("/b.sh"));
  EXPECT_TRUE(registry.add_include("", "main.sh:4"));
  EXPECT_EQ(registry.included_at("/a.sh"), "main.sh:3");
  EXPECT_EQ(registry.included_at("/b.sh"), "");
  EXPECT_EQ(registry.included_at(""), "");
  EXPECT_EQ(registry.included_at("/c.sh"), "");
}

}  // namespace
