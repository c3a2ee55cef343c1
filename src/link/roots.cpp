// The commands that set a variable, and those that set one from a word or
// keep it in its folder.
#include "roots.hpp"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string_view>

#include "source_operand.hpp"
#include "words.hpp"

namespace {

bool name_start(char c) { return c == '_' || std::isalpha(static_cast<unsigned char>(c)) != 0; }

bool name_char(char c) { return name_start(c) || (c >= '0' && c <= '9'); }

bool is_name(std::string_view text) {
  return !text.empty() && name_start(text[0]) && std::all_of(text.begin(), text.end(), name_char);
}

// The name that an assignment word sets: up to its '[', '+' or '='.
std::string assigned_name(std::string_view word) {
  size_t end = 0;
  while (end < word.size() && name_char(word[end])) end++;
  return std::string(word.substr(0, end));
}

// The names that stand in `text` as a variable of arithmetic may: every name.
void arithmetic_names(std::string_view text, std::vector<std::string>& names) {
  for (size_t i = 0; i < text.size();) {
    if (!name_start(text[i]) || (i > 0 && (name_char(text[i - 1]) || text[i - 1] == '$'))) {
      i++;
      continue;
    }
    size_t end = i;
    while (end < text.size() && name_char(text[end])) end++;
    names.emplace_back(text.substr(i, end - i));
    i = end;
  }
}

// The names that the words of a command may set through arithmetic, `$((...))`
// and `((...))`. `${NAME:=...}` sets no root, whose value is never empty.
void expansion_settings(const tree_vector<arg>& words, variable_setting& set) {
  for (const arg& word : words) {
    std::string_view raw = word.raw;
    for (size_t i = raw.find("(("); i != std::string::npos; i = raw.find("((", i + 2)) {
      size_t end = raw.find("))", i);
      arithmetic_names(std::string_view(raw).substr(i + 2, end - i - 2), set.names);
    }
  }
  if (!set.names.empty() && set.what.empty()) set.what = "arithmetic";
}

}  // namespace

variable_setting settings_of(const tree_vector<arg>& words, size_t k) {
  variable_setting set;
  for (size_t w = 0; w < k && w < words.size(); w++)
    if (assigns_variable(words[w].raw)) {
      set.names.push_back(assigned_name(words[w].raw));
      set.what = "an assignment";
    }
  if (k < words.size()) {
    std::string name;
    // "[[ ... ]]" and "((...))" stand as one word each.
    if (words[k].raw.compare(0, 2, "[[") == 0 || words[k].raw.compare(0, 2, "((") == 0)
      name = words[k].raw.substr(0, 2);
    else if (words[k].raw == "[")
      name = "[";
    else if (!unquoted_word(words[k].raw, name)) {
      set.any = true;
      set.what = "a command whose name is not known at link time";
      return set;
    }
    static const char* const setters[] = {"read",     "local", "declare", "typeset", "export",
                                          "readonly", "unset", "getopts", "mapfile", "readarray",
                                          "eval",     "let",   "for",     "select"};
    // printf -v NAME and wait -p NAME set NAME.
    bool option_sets = false;
    const char* option = name == "printf" ? "-v" : name == "wait" ? "-p" : nullptr;
    if (option != nullptr)
      for (size_t w = k + 1; w < words.size(); w++)
        option_sets = option_sets || words[w].raw.compare(0, 2, option) == 0;
    // A name reference sets the variable it names, which no word shows.
    if (name == "declare" || name == "local" || name == "typeset")
      for (size_t w = k + 1; w < words.size() && words[w].raw.starts_with('-'); w++)
        if (words[w].raw.find('n') != std::string::npos) {
          set.any = true;
          set.what = "'" + name + " -n'";
          return set;
        }
    // A trap's and an alias's text run as code, as eval's does.
    const bool code = name == "eval" || name == "let" || name == "trap" || name == "alias";
    if (option_sets || code ||
        std::find(std::begin(setters), std::end(setters), name) != std::end(setters)) {
      set.what = option_sets ? "'" + name + " " + option + "'" : "'" + name + "'";
      for (size_t w = k + 1; w < words.size(); w++) {
        std::string text;
        // NAME=VALUE names what it sets, whatever the value.
        if (!code && assigns_variable(words[w].raw)) {
          set.names.push_back(assigned_name(words[w].raw));
          continue;
        }
        if (!unquoted_word(words[w].raw, text)) {
          set.any = true;
          return set;
        }
        if (code) {
          arithmetic_names(text, set.names);
        } else {
          if (text.compare(0, 2, "-v") == 0) text.erase(0, 2);
          std::string assigned = assigned_name(text);
          if (!assigned.empty()) set.names.push_back(assigned);
        }
      }
    }
  }
  // exec {NAME}>file sets NAME to the descriptor it opens.
  for (const arg& word : words) {
    size_t close = word.raw.find('}');
    if (word.raw.starts_with('{') && close != std::string::npos && close + 1 < word.raw.size() &&
        (word.raw[close + 1] == '<' || word.raw[close + 1] == '>') &&
        is_name(std::string_view(word.raw).substr(1, close - 1))) {
      set.names.emplace_back(word.raw.substr(1, close - 1));
      if (set.what.empty()) set.what = "a redirection";
    }
  }
  expansion_settings(words, set);
  return set;
}

