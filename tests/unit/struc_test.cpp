// The tree operations and the value semantics of the tree.
#include <gtest/gtest.h>

#include "parse.hpp"
#include "util.hpp"

namespace {

// The body of the first substitution of `text`, which must outlive it.
block substitution_of(std::string_view text) {
  block tree = parse(text.data(), static_cast<uint32_t>(text.size()), {});
  return *tree.cls[0].pls[0].cmds[0].args.args[0].sa[1].sbsh;
}

TEST(Tree, SingleCmd) {
  struct Case {
    std::string text;
    bool found;
  };
  std::vector<Case> cases = {
      {"$(a)", true},      {"$(a &)", true},     {"$(a; b)", false},  {"$(a && b)", false},
      {"$(a | b)", false}, {"$({ a; })", false}, {"$( (a) )", false}, {"$()", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    block sub = substitution_of(c.text);
    block* one = sub.single_cmd();
    EXPECT_EQ(one != nullptr, c.found);
    if (one) {
      EXPECT_EQ(one->args.args[0].raw, "a");
    }
  }
  block brace = parse("{ a; }", 6, {}).cls[0].pls[0].cmds[0];
  EXPECT_EQ(brace.single_cmd(), nullptr);
  block main = parse("a", 1, {});
  EXPECT_EQ(main.single_cmd(), nullptr);
}

TEST(Tree, StrargsAndAdd) {
  block cmd = parse("a 'b c' $(d)", 12, {}).cls[0].pls[0].cmds[0];
  EXPECT_EQ(cmd.args.strargs(1), (std::vector<std::string>{"'b c'", "$(d)"}));
  EXPECT_EQ(cmd.args.strargs(0).size(), 3u);
  EXPECT_TRUE(cmd.args.strargs(3).empty());
  EXPECT_TRUE(cmd.args.strargs(9).empty());

  condlist cl;
  cl.add(pipeline(), false);
  cl.add(pipeline(), true);
  cl.add(pipeline(), true);
  EXPECT_EQ(cl.pls.size(), 3u);
  EXPECT_EQ(cl.or_ops, (tree_vector<bool>{true, true}));
}

TEST(Tree, CopiesAreDeep) {
  block source = parse("echo $(a b)", 11, {});
  block copy = source;
  copy.cls[0].pls[0].cmds[0].args.args[1].sa[1].sbsh->cls[0].pls[0].cmds[0].args.args[0].raw = "z";
  EXPECT_EQ(
      source.cls[0].pls[0].cmds[0].args.args[1].sa[1].sbsh->cls[0].pls[0].cmds[0].args.args[0].raw,
      "a");
}

// The pieces of `word`: literal text, "<sub>" for a substitution.
std::vector<std::string> pieces_of(const arg& word) {
  std::vector<std::string> out;
  for (size_t k = 0; k < word.pieces(); k++)
    out.emplace_back(word.literal_at(k) ? word.literal(k) : "<sub>");
  return out;
}

TEST(Tree, JoinedCasePatterns) {
  struct Case {
    std::string text;
    std::string pattern;
    std::vector<std::string> pieces;
    bool in_text;  // the pattern's text is the source's
  };
  const std::vector<Case> cases = {
      {"case x in a|b) ;; esac", "a|b", {"a|b"}, true},
      {"case x in a | b) ;; esac", "a|b", {"a|b"}, false},
      {"case x in a | $(b)c |d|e) ;; esac", "a|$(b)c|d|e", {"a|", "<sub>", "c|d|e"}, false},
      {"case x in $(a)|b$(c)) ;; esac", "$(a)|b$(c)", {"", "<sub>", "|b", "<sub>", ""}, true},
      {"case x in a\
| b) ;; esac",
       "a\
|b",
       {"a\
|b"},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    arg copy;
    {
      block tree = parse(c.text.c_str(), static_cast<uint32_t>(c.text.size()),
                         {grammar::bash, "", 0});
      const arg& pattern = tree.cls[0].pls[0].cmds[0].parts().cases.at(0).first;
      EXPECT_EQ(pattern.raw, c.pattern);
      EXPECT_EQ(pieces_of(pattern), c.pieces);
      const char* text = c.text.data();
      EXPECT_EQ(pattern.raw.data() >= text && pattern.raw.data() < text + c.text.size(), c.in_text);
      copy = pattern;
    }
    // A copy holds its own text where the pattern held one.
    EXPECT_EQ(copy.raw, c.pattern);
    EXPECT_EQ(pieces_of(copy), c.pieces);
  }
}

TEST(Util, IndentAndSplit) {
  EXPECT_EQ(indent(0), "");
  EXPECT_EQ(indent(-1), "");
  EXPECT_EQ(indent(3), "\t\t\t");
  struct Case {
    std::string text;
    std::vector<std::string> pieces;
  };
  std::vector<Case> cases = {
      {"a\nb\n", {"a", "b"}}, {"a\n\nb", {"a", "", "b"}}, {"\n", {""}}, {"abc", {"abc"}}, {"", {}},
      {"\na", {"", "a"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(split(c.text, '\n'), c.pieces);
  }
}

}  // namespace
