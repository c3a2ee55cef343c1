// The quoting options of %include: one word, and what the shell makes of it.
#include <gtest/gtest.h>

#include "parse.hpp"
#include "quote.hpp"
#include "vesk/error.hpp"
#include "vesk/process.hpp"

namespace {

// What dash and bash assign from `word`: the value of x after "x=WORD".
void expect_value(const std::string& word, const std::string& value) {
  for (const char* shell : {"dash", "bash"}) {
    SCOPED_TRACE(shell);
    vesk::run_result run = vesk::exec(shell, "-c", "X=x; x=" + word + "\nprintf %s \"$x\"");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, value);
  }
}

// The word parses as one word that runs to the end of the text.
void expect_one_word(const std::string& word) {
  auto [parsed, end] = parse_arg(word.c_str(), static_cast<uint32_t>(word.size()), 0, {});
  EXPECT_EQ(end, word.size());
  EXPECT_EQ(parsed.raw, word);
}

TEST(Quote, Single) {
  for (const std::string text :
       {"", "plain\n", "it's\n", "'", "''", "a'; touch PWNED; '\n", "\\ \" $x `y` $(z)\n"}) {
    SCOPED_TRACE(text);
    std::string word = single_quoted(text);
    expect_one_word(word);
    expect_value(word, text);
  }
}

TEST(Quote, Double) {
  struct Case {
    std::string text;
    std::string value;  // as the shell assigns it, with X=x
  };
  std::vector<Case> cases = {
      {"plain\n", "plain\n"},
      {"a \"q\" b\n", "a \"q\" b\n"},
      {"back\\slash \\$X \\\n", "back\\slash \\x \\\n"},
      {"it's \"$X\"\n", "it's \"x\"\n"},
      {"$X ${X} ${X:+\"a b\"} $(echo \"s\") `echo \"b\"` $((1 + 2))", "x x a b s b 3"},
      {"$(echo ')') ${X#'}'}", ") x"},
      {"\"; touch PWNED; \"", "\"; touch PWNED; \""},
      {"$ $1 $\n", "$  $\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string word = double_quoted(c.text, grammar::posix, 0);
    expect_one_word(word);
    expect_value(word, c.value);
  }
}

TEST(Quote, DoubleUnfinished) {
  struct Case {
    std::string text;
    std::string message;
    int32_t where;
  };
  std::vector<Case> cases = {
      {"a $(b\n", "Expecting )", 3},
      {"a ${b\n", "Unterminated parameter expansion, expecting '}'", 2},
      {"a `b\n", "Unterminated backquote", 2},
      {"$(echo ')\n", "Unterminated quote", 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      double_quoted(c.text, grammar::posix, 0);
      ADD_FAILURE() << "no error";
    } catch (const vesk::format_error& e) {
      EXPECT_EQ(e.msg, c.message);
      EXPECT_EQ(e.where, c.where);
      EXPECT_EQ(e.data, c.text);
    }
  }
}

}  // namespace
