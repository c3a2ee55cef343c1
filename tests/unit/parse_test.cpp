// Commands, lists, compound commands and case statements, and the parse errors.
#include <gtest/gtest.h>

#include "parse.hpp"
#include "parse/parser.hpp"
#include "vesk/error.hpp"

namespace {

std::string shape(const block& b);

std::string shape(const tree_vector<condlist>& lists) {
  std::string out;
  for (const condlist& cl : lists) {
    if (!out.empty()) out += "; ";
    for (size_t k = 0; k < cl.pls.size(); k++) {
      if (k > 0) out += cl.or_ops[k - 1] ? " || " : " && ";
      for (size_t c = 0; c < cl.pls[k].cmds.size(); c++)
        out += (c > 0 ? " | " : "") + shape(cl.pls[k].cmds[c]);
    }
    if (cl.parallel) out += " &";
  }
  return out;
}

std::string words(const arglist& list) {
  std::string out;
  for (const arg& a : list.args) out += "[" + std::string(a.raw) + "]";
  return out;
}

// A compact picture of a tree: kinds, bodies and the raw words.
std::string shape(const block& b) {
  switch (b.type) {
    case block::main: return "main{" + shape(b.cls) + "}";
    case block::cmd: return words(b.args);
    case block::subshell: return "(" + shape(b.cls) + ")" + words(b.args);
    case block::brace: return "{" + shape(b.cls) + "}" + words(b.args);
    case block::function:
      return (b.keyword ? "function " : "") + b.parts().shebang + "(){" + shape(b.cls) + "}" +
             words(b.args);
    case block::coproc: return b.parts().shebang + " " + shape(b.parts().body[0]) + words(b.args);
    case block::compound: {
      std::string out;
      for (const auto& [word, lists] : b.parts().clauses) out += word + "{" + shape(lists) + "}";
      return out + words(b.args);
    }
    case block::case_: {
      std::string out = "case " + std::string(b.parts().carg.raw) + " in";
      for (const auto& [pattern, body] : b.parts().cases)
        out += " " + std::string(pattern.raw) + ")" + shape(body) + ";;";
      return out + " esac" + words(b.args);
    }
  }
  return "?";
}

// The tree of `text`, a literal or a string that outlives the tree, which views into it.
block parse_text(std::string_view text, grammar language = grammar::posix) {
  return parse(text.data(), static_cast<uint32_t>(text.size()), {language, "test.sh", 0});
}

TEST(Parse, Trees) {
  struct Case {
    std::string text;
    std::string tree;
  };
  std::vector<Case> cases = {
      {"", "main{}"},
      {"  # only a comment\n\n", "main{}"},
      {"a && b || c &", "main{[a] && [b] || [c] &}"},
      {"a & b", "main{[a] &; [b]}"},
      {"a; b\nc", "main{[a]; [b]; [c]}"},
      {"a &&\nb", "main{[a] && [b]}"},
      {"a &&\\\n b |\\\n c", "main{[a] && [b] | [c]}"},
      {"a &\\\n& b |\\\n| c", "main{[a] && [b] || [c]}"},
      {"a |\n b", "main{[a] | [b]}"},
      {"a | # c\nb", "main{[a] | [b]}"},
      {"a |& b", "main{[a] | [b]}"},
      {"[[ a|b && c ]] && d", "main{[[[ a|b && c ]]] && [d]}"},
      {"if [[ $r =~ \"A\" || $r =~ x ]]; then b; fi",
       "main{[if][[[ $r =~ \"A\" || $r =~ x ]]]; [then][b]; [fi]}"},
      {"echo [[ a|b ]]", "main{[echo][[[][a] | [b][]]]}"},
      {"r&&[[ | x", "main{[r] && [[[] | [x]}"},
      // Where the shell reads a comment or a here-document body before any
      // "]]", the words are read one by one.
      {"[[ a; # it's\n]]", "main{[[[][a]; []]]}"},
      {"[[;<<E\n'\nE\n", "main{[[[]; [<<E]}"},
      {"cat <<E; [[ a\n'\nE\n]]", "main{[cat][<<E]; [[[][a]; []]]}"},
      // So they are where the list, or the group, subshell or case around the
      // "[[", ends first.
      {"([[) && [[ a ]]", "main{([[[])[] && [[[ a ]]]}"},
      {"{ [[ a & } && [[ b ]]", "main{{[[[][a] &}[] && [[[ b ]]]}"},
      {"f() { [[ a\n}\n[[ b ]]", "main{f(){[[[][a]}[]; [[[ b ]]]}"},
      {"case x in a) [[ a\nesac; [[ b ]]", "main{case x in a)[[[][a];; esac[]; [[[ b ]]]}"},
      {"x=$( [[ a ) ]]", "main{[x=$( [[ a )][]]]}"},
      {"{ [[\n}x; ]]", "main{{[[[]}[x]; []]]}"},
      {"[[ a | { ]]; }", "main{[[[][a] | {[]]]}}"},
      {"[[ a | ! { ]]; }", "main{[[[][a] | [!][{][]]]; [}]}"},
      {"[[\ng(){ ]]; }", "main{[[[]; g(){[]]]}}"},
      // A newline ends the list unless bash reads the "[[" on after it.
      {"[[ a; then { ]]; }", "main{[[[][a]; [then][{][]]]; [}]}"},
      {"[[ -n x\n&& -n y\n]]", "main{[[[ -n x\n&& -n y\n]]]}"},
      {"[[\n( ]] )", "main{[[[]; ([]]])}"},
      {"[[ ( a ) ]] && [[ a &&\n b ]]", "main{[[[ ( a ) ]]] && [[[ a &&\n b ]]]}"},
      {"echo $'it\\'s a;  b'", "main{[echo][$'it\\'s a;  b']}"},
      {"echo a # note", "main{[echo][a]}"},
      // A '#' after continued lines starts a comment where the joined line has one.
      {"echo a \\\n# c )\nb", "main{[echo][a]; [b]}"},
      {"echo a \\\n \\\n # c\nb", "main{[echo][a]; [b]}"},
      {"echo a\\\n#b", "main{[echo][a\\\n#b]}"},
      {"f() { a; }", "main{f(){[a]}}"},
      {"f ()\n{ a; }", "main{f(){[a]}}"},
      {"f()\n# c\n{ a; }", "main{f(){[a]}}"},
      {"( a ) > log", "main{([a])[][>][log]}"},
      {"{ a; } >log", "main{{[a]}[][>log]}"},
      {"{ a; }>log", "main{{[a]}[>log]}"},
      {"{ a; }", "main{{[a]}}"},
      {"(a)\n", "main{([a])[]}"},
      {"( a; b )", "main{([a]; [b])}"},
      {"()", "main{()}"},
      {"{ }", "main{{}}"},
      {"{a;}", "main{{[a]}}"},
      {"{ a; }x", "main{{[a]}[x]}"},
      // A "}" after a compound command closes the group around it.
      {"{ { a; } }", "main{{{[a]}}}"},
      {"f() { (a)}", "main{f(){([a])}}"},
      {";;", "main{[]; []}"},
      {"if a; then b; fi", "main{[if][a]; [then][b]; [fi]}"},
      {"x=$(a; b)", "main{[x=$(a; b)]}"},
      {"case x in a) b;; esac", "main{case x in a)[b];; esac}"},
      {"case $x in\na)\necho a\n;;\n*)\necho b\n;;\nesac",
       "main{case $x in a)[echo][a];; *)[echo][b];; esac}"},
      {"case x in esac", "main{case x in esac}"},
      {"case x in a) b; esac", "main{case x in a)[b];; esac}"},
      // Only words of their own open and close a case.
      {"casefile in esac", "main{[casefile][in][esac]}"},
      {"case\"x\" in esac", "main{[case\"x\"][in][esac]}"},
      {"case x in a) b\nesacs\nesac", "main{case x in a)[b]; [esacs];; esac}"},
      {"case x in a) ;; esac", "main{case x in a)[];; esac}"},
      {"case x in a) b;; *)\n# c\nesac", "main{case x in a)[b];; *);; esac}"},
      {"case x in a) b; c;; esac", "main{case x in a)[b]; [c];; esac}"},
      {"case x inb) c;; esac", "main{case x in b)[c];; esac}"},
      {"case x in a) case y in b) c;; esac;; esac",
       "main{case x in a)case y in b)[c];; esac[];; esac}"},
      {"v=$(case x in a) b;; esac)", "main{[v=$(case x in a) b;; esac)]}"},
      // A "case" after reserved words, as words; the shell's statement has no item.
      {"v=$(if a; then case b in esac; fi)", "main{[v=$(if a; then case b in esac; fi)]}"},
      {"v=$(if a; then case b in\n# c\nesac\nfi)",
       "main{[v=$(if a; then case b in\n# c\nesac\nfi)]}"},
      // A "{" after reserved words is a word here, and the shell's group: the
      // word "}" there closes it, and no body around it.
      {"f() { if { a; }; }", "main{f(){[if][{][a]; [}]}}"},
      {"if { { a; } } then b; fi", "main{[if][{][{][a]; [}][}][then][b]; [fi]}"},
      // Not after "[[ ... ]]", nor after a compound command.
      {"if [[\n]] {", "main{[if][[[\n]]][{]}"},
      {"(a) {", "main{([a])[][{]}"},
      // Not after reserved words, "case" is a word and ')' ends the substitution.
      {"v=$(echo case b in b)", "main{[v=$(echo case b in b)]}"},
      {"v=$(then \"case\" b in b)", "main{[v=$(then \"case\" b in b)]}"},
      {"v=$(th\\en case b in b)", "main{[v=$(th\\en case b in b)]}"},
      {"v=$(if a; then case b in es\\\nac; fi)", "main{[v=$(if a; then case b in es\\\nac; fi)]}"},
      {"case x in a) b;; esac >out", "main{case x in a)[b];; esac[][>out]}"},
      {"(( i += 1 )) && b", "main{[(( i += 1 ))] && [b]}"},
      {"((a) )", "main{(([a])[])}"},
      {"((a); (b))", "main{(([a])[]; ([b])[])}"},
      {"cat <<E; b\n(x;\nE\nc", "main{[cat][<<E]; [b]; [c]}"},
      {"cat << 'E F' >out\nx\nE F\n", "main{[cat][<< 'E F'][>out]}"},
      {"a <<<x\nb", "main{[a][<<<x]; [b]}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(shape(parse_text(c.text)), c.tree);
  }
}

TEST(Parse, Shebang) {
  EXPECT_EQ(parse_text("#!/bin/sh").parts().shebang, "#!/bin/sh");
  block b = parse_text("#!/bin/sh -e\necho\n");
  EXPECT_EQ(b.parts().shebang, "#!/bin/sh -e");
  EXPECT_EQ(shape(b), "main{[echo]}");
  EXPECT_EQ(parse_text("#").parts().shebang, "");
  EXPECT_EQ(parse_text("# !x\na").parts().shebang, "");
}

TEST(Parse, SubstitutionBody) {
  block b = parse_text("a$(b; c)d");
  const arg& word = b.cls[0].pls[0].cmds[0].args.args[0];
  ASSERT_EQ(word.sa.size(), 3u);
  EXPECT_EQ(word.sa[1].type, subarg::subshell);
  EXPECT_EQ(word.sa[1].sbsh->type, block::subshell);
  EXPECT_EQ(shape(word.sa[1].sbsh->cls), "[b]; [c]");
}

// The pieces that a reader of function bodies gives for `text`, each as the
// shape of its list, after '+' when it opens a body, '-' when it closes one;
// the here-document bodies of a list follow it in braces.
std::string pieces_of(const std::string& text, grammar language = grammar::posix) {
  list_reader reader(text.c_str(), static_cast<uint32_t>(text.size()), {language, "test.sh", 0});
  std::string out;
  for (;;) {
    std::vector<text_piece> pieces = reader.next_pieces();
    if (pieces.empty()) return out;
    for (const text_piece& piece : pieces) {
      if (!out.empty()) out += ' ';
      if (piece.how != text_piece::list) out += piece.how == text_piece::opens ? '+' : '-';
      tree_vector<condlist> one;
      one.push_back(piece.cl);
      out += "<" + shape(one) + ">";
      for (const std::string& body : piece.cl.heredocs) out += "{" + body + "}";
    }
  }
}

// A body of "NAME() {" comes a list at a time between its head and the rest
// of its list, which holds the words after the '}' as the whole tree does (an
// empty word where a blank or a newline follows it).
TEST(Parse, FunctionBodyPieces) {
  struct {
    const char* text;
    grammar language;
    const char* pieces;
  } cases[] = {
      {"echo a; f() { b; c; } | d && e\ng", grammar::posix,
       "<[echo][a]> +<f(){}> <[b]> <[c]> -<f(){}[] | [d] && [e]> <[g]>"},
      {"f() {\ng() { x; } >o\ny\n}", grammar::posix,
       "+<f(){}> +<g(){}> <[x]> -<g(){}[][>o]> <[y]> -<f(){}>"},
      {"f()\n{ cat <<A; }\na\nA\n", grammar::posix, "+<f(){}> <[cat][<<A]>{a\nA\n} -<f(){}[]>"},
      {"f() { a; } <<B &\nb\nB\n", grammar::posix, "+<f(){}> <[a]> -<f(){}[][<<B] &>{b\nB\n}"},
      {"function f() { a; }", grammar::bash, "+<function f(){}> <[a]> -<function f(){}>"},
      // Read whole: no group, "function NAME {", a name of other characters,
      // a reserved word.
      {"f() (a)", grammar::bash, "<f(){}>"},
      {"function f { a; }", grammar::bash, "<function f {{[a]}}{}>"},
      {"f$x() { a; }", grammar::posix, "<f$x(){[a]}>"},
      {"if() { a; }", grammar::posix, "<if(){[a]}>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(pieces_of(c.text, c.language), c.pieces);
  }
  // The errors of the whole parse, at the same places.
  for (const char* text : {"f() {\na\n", "f() { a\n) }", "f() { a; } b ("}) {
    SCOPED_TRACE(text);
    int whole = -1, pieces = -2;
    try {
      parse_text(text);
    } catch (const vesk::format_error& e) {
      whole = e.where;
    }
    try {
      pieces_of(text);
    } catch (const vesk::format_error& e) {
      pieces = e.where;
    }
    EXPECT_EQ(pieces, whole);
  }
}

// Each body goes to the list that holds its operator, whatever line it is read after.
TEST(Parse, HereDocumentBodies) {
  block b = parse_text("cat <<A; { cat <<B; } <<C\na\nA\nb\nB\nc\nC\nd");
  ASSERT_EQ(b.cls.size(), 3u);
  EXPECT_EQ(b.cls[0].heredocs, tree_vector<std::string>{"a\nA\n"});
  const block& brace = b.cls[1].pls[0].cmds[0];
  EXPECT_EQ(brace.cls[0].heredocs, tree_vector<std::string>{"b\nB\n"});
  EXPECT_EQ(b.cls[1].heredocs, tree_vector<std::string>{"c\nC\n"});
  EXPECT_TRUE(b.cls[2].heredocs.empty());

  b = parse_text("x=$(cat <<A\na\nA\n) <<-B\n\tb\n\tB");
  const block& sub = *b.cls[0].pls[0].cmds[0].args.args[0].sa[1].sbsh;
  EXPECT_EQ(sub.cls[0].heredocs, tree_vector<std::string>{"a\nA\n"});
  EXPECT_EQ(b.cls[0].heredocs, tree_vector<std::string>{"\tb\n\tB\n"});

  // A substitution's newlines read its own bodies, not those pending around it.
  b = parse_text("{ cat <<A; } | x=$(cat <<B\nb\nB\n)\na\nA\n");
  const pipeline& pl = b.cls[0].pls[0];
  EXPECT_EQ(pl.cmds[0].cls[0].heredocs, tree_vector<std::string>{"a\nA\n"});
  const block& later = *pl.cmds[1].args.args[0].sa[1].sbsh;
  EXPECT_EQ(later.cls[0].heredocs, tree_vector<std::string>{"b\nB\n"});

  // Read after a line that a junction or a pipe continues.
  b = parse_text("cat <<A &&\na\nA\ncat <<B |\nb\nB\nwc");
  ASSERT_EQ(b.cls.size(), 1u);
  EXPECT_EQ(b.cls[0].heredocs, (tree_vector<std::string>{"a\nA\n", "b\nB\n"}));
  // Lists whose bodies are read by the time they end, among lists whose bodies
  // come after them, and a list with bodies of both kinds.
  b = parse_text(
      "cat <<A\na\nA\ncat <<B; x=$(cat <<C\nc\nC\n)\nb\nB\n"
      "cat <<D &&\nd\nD\ncat <<E; x\ne\nE\ncat <<F; cat <<G\nf\nF\ng\nG\n");
  ASSERT_EQ(b.cls.size(), 7u);
  EXPECT_EQ(b.cls[0].heredocs, tree_vector<std::string>{"a\nA\n"});
  EXPECT_EQ(b.cls[1].heredocs, tree_vector<std::string>{"b\nB\n"});
  const block& sub_c = *b.cls[2].pls[0].cmds[0].args.args[0].sa[1].sbsh;
  EXPECT_EQ(sub_c.cls[0].heredocs, tree_vector<std::string>{"c\nC\n"});
  EXPECT_TRUE(b.cls[2].heredocs.empty());
  EXPECT_EQ(b.cls[3].heredocs, (tree_vector<std::string>{"d\nD\n", "e\nE\n"}));
  EXPECT_TRUE(b.cls[4].heredocs.empty());
  EXPECT_EQ(b.cls[5].heredocs, tree_vector<std::string>{"f\nF\n"});
  EXPECT_EQ(b.cls[6].heredocs, tree_vector<std::string>{"g\nG\n"});
  // Each command counts the operators among its own words, a compound those
  // after it; the bodies of a substitution's operators are not the list's.
  b = parse_text(
      "cat <<A | x <<B 3<<C $(cat <<S\ns\nS\n); { y <<D; } <<E\na\nA\nb\nB\nc\nC\nd\nD\ne\nE\n");
  ASSERT_EQ(b.cls.size(), 2u);
  EXPECT_EQ(b.cls[0].pls[0].cmds[0].heredocs, 1u);
  EXPECT_EQ(b.cls[0].pls[0].cmds[1].heredocs, 2u);
  EXPECT_EQ(b.cls[0].heredocs, (tree_vector<std::string>{"a\nA\n", "b\nB\n", "c\nC\n"}));
  const block& group = b.cls[1].pls[0].cmds[0];
  EXPECT_EQ(group.heredocs, 1u);
  EXPECT_EQ(group.cls[0].pls[0].cmds[0].heredocs, 1u);
  EXPECT_EQ(b.cls[1].heredocs, tree_vector<std::string>{"e\nE\n"});
  // Nothing in a body is parsed: no substitution, no linker command.
  b = parse_text("cat <<E\n$(%include x)\nE\n");
  EXPECT_EQ(shape(b), "main{[cat][<<E]}");
}

TEST(Parse, ReturnedIndices) {
  auto of = [](const std::string& s) {
    return parser(s.c_str(), static_cast<uint32_t>(s.size()), {});
  };
  std::string s = "( a ) rest";
  EXPECT_EQ(of(s).parse_subshell(1).second, 5u);
  s = "{ a; } x";
  EXPECT_EQ(of(s).parse_brace(1).second, 6u);
  s = "x in a) b;; esac;";
  EXPECT_EQ(of(s).parse_case(0).second, 16u);
  s = "a && b || c &";
  EXPECT_EQ(of(s).parse_condlist(0).second, s.size());
  s = "a | b; c";
  EXPECT_EQ(of(s).parse_pipeline(0).second, 5u);
  EXPECT_EQ(of(s).parse_condlist(0).second, 6u);
}

struct error_case {
  std::string text;
  std::string message;
  int32_t where;
};

// Each text fails to parse with its message at its index, under the name
// the parser is given.
void expect_errors(const std::vector<error_case>& cases, grammar language = grammar::posix) {
  for (const error_case& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      parse_text(c.text, language);
      ADD_FAILURE() << "no error";
    } catch (const vesk::format_error& e) {
      EXPECT_EQ(e.msg, c.message);
      EXPECT_EQ(e.where, c.where);
      EXPECT_EQ(e.origin, "test.sh");
      EXPECT_EQ(e.data, c.text);
    }
  }
}

TEST(Parse, Errors) {
  expect_errors({
      {"a )", "Unexpected token: ')'", 2},
      {"(a))", "Unexpected token: ')'", 3},
      {"echo a (b)", "Unexpected token: '('", 7},
      {"f ( ) { :; }", "Unexpected token: '('", 2},
      {"( a", "Expecting )", 0},
      {"echo $(a", "Expecting )", 6},
      {"x \"$(a\"", "Expecting )", 4},
      {"{ a )", "Unexpected token: ')'", 4},
      {"{ echo a }", "Expecting }", 0},
      {"{", "Expecting }", 0},
      {"f() ( a )", "Expecting { after ()", 4},
      {"f()", "Expecting { after ()", 3},
      {"arr=\n()\n{ a; }", "Unexpected token: '('", 5},
      {"case x of y", "Unexpected word: 'of', expecting 'in' after case", 7},
      {"case|x", "Unexpected word: '', expecting 'in' after case", 4},
      {"case x", "Unexpected word: '', expecting 'in' after case", 6},
      {"case x in", "Expecting 'esac'", 9},
      // The list ends on the last character, before "esac" could be looked for.
      {"case x in a) b;;", "Expecting ';;'", 15},
      {"case x in a) b;;\n", "Expecting 'esac'", 17},
      {"case x in a|b) c;; esac", "Unexpected token '|', expecting ')'", 11},
      {"case x in (a) c;; esac", "Unexpected token '(', expecting ')'", 10},
      {"case x in a", "Unexpected token 'end of file', expecting ')'", 11},
      {"case x in a) b", "Expecting ';;'", 14},
      {"case x in a) b ) c;; esac", "Unexpected token ')', expecting ';;'", 15},
      // Every shell wants a pattern before ')'.
      {"case x in ) a;; esac", "Unexpected token: ')'", 10},
      {"case x in a) ;; ) esac", "Unexpected token: ')'", 16},
      // After reserved words the shell opens a case statement that this grammar
      // reads as words: the ')' of its pattern does not end a subshell.
      {"if a; then case b in b) c;; esac; fi", "Unexpected token: ')'", 22},
      {"x=$(if a; then case b in b) c;; esac; fi)", "Unexpected token: ')'", 26},
      {"x=\"$(if a; then case b in b) c;; esac; fi)\"", "Unexpected token: ')'", 27},
      {"(for i in a; do case b in b) c;; esac; done)", "Unexpected token: ')'", 27},
      {"x=$(while ! case b in b) c;; esac; do :; done)", "Unexpected token: ')'", 23},
      {"x=$(if a; then :; else case b in b) c;; esac; fi)", "Unexpected token: ')'", 34},
      {"x=$(if a; then { case b in b) c;; esac; }; fi)", "Unexpected token: ')'", 28},
      {"x=$(if a; then case b in\nb) c;; esac; fi)", "Unexpected token: ')'", 26},
      {"x=$(if a; then case $(b) in $(b)) c;; esac; fi)", "Unexpected token: ')'", 32},
      {"x=$(echo $(if a; then case b in b) c;; esac; fi))", "Unexpected token: ')'", 33},
      {"x=$( (if a; then case b in b) c;; esac; fi) )", "Unexpected token: ')'", 28},
      {"f() { if a; then case b in b) c;; esac; fi; }", "Unexpected token: ')'", 28},
      // A "{" after reserved words opens a group that a word "}" must close,
      // and a "}" closes nothing else.
      {"f() {\nif { a; } || b; then c; fi\n", "Expecting }", 4},
      {"( if { a; )", "Expecting }", 5},
      {"case x in a) if { b;; esac", "Expecting }", 16},
      {"if { a; } || b; then c; fi\n}", "Unexpected word: '}'", 27},
      {"a\n}", "Unexpected word: '}'", 2},
      {"x=$(})", "Unexpected word: '}'", 4},
      {"{ a; }{ b; }", "Unexpected word: '}'", 11},
      {"{ a; } }", "Unexpected word: '}'", 7},
      // A '(' there opens a pattern, not a subshell.
      {"! case a in\n(a)\necho yes\nesac", "Unexpected token: '('", 12},
      {"if a; then case b in\n(b) c;; esac; fi", "Unexpected token: '('", 21},
      // The shell joins continued lines before it looks for reserved words.
      {"x=$(ca\\\nse b in b) c;; esac)", "Unexpected token: ')'", 17},
      {"x=$(if a; th\\\nen case b in b) c;; esac; fi)", "Unexpected token: ')'", 28},
      // The shell joins continued lines before it reads operators.
      {"cat <\\\n<E\nx\nE\n", "Line continuation inside the operator '<<'", 4},
      {"a &\\\n>f", "Line continuation inside the operator '&>'", 2},
      {"echo $(\\\n(1))", "Line continuation inside the operator '(('", 6},
      {"echo a >\\\n\\\n>f", "Line continuation inside the operator '>>'", 7},
      {"echo a 2>\\\n&1", "Line continuation inside the operator '>&'", 8},
      {"case x in x) if a; then case b in b) c;; esac; fi;; esac",
       "Unexpected token ')', expecting ';;'", 35},
      {std::string("echo a\0b", 8), "Unexpected NUL character", 6},
      {"echo $((1+2", "Expecting )", 7},
      {"cat <<E\nx\n E\n", "Unterminated here-document, expecting 'E'", 4},
      {"a; cat <<E", "Unterminated here-document, expecting 'E'", 7},
      {"f() { cat <<E; }", "Unterminated here-document, expecting 'E'", 10},
      {"x=$(cat <<E)\nE\n", "Here-document 'E' must end inside its command substitution", 8},
      {"cat <<E | { a; }\nE\n",
       "Here-document before a compound command in the same list is not supported", 4},
      {"cat <<E && (a)\nE\n",
       "Here-document before a compound command in the same list is not supported", 4},
      {"cat << ;", "Expecting a here-document delimiter", 4},
      {"cat <<E\"\n\"\nx\nE\n",
       "A here-document delimiter with a newline in it never ends its body", 4},
      // A text that ends inside a construct would run on into what follows it.
      {"a &&\n", "Unexpected end of file after '&&'", 2},
      {"a ||", "Unexpected end of file after '||'", 2},
      {"a |", "Unexpected end of file after '|'", 2},
      {"a |& # c\n", "Unexpected end of file after '|&'", 2},
      {"echo 'a", "Unterminated quote", 5},
      {"echo \"a $(b) ", "Unterminated quote", 5},
      {"echo $'a\\'", "Unterminated quote", 5},
      {"echo `a", "Unterminated backquote", 5},
      {"echo \"`a\"", "Unterminated backquote", 6},
      {"echo ${a", "Unterminated parameter expansion, expecting '}'", 5},
      {"echo ${a:-'}", "Unterminated quote", 10},
      {"arr=() x", "Unexpected token: '('", 4},
  });
}

// The bash language: compounds of reserved words, prefixes, arrays, process
// substitution, case alternatives and terminators.
TEST(Parse, BashTrees) {
  struct Case {
    std::string text;
    std::string tree;
  };
  std::vector<Case> cases = {
      {"if a; then b; elif c; then d; else e; fi >x",
       "main{if{[a]}then{[b]}elif{[c]}then{[d]}else{[e]}fi{}[][>x]}"},
      {"while a; do b; done", "main{while{[a]}do{[b]}done{}}"},
      {"until a\ndo b\ndone", "main{until{[a]}do{[b]}done{}}"},
      {"for i in 1 2; do b; done", "main{for{[i][in][1][2]}do{[b]}done{}}"},
      {"for ((i=0; i<3; i++)); do b; done", "main{for{[((i=0; i<3; i++))]}do{[b]}done{}}"},
      {"if ( a ); then b; fi", "main{if{([a])[]}then{[b]}fi{}}"},
      {"! ( a ) && b", "main{([a])[] && [b]}"},
      {"a=(1 2) b+=(3)", "main{[a=(1 2)][b+=(3)]}"},
      {"a=(\n x # c)\n y\n)", "main{[a=(\n x # c)\n y\n)]}"},
      {"diff <(a) >(b)", "main{[diff][<(a)][>(b)]}"},
      {"{ a; } < <(b) > >(c); echo \\>>(d)", "main{{[a]}[][<][<(b)][>][>(c)]; [echo][\\>>(d)]}"},
      {"ls !(x|y) @(a) x{1,2}", "main{[ls][!(x|y)][@(a)][x{1,2}]}"},
      {"case x in a|b) c;; (d) e;& f) ;;& esac", "main{case x in a|b)[c];; d)[e];; f)[];; esac}"},
      // The newline after a pattern ends the line of a waiting here-document.
      {"cat <<E; case x in a)\nE\nb\nesac", "main{[cat][<<E]; case x in a)[b];; esac}"},
      {"do_it; done_x", "main{[do_it]; [done_x]}"},
      {"{a,b}", "main{[{a,b}]}"},
      {"f() ( a )", "main{f(){}}"},
      {"function f { a; }", "main{function f {{[a]}}{}}"},
      {"function f() { a; }", "main{function f(){[a]}}"},
      // Forms that only bash's own rules read.
      {"for i do a; done", "main{for{[i]}do{[a]}done{}}"},
      {"for i\nin x y; do a; done", "main{for{[i][in][x][y]}do{[a]}done{}}"},
      {"for i\n{ a; }", "main{for{[i]}{{[a]}}{}}"},
      {"for ((;;)) { a; }", "main{for{[((;;))]}{{[a]}}{}}"},
      {"select i in x; { a; }", "main{select{[i][in][x]}{{[a]}}{}}"},
      {"f ( ) { a; }", "main{f(){[a]}}"},
      {"f ( ) ( a )", "main{f(){}}"},
      {"function f ( ) { a; }", "main{function f(){[a]}}"},
      {"echo $[(5%3)+1] \"$[a[1] ]\"", "main{[echo][$[(5%3)+1]][\"$[a[1] ]\"]}"},
      {"x=\\\n(a b)", "main{[x=\\\n(a b)]}"},
      {"A=(!(zz) x [k 1]=v)", "main{[A=(!(zz) x [k 1]=v)]}"},
      {"a[((1+1))]=v", "main{[a[((1+1))]=v]}"},
      {"a=(<(b) x>(c) \"<(d)\") e", "main{[a=(<(b) x>(c) \"<(d)\")][e]}"},
      // A subscript is read whole only where an assignment may stand.
      {"a[5 # 1]= b[1 2]=x c [d e]", "main{[a[5 # 1]=][b[1 2]=x][c][[d][e]]}"},
      // Assignments go on after one whose subscript holds a '=', not after a word
      // that only looks like one.
      {"a[x=1]=v b[1 2]=x", "main{[a[x=1]=v][b[1 2]=x]}"},
      {"a[x][y]=v b[1 2]=x", "main{[a[x][y]=v][b[1][2]=x]}"},
      {"(a)# c\nb", "main{([a]); [b]}"},
      // A body waiting at a pattern's ')' is read at the newline after it.
      {"cat <<E; case x in (y) ;; x)\nb'\nE\nc;; esac",
       "main{[cat][<<E]; case x in y)[];; x)[c];; esac}"},
      {"if [[ a ]] then b; fi", "main{if{[[[ a ]]]}then{[b]}fi{}}"},
      {"while ((a)) do b; done", "main{while{[((a))]}do{[b]}done{}}"},
      {"x | coproc { cat; } | y", "main{[x] | coproc {[cat]}[] | [y]}"},
      {"x | coproc cat", "main{[x] | [coproc][cat]}"},
      {"i\\\nf a; then b; f\\\ni", "main{if{[a]}then{[b]}fi{}}"},
      {"a &\\\n& b |\\\n| c", "main{[a] && [b] || [c]}"},
      {"if a; then b; fi\\\n >f", "main{if{[a]}then{[b]}fi{}[\\\n][>f]}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(shape(parse_text(c.text, grammar::bash)), c.tree);
  }
}

void expect_bash_errors(const std::vector<error_case>& cases) {
  expect_errors(cases, grammar::bash);
}

// What bash refuses is an error in the bash language too.
TEST(Parse, BashErrors) {
  expect_bash_errors({
      {"if a; then b", "Expecting 'fi'", 0},
      {"while a; do b", "Expecting 'done'", 0},
      {"if a; b; fi", "Unexpected word: 'fi'", 9},
      {"then b", "Unexpected word: 'then'", 0},
      {"a; fi", "Unexpected word: 'fi'", 3},
      {"if a; then fi", "Expecting a command after 'then'", 11},
      {"{echo hi; }", "Unexpected word: '}'", 10},
      {"case x in a) b;;", "Expecting 'esac'", 16},
      {"echo 'a", "Unterminated quote", 5},
      {";", "Unexpected token: ';'", 0},
      {"( a", "Expecting )", 0},
      {"{ a;", "Expecting }", 0},
      {"for; do a; done", "Expecting a name after 'for'", 3},
      {"[[ a", "Expecting ']]'", 0},
      // Only redirections follow a compound command; '}x' is a word.
      {"(a)x", "Unexpected word: 'x'", 3},
      {"{ a; } 2>&1 x", "Unexpected word: 'x'", 12},
      {"if a; then b; fi > f x", "Unexpected word: 'x'", 21},
      {"{ a; }x", "Expecting }", 0},
      {"{ a; } {b+}>f", "Unexpected word: '{b+}>f'", 7},
      // A process substitution is a word, not a redirection; bash reads ">>"
      // and "<>" first, which no '(' follows.
      {"{ a; } <(b)", "Unexpected word: '<(b)'", 7},
      {"(a) 2>(b)", "Unexpected word: '2>(b)'", 4},
      {"echo >>(b)", "Unexpected token: '('", 7},
      {"echo <>(b)", "Unexpected token: '('", 7},
      {"echo &>>(b)", "Unexpected token: '('", 8},
      // "{" and "[[" before an operator are reserved words without their body.
      {"{|cat", "Unexpected token: '|'", 1},
      {"[[;", "Unexpected token: ';'", 2},
      {"( )", "Unexpected token: ')'", 2},
      {"f() { }", "Unexpected word: '}'", 6},
      {"f\n() { a; }", "Unexpected token: ')'", 3},
      {"f (\n) { a; }", "Unexpected token: '('", 2},
      {"for i; in a; do b; done", "Expecting 'do'", 7},
      {"for i in a; { }", "Expecting a command after '{'", 14},
      {"echo $[1", "Expecting ']'", 6},
      {"i\\f a; then b; fi", "Unexpected word: 'then'", 7},
      // Bash wants a word before each ')' and '|' of a pattern.
      {"case x in a) ;; ) esac", "Unexpected token: ')'", 16},
      {"case x in a) ;;\n) esac", "Unexpected token: ')'", 16},
      {"case x in ( ) esac", "Unexpected token: ')'", 12},
      {"case x in |a) ;; esac", "Unexpected token: '|'", 10},
      {"case x in a|) ;; esac", "Unexpected token: ')'", 12},
      {"case x in a | | b) ;; esac", "Unexpected token: '|'", 14},
  });
}

}  // namespace
