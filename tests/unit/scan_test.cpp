// The scanning primitives and the words a text is cut into.
#include <gtest/gtest.h>

#include "parse.hpp"
#include "parse/parser.hpp"
#include "parse/scan.hpp"

namespace {

// The length comes from the string's size, so a NUL inside a text counts as one of its characters.
uint32_t len(const std::string& s) { return static_cast<uint32_t>(s.size()); }

TEST(Scan, SkipPrimitives) {
  struct Case {
    std::string text;
    uint32_t start;
    // This is a position in the text, not a number of characters skipped.
    uint32_t unread;  // expected skip_unread
  };
  std::vector<Case> cases = {
      {"  # comment to the end", 0, 22},
      {"# one\n# two\n\n  x", 0, 15},
      {"a # b", 0, 0},
      {"\t\n x", 0, 3},
      {"abc", 7, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    parser p(c.text.c_str(), len(c.text), {});
    EXPECT_EQ(p.skip_unread(c.start), c.unread);
  }
  // Both functions also bring a start beyond the end back to the length, here from 9 to 3.
  // Otherwise skip_chars stops at the first character outside the set, and skip_until at the first
  // one inside it.
  EXPECT_EQ(skip_chars("abc", 3, 9, "a"), 3u);
  EXPECT_EQ(skip_until("abc", 3, 9, "a"), 3u);
  EXPECT_EQ(skip_until("abc", 3, 0, "c"), 2u);
  EXPECT_EQ(skip_chars("aab", 3, 0, "a"), 2u);
}

TEST(Scan, WordEq) {
  const char* delims = " \t\n;()&";
  struct Case {
    std::string text;
    const char* end_set;
    bool expected;
  };
  // With a set, the word must be followed by one of its characters or by the end of the text; with
  // a null set, a matching beginning is enough, so "esacfile" passes. The last text is built with
  // its length, 6, since a plain literal would be cut at the NUL.
  std::vector<Case> cases = {
      {"esac;", delims, true},
      {"esac)", delims, true},
      {"esac", delims, true},
      {"esacs", delims, false},
      {"esa", delims, false},
      {"esacfile", nullptr, true},
      // A NUL inside the text ends no word.
      {std::string("esac\0;", 6), delims, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(word_eq("esac", c.text.c_str(), len(c.text), 0, c.end_set), c.expected);
  }
}

TEST(Scan, StartsWith) {
  const std::string text = "abc";
  struct Case {
    uint32_t at;
    const char* word;
    bool expected;
  };
  // The empty word matches at the very end, 3, but not beyond it at 4. A word that would run past
  // the end, such as "cd" at 2, does not match.
  const std::vector<Case> cases = {
      {0, "ab", true},  {0, "abc", true}, {0, "abcd", false}, {1, "bc", true}, {1, "x", false},
      {2, "cd", false}, {3, "", true},    {3, "c", false},    {4, "", false},  {0, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.at) + " " + c.word);
    EXPECT_EQ(starts_with(text.c_str(), len(text), c.at, c.word), c.expected);
  }
}

TEST(Scan, Strf) {
  EXPECT_EQ(strf("Unexpected token: '%c'", ')'), "Unexpected token: ')'");
  EXPECT_EQ(strf("command `%s` returned %u", "false", 1u), "command `false` returned 1");
}

// The pieces of a word: literal text at even positions, substitutions at odd ones.
std::vector<std::string> pieces(const arg& word) {
  // A substitution shows only as "<sub>"; what was parsed inside it is not compared here.
  std::vector<std::string> out;
  for (size_t k = 0; k < word.pieces(); k++)
    out.emplace_back(word.literal_at(k) ? word.literal(k) : "<sub>");
  return out;
}

TEST(Words, ArgPieces) {
  struct Case {
    std::string text;
    std::string raw;
    std::vector<std::string> pieces;
  };
  // Literal pieces are kept even when empty, so that the even and odd places hold: `$(b)` gives
  // three pieces and `a$(b)$(c)` five. An escaped `$` opens no substitution, so `\$(y)` ends
  // before the parenthesis. `$((` is arithmetic only if it closes as such; `$((a) | b)` is a
  // command substitution that starts with a subshell.
  std::vector<Case> cases = {
      {"a\\ b", "a\\ b", {"a\\ b"}},
      {"\"a b\"'c d'e", "\"a b\"'c d'e", {"\"a b\"'c d'e"}},
      {"a$(b)c", "a$(b)c", {"a", "<sub>", "c"}},
      {"$(b)", "$(b)", {"", "<sub>", ""}},
      {"\"x$(y)\"", "\"x$(y)\"", {"\"x", "<sub>", "\""}},
      {"'$(y)'", "'$(y)'", {"'$(y)'"}},
      {"\\$(y)", "\\$", {"\\$"}},
      {";", "", {""}},
      {"2>&1 x", "2>&1", {"2>&1"}},
      {"a$(b)$(c)", "a$(b)$(c)", {"a", "<sub>", "", "<sub>", ""}},
      {"x\\", "x\\", {"x\\"}},
      {"$(echo ')')z", "$(echo ')')z", {"", "<sub>", "z"}},
      // Parameter expansions, backquotes and arithmetic are stretches of one word.
      {"${x%%;*} y", "${x%%;*}", {"${x%%;*}"}},
      {"${x//|/,}", "${x//|/,}", {"${x//|/,}"}},
      {"${x:-a (b)}z", "${x:-a (b)}z", {"${x:-a (b)}z"}},
      {"${x:+'}'}", "${x:+'}'}", {"${x:+'}'}"}},
      {"\"${x#\"a b\"}\";", "\"${x#\"a b\"}\"", {"\"${x#\"a b\"}\""}},
      {"${x:-$(b)}", "${x:-$(b)}", {"${x:-", "<sub>", "}"}},
      {"`a # )`b c", "`a # )`b", {"`a # )`b"}},
      {"`a \\` b`", "`a \\` b`", {"`a \\` b`"}},
      {"\"`echo \"q\"`\"", "\"`echo \"q\"`\"", {"\"`echo \"q\"`\""}},
      {"$((1+2))", "$((1+2))", {"$((1+2))"}},
      {"$(( (1+2) * $(b) ))", "$(( (1+2) * $(b) ))", {"$(( (1+2) * ", "<sub>", " ))"}},
      {"$( (a) )", "$( (a) )", {"", "<sub>", ""}},
      {"$((a) | b)", "$((a) | b)", {"", "<sub>", ""}},
      {">|f", ">|f", {">|f"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto [word, end] = parse_arg(c.text.c_str(), len(c.text), 0, {});
    EXPECT_EQ(word.raw, c.raw);
    // Parsing starts at 0, so the end equals the length of the raw word; for ";" both are zero,
    // and nothing is consumed.
    EXPECT_EQ(end, len(c.raw));
    EXPECT_EQ(pieces(word), c.pieces);
  }
}

TEST(Words, ArglistStopsAtSeparator) {
  struct Case {
    std::string text;
    uint32_t start;
    std::vector<std::string> words;
    uint32_t end;
  };
  // The end is the position of the separator itself, which is not consumed: in "a  b\tc;d" it is
  // 6, the semicolon. Blanks after the last word are passed, and a '#' starts a comment only at
  // the beginning of a word. The '&' in `2>&1` and `&>b` belongs to a redirection and separates
  // nothing. A leading blank yields an empty first word, and a start beyond the end comes back
  // unchanged with no words.
  std::vector<Case> cases = {
      {"echo 2>&1", 0, {"echo", "2>&1"}, 9},
      {"a>&b", 0, {"a>&b"}, 4},
      {">|x", 0, {">|x"}, 3},
      {"a  b\tc;d", 0, {"a", "b", "c"}, 6},
      {" a", 0, {"", "a"}, 2},
      {"a #b", 0, {"a"}, 2},
      {"a#b", 0, {"a#b"}, 3},
      {"a (b)", 0, {"a"}, 2},
      {"a \\\nb", 0, {"a", "\\\nb"}, 5},
      {"a", 5, {}, 5},
      {"a b  ", 0, {"a", "b"}, 5},
      {"a &>b c", 0, {"a", "&>b", "c"}, 7},
      {"a&>b", 0, {"a&>b"}, 4},
      {"${x:-a b} c;", 0, {"${x:-a b}", "c"}, 11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    parser p(c.text.c_str(), len(c.text), {});
    auto [list, end] = p.parse_arglist(c.start);
    EXPECT_EQ(list.strargs(0), c.words);
    EXPECT_EQ(end, c.end);
  }
}

}  // namespace