std::string loop_variable(const block& blk) {
  if (blk.type != block::compound || blk.parts().clauses.empty()) return "";
  const auto& [word, lists] = blk.parts().clauses[0];
  if ((word != "for" && word != "select") || lists.empty() || lists[0].pls.empty() ||
      lists[0].pls[0].cmds.empty() || lists[0].pls[0].cmds[0].args.args.empty())
    return "";
  return std::string(lists[0].pls[0].cmds[0].args.args[0].raw);
}

std::optional<root_setting> root_setting_of(const tree_vector<arg>& words, size_t k) {
  size_t at = 0;
  if (k < words.size()) {
    std::string name;
    if (k != 0 || !unquoted_word(words[0].raw, name)) return std::nullopt;
    if (name != "readonly" && name != "export" && name != "declare" && name != "typeset")
      return std::nullopt;
    at = 1;
    for (; at + 1 < words.size() && words[at].raw.starts_with('-'); at++)
      if (words[at].raw.find_first_not_of("rxg", 1) != std::string::npos) return std::nullopt;
  }
  if (at + 1 != words.size()) return std::nullopt;
  std::string_view word = words[at].raw;
  if (!assigns_variable(word)) return std::nullopt;
  std::string name = assigned_name(word);
  if (word.compare(name.size(), 1, "=") != 0) return std::nullopt;  // an array or +=
  return root_setting{name, std::string(word.substr(name.size() + 1))};
}

namespace {

// `text` without its quotes and the braces of its expansions.
std::string bare(std::string_view text) {
  std::string out;
  for (char c : text)
    if (c != '"' && c != '{' && c != '}') out += c;
  return out;
}

// The variable that a pipeline of one simple command `NAME=$PWD/$NAME` makes
// absolute; empty for any other.
std::string absolute_fixup(const pipeline& pl) {
  if (pl.cmds.size() != 1 || !pl.prefix.empty()) return "";
  const block& cmd = pl.cmds[0];
  if (cmd.type != block::cmd || cmd.args.args.size() != 1) return "";
  std::string_view word = cmd.args.args[0].raw;
  if (!assigns_variable(word)) return "";
  std::string name = assigned_name(word);
  return bare(std::string_view(word).substr(name.size())) == "=$PWD/$" + name ? name : "";
}

// Whether the lists of a body run no command: `;;` alone.
bool runs_nothing(const tree_vector<condlist>& body) {
  for (const condlist& cl : body)
    for (const pipeline& pl : cl.pls)
      for (const block& cmd : pl.cmds)
        if ((cmd.type != block::none && cmd.type != block::cmd) ||
            std::any_of(cmd.args.args.begin(), cmd.args.args.end(),
                        [](const arg& word) { return !word.raw.empty(); }))
          return false;
  return true;
}

}  // namespace

std::string kept_variable(const condlist& cl) {
  if (cl.parallel || cl.pls.empty() || cl.pls[0].cmds.size() != 1) return "";
  const block& first = cl.pls[0].cmds[0];
  if (cl.pls.size() == 1 && first.type == block::cmd) {
    // readonly NAME, export NAME, declare -r NAME
    const tree_vector<arg>& words = first.args.args;
    std::string command, option, name;
    if (words.size() == 2 && unquoted_word(words[0].raw, command) &&
        (command == "readonly" || command == "export") && unquoted_word(words[1].raw, name) &&
        is_name(name))
      return name;
    if (words.size() == 3 && unquoted_word(words[0].raw, command) &&
        (command == "declare" || command == "typeset") && unquoted_word(words[1].raw, option) &&
        option == "-r" && unquoted_word(words[2].raw, name) && is_name(name))
      return name;
    return "";
  }
  if (cl.pls.size() == 1 && first.type == block::case_) {
    // case $NAME in /*) ;; *) NAME=$PWD/$NAME;; esac
    const compound_parts& parts = first.parts();
    if (parts.cases.size() != 2) return "";
    std::string subject = bare(parts.carg.raw);
    if (subject.size() < 2 || subject[0] != '$') return "";
    std::string name = subject.substr(1);
    if (!is_name(name) || parts.cases[0].first.raw != "/*" ||
        !runs_nothing(parts.cases[0].second) || parts.cases[1].first.raw != "*" ||
        parts.cases[1].second.size() != 1 || parts.cases[1].second[0].pls.size() != 1 ||
        parts.cases[1].second[0].parallel ||
        absolute_fixup(parts.cases[1].second[0].pls[0]) != name)
      return "";
    return name;
  }
  if (cl.pls.size() == 2 && cl.or_ops.size() == 1 && cl.or_ops[0] && first.type == block::cmd &&
      first.args.args.size() == 1) {
    // [[ $NAME = /* ]] || NAME=$PWD/$NAME
    std::string name = absolute_fixup(cl.pls[1]);
    std::string_view test = first.args.args[0].raw;
    // The pattern unquoted, as a pattern.
    size_t op = test.find(" = /* ]]") != std::string::npos ? test.find(" = /* ]]")
                                                           : test.find(" == /* ]]");
    if (name.empty() || !cl.pls[0].prefix.empty() || op == std::string::npos ||
        test.compare(op, std::string::npos, test[op + 2] == '=' ? " == /* ]]" : " = /* ]]") != 0)
      return "";
    if (bare(test.substr(0, op)) == "[[ $" + name) return name;
  }
  return "";
}
