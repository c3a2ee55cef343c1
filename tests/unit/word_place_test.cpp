// Where a substitution stands in its word, and which bytes of a text would
// not stay text in its place.
#include "word_place.hpp"

#include <gtest/gtest.h>

#include "parse.hpp"
#include "struc.hpp"

namespace {

// The place of the substitution that is piece `piece` of the last word of the
// command `text`.
word_place place(const std::string& text, size_t piece = 1, grammar language = grammar::posix) {
  // The place is worked out while `tree` is still alive, because `word` below refers into it.
  block tree = parse(text.c_str(), static_cast<uint32_t>(text.size()), {language, "", 0});
  // `at` throws when the text parses to another shape, so a bad case fails instead of reading out
  // of range. An assignment such as `x=$(a)` is found as the last word too.
  const arg& word = tree.cls.at(0).pls.at(0).cmds.at(0).args.args.back();
  // EXPECT rather than ASSERT, since gtest's fatal checks return without a value and this function
  // has one to return.
  EXPECT_EQ(word.sa.at(piece).type, subarg::subshell);
  return place_in_word(word, piece);
}

TEST(WordPlace, Quoting) {
  // `piece` counts literal stretches as well as substitutions, and an empty stretch still counts:
  // in `x="$(b)$(a)"` piece 0 is `x="`, 1 is `$(b)`, 2 is empty and 3 is `$(a)`.
  struct Case {
    std::string text;
    size_t piece;
    bool double_quoted, arithmetic, word_start;
    char before, closer;
  };
  // `before` is the byte just ahead of the substitution, or 0 at the start of the word or right
  // after another substitution. `closer` is the byte that would end the enclosing expansion early.
  // In `x=${v:-"$(a)"}` the inner quotes shield the brace, so it is 0; in `x="${v:-'$(a)'}"` the
  // single quotes shield nothing and it is '}'.
  const Case cases[] = {
      {"x=$(a)", 1, false, false, false, '=', 0},
      {"echo $(a)", 1, false, false, true, 0, 0},
      {"x=\"$(a)\"", 1, true, false, false, '"', 0},
      {"x=\"a\"$(a)", 1, false, false, false, '"', 0},
      {"x='\"'$(a)", 1, false, false, false, '\'', 0},
      {"x=\\\"$(a)", 1, false, false, false, '"', 0},
      {"x=$'\\'\"'$(a)", 1, false, false, false, '\'', 0},
      {"x=\"`echo \\\"`$(a)\"", 1, true, false, false, '`', 0},
      {"x=${v:-$(a)}", 1, false, false, false, '-', '}'},
      {"x=\"${v:-$(a)}\"", 1, true, false, false, '-', '}'},
      {"x=${v:-\"$(a)\"}", 1, true, false, false, '"', 0},
      // Inside double quotes a single quote in "${...}" is a character.
      {"x=\"${v:-'$(a)'}\"", 1, true, false, false, '\'', '}'},
      {"x=${v:-'}'}$(a)", 1, false, false, false, '}', 0},
      {"x=$(( $(a) ))", 1, false, true, false, ' ', 0},
      {"x=\"$(( $(a) ))\"", 1, false, true, false, ' ', 0},
      {"x=$(( (1) + 2 ))$(a)", 1, false, false, false, ')', 0},
      {"x=\"$(b)\"$(a)", 3, false, false, false, '"', 0},
      {"x=\"$(b)$(a)\"", 3, true, false, false, 0, 0},
      {"x=$(b)$(a)", 3, false, false, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    word_place at = place(c.text, c.piece);
    EXPECT_EQ(at.double_quoted, c.double_quoted);
    EXPECT_EQ(at.arithmetic, c.arithmetic);
    EXPECT_EQ(at.word_start, c.word_start);
    EXPECT_EQ(at.before, c.before);
    EXPECT_EQ(at.closer, c.closer);
  }
}

TEST(WordPlace, BashBrackets) {
  // The brackets are parsed under the bash grammar. Unlike `$(( ))`, which the table above expects
  // to have no closer, this form ends at a single ']'.
  word_place at = place("x=$[ $(a) ]", 1, grammar::bash);
  EXPECT_TRUE(at.arithmetic);
  EXPECT_EQ(at.closer, ']');
}

// The same byte can be text in one place and code in another, so each row pairs a text with a
// place and expects the index of the first offending byte, or npos.
TEST(WordPlace, CodeBytes) {
  word_place unquoted{.word_start = true};
  word_place assigned{.before = '='};
  word_place quoted{.double_quoted = true};
  word_place arithmetic{.arithmetic = true};
  word_place in_param{.before = '-', .closer = '}'};
  const size_t none = std::string::npos;
  struct Case {
    std::string text;
    const word_place& place;
    size_t at;
  };
  // `#` counts only as the first byte of a word: index 0 for "#a" unquoted, none for "a#" or after
  // '='. `~` counts at the start and also right after '='. A '}' matters only where it is the
  // closer. The last row gives its length, as a plain literal would stop at the NUL.
  const Case cases[] = {
      {"v1.2-3_a/b:c@d%e+f=g,h!^]}*?[", unquoted, none},
      {"", unquoted, none},
      {"a b", unquoted, 1},
      {"a\tb", unquoted, 1},
      {"a\nb", unquoted, 1},
      {"ab;", unquoted, 2},
      {"a&", unquoted, 1},
      {"a|", unquoted, 1},
      {"a<", unquoted, 1},
      {"a>", unquoted, 1},
      {"a(", unquoted, 1},
      {"a)", unquoted, 1},
      {"a'", unquoted, 1},
      {"a\"", unquoted, 1},
      {"a$", unquoted, 1},
      {"a`", unquoted, 1},
      {"a\\", unquoted, 1},
      {"a{", unquoted, 1},
      {"#a", unquoted, 0},
      {"a#", unquoted, none},
      {"#a", assigned, none},
      {"~", unquoted, 0},
      {"~", assigned, 0},
      {"a~", assigned, none},
      {"a}", in_param, 1},
      {"a}", unquoted, none},
      {"a b;c'|&<>(){}#~\n", quoted, none},
      {"a\"", quoted, 1},
      {"a`", quoted, 1},
      {"a$", quoted, 1},
      {"a\\", quoted, 1},
      {"1 + 2 * 3 < 4 && 5", arithmetic, none},
      {"1)", arithmetic, 1},
      {"$x", arithmetic, 0},
      {std::string("a\0b", 3), unquoted, none},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(first_code_byte(c.text, c.place), c.at);
  }
}

}  // namespace
