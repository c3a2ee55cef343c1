// The table of reserved words and operators that the parser, the printer and
// the inliner share.
#include "words.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

TEST(ReservedWords, FoundByTheirWholeText) {
  for (const reserved_word& word : reserved_words) {
    SCOPED_TRACE(std::string(word.text));
    // Addresses are compared, not texts, so two entries with the same text would fail here: the
    // lookup can return only one of them.
    EXPECT_EQ(find_reserved(word.text), &word);
  }
  // Near misses: a prefix ("i"), a longer word ("iff"), another case ("If"), doubled signs ("}}")
  // and words that are not in the table, such as "[[".
  for (const char* text : {"", "i", "iff", "If", "f", "fii", "{a", "}}", "[[", "]]", "functions",
                           "function_", "esa", "thenx", "!!", "coprocs", "a", "x=1"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(find_reserved(text), nullptr);
  }
}

// The words that each property takes, as the parser, printer and inliner ask them.
TEST(ReservedWords, Properties) {
  using words = std::set<std::string>;
  // `has` is a plain function pointer, which the lambdas below convert to because they capture
  // nothing.
  struct Case {
    const char* property;
    bool (*has)(const reserved_word&);
    words want;
  };
  // Each row is the exact set, so a new reserved word or a changed flag must be entered here as
  // well. The last row accepts every entry and so pins the whole table.
  const Case table[] = {
      {"closes",
       [](const reserved_word& w) { return w.closes; },
       {"then", "elif", "else", "fi", "do", "done", "esac", "}"}},
      {"leads",
       [](const reserved_word& w) { return w.leads; },
       {"if", "elif", "while", "until", "then", "do", "else", "!", "time"}},
      {"body", [](const reserved_word& w) { return w.body; }, {"then", "do", "else"}},
      {"prefix", [](const reserved_word& w) { return w.prefix; }, {"!", "time", "coproc"}},
      {"word_compound",
       [](const reserved_word& w) { return w.word_compound; },
       {"if", "while", "until", "for", "select", "fi", "done"}},
      {"opens a compound command",
       [](const reserved_word& w) {
         // `compound_kind::function` is left out, which is why "function" is missing from the
         // words wanted below.
         return w.opens != compound_kind::none && w.opens != compound_kind::function;
       },
       {"{", "if", "while", "until", "for", "select", "case"}},
      {"opens a loop over words",
       [](const reserved_word& w) { return w.opens == compound_kind::word_loop; },
       {"for", "select"}},
      {"any",
       [](const reserved_word&) { return true; },
       {"!",    "{",    "}",    "if",   "fi",   "do",    "in",    "for",    "then",   "elif",
        "else", "done", "case", "esac", "time", "while", "until", "select", "coproc", "function"}},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(c.property);
    // A set ignores the order of the table, so entries may be rearranged without touching this
    // test.
    words got;
    for (const reserved_word& word : reserved_words)
      if (c.has(word)) got.emplace(word.text);
    EXPECT_EQ(got, c.want);
  }
  // These ask by text instead of by entry. "{" opens a compound command but is not among the
  // leading words, and a trailing blank is enough to spoil the match.
  EXPECT_TRUE(leads_command("then"));
  EXPECT_FALSE(leads_command("{"));
  EXPECT_FALSE(leads_command("then "));
}

TEST(RedirectionOperators, LongestAtTheStart) {
  // The longest operator wins: "<<-E" gives 3, not the 2 of "<<". What follows is not counted, so
  // ">&2" gives 2. A lone "&" or "&&" is no redirection, and an operator further in, as in "x>f",
  // gives 0.
  const std::pair<const char*, size_t> table[] = {
      {">f", 1},   {">>f", 2},  {">&2", 2}, {">|f", 2}, {"<f", 1},  {"<<E", 2},
      {"<<-E", 3}, {"<<<w", 3}, {"<&0", 2}, {"<>f", 2}, {"&>f", 2}, {"&>>f", 3},
      {"&&", 0},   {"&", 0},    {"x>f", 0}, {"", 0},    {"|", 0},   {">", 1},
  };
  for (const auto& [text, length] : table) {
    SCOPED_TRACE(text);
    EXPECT_EQ(redirection_operator_length(text), length);
  }
}

TEST(AssignsVariable, NameSubscriptEquals) {
  // A subscript ends at its matching bracket: nested ones are counted and quoted or substituted
  // ones skipped, so `a[b[1]]=v` and `a["]"]=v` assign. In `a[]]=v` the first bracket already
  // closes it, and the next byte is neither "=" nor "+=". An "=" inside the subscript does not
  // count, while in `a=b[c]=d` the first one settles it.
  const std::pair<const char*, bool> table[] = {
      {"a=v", true},
      {"a=", true},
      {"_x1+=v", true},
      {"a[1]=v", true},
      {"a[1]+=v", true},
      {"a[x=1]=v", true},
      {"a[b[1]]=v", true},
      {"a[\"]\"]=v", true},
      {"a[']']=v", true},
      {"a[\\]]=v", true},
      {"a[$(echo ])]=v", true},
      {"a[`echo ]`]=v", true},
      {"a[\"$(echo ']')\"]=v", true},
      {"a[$'\\']']=v", true},
      {"a[5 # 1]=", true},
      {"a=b[c]=d", true},
      {"", false},
      {"=v", false},
      {"1a=v", false},
      {"a", false},
      {"a+", false},
      {"a-=v", false},
      {"a\\=v", false},
      {"'a'=v", false},
      {"a[x][y]=v", false},
      {"a[x]]=v", false},
      {"a[]]=v", false},
      {"a[1]b=v", false},
      {"a[1", false},
      {"a[1=v", false},
      {"[x]=v", false},
  };
  for (const auto& [word, want] : table) {
    SCOPED_TRACE(word);
    EXPECT_EQ(assigns_variable(word), want);
  }
}

}  // namespace
