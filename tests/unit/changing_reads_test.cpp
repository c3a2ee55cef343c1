// Where a sourced file reads the variables whose values change once it is
// inlined: only where the shell expands them, each at its '$'.
#include "changing_reads.hpp"

#include <gtest/gtest.h>

#include "parse.hpp"
#include "struc.hpp"

namespace {

struct Case {
  const char* text;
  bool bash;
  // Each read: the variable, and the text that starts where it is read, the
  // first place in the script that holds it.
  std::vector<std::pair<std::string, std::string>> reads;
};

TEST(ChangingReads, OnlyWhereTheShellExpands) {
  const Case table[] = {
      {"echo $0 \"$0\"", false, {{"$0", "$0 "}, {"$0", "$0\""}}},
      {"awk '{print $0}'; echo \\$0 \"\\$0\" $'$0 \\' $0' '$LINENO' # $0\n", false, {}},
      {"echo \"${0%/*}\" ${#BASH_SOURCE[@]} ${BASH_SOURCE[LINENO]}",
       false,
       {{"$0", "${0%"},
        {"BASH_SOURCE", "${#B"},
        {"BASH_SOURCE", "${BASH_SOURCE[L"},
        {"LINENO", "LINENO]"}}},
      {"echo ${10} $01 $BASH_SOURCE_DIR $LINENOS ${FUNCNAMES} BASH_SOURCE", false, {{"$0", "$01"}}},
      {"echo \"$(echo '$0' $LINENO)\" $0 end", false, {{"LINENO", "$LINENO"}, {"$0", "$0 end"}}},
      {"x=$(( LINENO * 2 )) y=$((FUNCNAME))",
       false,
       {{"LINENO", "LINENO"}, {"FUNCNAME", "FUNCNAME"}}},
      {"echo ${x:-'$0'} \"${x:-'$0'}\" \"${x:-\"$LINENO\"}\"",
       false,
       {{"$0", "$0'}\""}, {"LINENO", "$LINENO"}}},
      {"echo \"`basename '$0'` `basename $0`\"", false, {{"$0", "$0`"}}},
      {"cat <<'E' <<F\n$0\nE\n$LINENO '$0'\nF\n", false, {{"LINENO", "$LINENO"}, {"$0", "$0'\nF"}}},
      {"cat <<\"E\"; cat <<\\F; cat <<G\n$0\nE\n$0\nF\n\"$FUNCNAME\"\nG\n",
       false,
       {{"FUNCNAME", "$FUNCNAME"}}},
      {"f() {\n\tcat <<E\n${BASH_SOURCE}\nE\n}\necho end", false, {{"BASH_SOURCE", "${BASH"}}},
      {"x=$(cat <<E\n$0\nE\n) y=\"$LINENO\"", false, {{"$0", "$0"}, {"LINENO", "$LINENO"}}},
      {"cat <<<$0", false, {{"$0", "$0"}}},
      {". \"$(dirname \"$0\")\"/x.sh; echo $0 end", false, {{"$0", "$0 end"}}},
      {"((LINENO > 1)); for ((i = 0; i < FUNCNAME; i++)); do :; done",
       true,
       {{"LINENO", "LINENO"}, {"FUNCNAME", "FUNCNAME"}}},
      {"if [[ $0 == x ]]; then echo \"$(( $(echo $LINENO) ))\"; fi",
       true,
       {{"$0", "$0"}, {"LINENO", "$LINENO"}}},
      // Words after blanks and continued lines, and a loop's words after its "in".
      {"echo  $0\t\\\n $LINENO", false, {{"$0", "$0"}, {"LINENO", "$LINENO"}}},
      {"for i\nin x $0; do echo $LINENO; done", true, {{"$0", "$0;"}, {"LINENO", "$LINENO"}}},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(c.text);
    std::string text = c.text;
    block tree = parse(text.c_str(), static_cast<uint32_t>(text.size()),
                       {c.bash ? grammar::bash : grammar::posix, "", 0});
    std::vector<changing_read> got = changing_reads(tree, text);
    ASSERT_EQ(got.size(), c.reads.size());
    for (size_t k = 0; k < got.size(); k++) {
      EXPECT_EQ(got[k].name, c.reads[k].first);
      EXPECT_EQ(got[k].at, text.find(c.reads[k].second)) << c.reads[k].second;
    }
    // The same reads when the lists are given one at a time.
    changing_read_search search(text);
    for (const condlist& cl : tree.cls) search.add(cl);
    std::vector<changing_read> listed = search.found();
    ASSERT_EQ(listed.size(), got.size());
    for (size_t k = 0; k < got.size(); k++) {
      EXPECT_EQ(listed[k].name, got[k].name);
      EXPECT_EQ(listed[k].at, got[k].at);
    }
  }
}

}  // namespace
