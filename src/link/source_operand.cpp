// The operand of a `source` command as the link knows it: a word kept as
// written, or the expansions of a script's place and of known roots.
#include "source_operand.hpp"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <vector>

#include "paths.hpp"

namespace {

enum class quoting { none, single, dbl };

// Whether `c` starts a variable name.
bool name_start(char c) { return c == '_' || std::isalpha(static_cast<unsigned char>(c)) != 0; }

bool name_char(char c) { return name_start(c) || (c >= '0' && c <= '9'); }

// Appends to `out` the text of `raw` from `i` as the shell reads it, with `q` the
// quoting in force at `i`; false when the shell would expand something in it or
// a quote stays open. An unquoted '{' may start a brace expansion in bash.
bool unquote(std::string_view raw, size_t i, quoting q, std::string& out) {
  for (; i < raw.size(); i++) {
    char c = raw[i];
    bool escaped = c == '\\' && i + 1 < raw.size();
    if (q == quoting::single) {
      if (c == '\'')
        q = quoting::none;
      else
        out += c;
    } else if (q == quoting::dbl) {
      if (c == '"') {
        q = quoting::none;
      } else if (c == '$' || c == '`') {
        return false;
      } else if (escaped && std::strchr("$`\"\\\n", raw[i + 1]) != nullptr) {
        if (raw[++i] != '\n') out += raw[i];
      } else {
        out += c;
      }
    } else if (c == '\'') {
      q = quoting::single;
    } else if (c == '"') {
      q = quoting::dbl;
    } else if (escaped) {
      if (raw[++i] != '\n') out += raw[i];
    } else if (std::strchr("$`~*?[{\\", c) != nullptr) {
      return false;
    } else {
      out += c;
    }
  }
  return q == quoting::none;
}

size_t closing_paren(std::string_view t, size_t i);

enum class step { quoted, plain, unclosed };

// Takes the byte at `i` of `t` as the shell reads quotes, escapes and nested
// "$(...)", with `q` the quoting in force, and leaves `i` at the last byte
// taken: `plain` for a byte outside quotes that none of them takes,
// `unclosed` for a "$(" that nothing closes.
step take(std::string_view t, size_t& i, quoting& q) {
  char c = t[i];
  if (q == quoting::single) {
    if (c == '\'') q = quoting::none;
  } else if (c == '\\') {
    i++;
  } else if (c == '"') {
    q = q == quoting::dbl ? quoting::none : quoting::dbl;
  } else if (c == '$' && i + 1 < t.size() && t[i + 1] == '(') {
    i = closing_paren(t, i + 2);
    if (i == std::string_view::npos) return step::unclosed;
  } else if (q != quoting::dbl) {
    if (c != '\'') return step::plain;
    q = quoting::single;
  }
  return step::quoted;
}

// The index of the ')' that closes a "$(" whose body starts at `i` in `t`, as
// the shell finds it through quotes, nested substitutions and escapes; npos when none.
size_t closing_paren(std::string_view t, size_t i) {
  int depth = 1;
  quoting q = quoting::none;
  for (; i < t.size(); i++) {
    char c = t[i];
    step taken = take(t, i, q);
    if (taken == step::unclosed) return std::string_view::npos;
    if (taken != step::plain) continue;
    if (c == '(') depth++;
    if (c == ')' && --depth == 0) return i;
  }
  return std::string_view::npos;
}

// The words of a command's text, cut at the blanks outside quotes and
// substitutions, with ';' and "&&" words of their own; false where the text
// holds a line end or an unclosed quote.
bool command_words(std::string_view t, std::vector<std::string_view>& words) {
  size_t start = std::string_view::npos;
  quoting q = quoting::none;
  auto end_word = [&](size_t at) {
    if (start != std::string_view::npos) words.push_back(t.substr(start, at - start));
    start = std::string_view::npos;
  };
  for (size_t i = 0; i < t.size(); i++) {
    char c = t[i];
    if (c == '\n') return false;
    if (q == quoting::none && (c == ' ' || c == '\t' || c == ';')) {
      end_word(i);
      if (c == ';') words.push_back(t.substr(i, 1));
      continue;
    }
    if (start == std::string_view::npos) start = i;
    if (take(t, i, q) == step::unclosed) return false;
  }
  end_word(t.size());
  return q == quoting::none;
}

// `path` without its "." and ".." names, as `cd` and `pwd` name a folder
// without -P; no '/' ends it but the root.
std::string logical(const std::string& path) {
  std::string out = std::filesystem::path(path).lexically_normal().string();
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  return out;
}

// The expansions of a word worked out at link time.
class evaluator {
 public:
  evaluator(const operand_context& c, std::vector<std::string>& roots) : c_(c), roots_(roots) {}

  // Reads the value of an assignment, which is not split and may be a folder alone.
  void assignment() { assignment_ = true; }

  // Appends to `out` the value of the word `w`; `nested`: the word is an
  // operand of a command in a substitution, where a script's name may stand
  // alone and a folder need not be followed by '/'.
  bool word(std::string_view w, bool nested, std::string& out) {
    quoting q = quoting::none;
    std::vector<size_t> folder_ends;
    for (size_t i = 0; i < w.size(); i++) {
      char c = w[i];
      if (q == quoting::single) {
        if (c == '\'')
          q = quoting::none;
        else
          out += c;
      } else if (c == '\\' && i + 1 < w.size()) {
        if (q == quoting::dbl && std::strchr("$`\"\\\n", w[i + 1]) == nullptr) {
          out += c;
        } else if (w[++i] != '\n') {
          out += w[i];
        }
      } else if (c == '"') {
        q = q == quoting::dbl ? quoting::none : quoting::dbl;
      } else if (q == quoting::none && c == '\'') {
        q = quoting::single;
      } else if (c == '$' || c == '`') {
        std::string value;
        bool folder = false;
        if (!expansion(w, i, nested, q == quoting::dbl, out.empty(), value, folder)) return false;
        // Unquoted, the value is split into fields and taken as a pattern.
        if (q == quoting::none && (nested || !assignment_) &&
            value.find_first_of(" \t\n*?[") != std::string::npos)
          return false;
        out += value;
        if (folder && !nested && !assignment_) folder_ends.push_back(out.size());
      } else if (q == quoting::none && std::strchr("~*?[{", c) != nullptr) {
        return false;
      } else {
        out += c;
      }
    }
    if (q != quoting::none) return false;
    // A folder is followed by a name in it.
    return std::all_of(folder_ends.begin(), folder_ends.end(),
                       [&](size_t at) { return at + 1 < out.size() && out[at] == '/'; });
  }

 private:
  // The expansion at `i` of `w`, which `i` leaves on its last character.
  // `leading`: nothing comes before it in the word's value.
  bool expansion(std::string_view w, size_t& i, bool nested, bool in_double, bool leading,
                 std::string& value, bool& folder) {
    if (w[i] == '`') {
      std::string body;
      for (i++; i < w.size() && w[i] != '`'; i++) {
        if (w[i] == '\\' && i + 1 < w.size() && std::strchr("$`\\", w[i + 1]) != nullptr)
          i++;
        else if (w[i] == '\\' && in_double)
          return false;
        body += w[i];
      }
      return i < w.size() && substitution(body, value, folder);
    }
    if (i + 1 >= w.size()) return false;
    if (w[i + 1] == '(') {
      if (i + 2 < w.size() && w[i + 2] == '(') return false;  // arithmetic
      size_t end = closing_paren(w, i + 2);
      if (end == std::string_view::npos) return false;
      std::string_view body = w.substr(i + 2, end - i - 2);
      i = end;
      return substitution(body, value, folder);
    }
    std::string_view name, op;
    if (w[i + 1] == '{') {
      size_t end = w.find('}', i + 2);
      if (end == std::string_view::npos) return false;
      std::string_view body = w.substr(i + 2, end - i - 2);
      i = end;
      size_t length = 0;
      if (!body.empty() && body[0] == '0')
        length = 1;
      else
        while (length < body.size() &&
               (length == 0 ? name_start(body[0]) : name_char(body[length])))
          length++;
      if (length == 0) return false;
      if (body.substr(length, 3) == "[0]") length += 3;
      name = body.substr(0, length);
      op = body.substr(length);
      if (!op.empty() && op != "%/*") return false;
    } else if (w[i + 1] == '0') {
      name = w.substr(++i, 1);
    } else if (name_start(w[i + 1])) {
      size_t end = i + 1;
      while (end < w.size() && name_char(w[end])) end++;
      name = w.substr(i + 1, end - i - 1);
      i = end - 1;
    } else {
      return false;
    }
    if (!variable(name, nested || !op.empty(), leading, value)) return false;
    if (!op.empty()) {
      size_t slash = value.rfind('/');
      if (slash != std::string::npos) value.resize(slash);
      folder = true;
    }
    return true;
  }

  // The value of the variable `name`; the script's own name only where an
  // operation takes it (`may_name_script`).
  bool variable(std::string_view name, bool may_name_script, bool leading, std::string& value) {
    if (name == "0" || name == "BASH_SOURCE" || name == "BASH_SOURCE[0]") {
      value = name == "0" ? c_.main : c_.file;
      return may_name_script && !value.empty();
    }
    std::string known(name);
    if (known.find('[') != std::string::npos || !c_.variable || !c_.variable(known, leading, value))
      return false;
    if (std::find(roots_.begin(), roots_.end(), known) == roots_.end()) roots_.push_back(known);
    return true;
  }

  // What the command `body` of a substitution prints, without its final line
  // ends: `dirname`, `realpath`, `readlink -f` of a word, or `cd` to one and `pwd`.
  bool substitution(std::string_view body, std::string& value, bool& folder) {
    std::vector<std::string_view> words;
    if (!command_words(body, words) || words.empty()) return false;
    size_t k = 0;
    auto take = [&](std::string_view word) {
      if (k < words.size() && words[k] == word) return ++k;
      return size_t{0};
    };
    auto operand = [&](std::string& out) {
      return k < words.size() && word(words[k++], true, out) && !out.empty();
    };
    if (take("dirname")) {
      take("--");
      std::string path;
      if (!operand(path) || k != words.size()) return false;
      value = dir_name(path);
      folder = true;
      return true;
    }
    if (take("realpath") || (take("readlink") && (take("-f") || take("-e")))) {
      take("--");
      std::string path;
      if (!operand(path) || k != words.size() || path[0] != '/' || !c_.canonical) return false;
      value = c_.canonical(path);
      return !value.empty();
    }
    take("CDPATH=");
    if (!take("cd")) return false;
    bool physical = false;
    options(words, k, physical);
    take("--");
    std::string path;
    if (!operand(path) || path[0] != '/' || !c_.canonical) return false;
    redirections(words, k);
    if (!take("&&") && !take(";")) return false;
    if (!take("pwd")) return false;
    options(words, k, physical);
    redirections(words, k);
    if (k != words.size()) return false;
    std::string canon = c_.canonical(path);
    if (canon.empty()) return false;  // cd fails
    // Without -P the folder is named by its path, whose ".." must then lead
    // where the file system's does.
    value = physical ? canon : logical(path);
    folder = true;
    return physical || c_.canonical(value) == canon;
  }

  // Skips the -P and -L options at `k` of `words`; `physical` is set by a -P.
  static void options(const std::vector<std::string_view>& words, size_t& k, bool& physical) {
    for (; k < words.size() && (words[k] == "-P" || words[k] == "-L"); k++)
      physical = physical || words[k] == "-P";
  }

  // Skips the redirections at `k` of `words` that send the output of `cd` away.
  static void redirections(const std::vector<std::string_view>& words, size_t& k) {
    for (; k < words.size(); k++) {
      std::string_view w = words[k];
      if (w == ">/dev/null" || w == "1>/dev/null" || w == "2>/dev/null" || w == "&>/dev/null" ||
          w == "2>&1" || w == ">&2")
        continue;
      if ((w == ">" || w == "1>" || w == "2>" || w == "&>") && k + 1 < words.size() &&
          words[k + 1] == "/dev/null") {
        k++;
        continue;
      }
      return;
    }
  }

  const operand_context& c_;
  std::vector<std::string>& roots_;
  bool assignment_ = false;
};

}  // namespace

bool unquoted_word(std::string_view raw, std::string& out) {
  return unquote(raw, 0, quoting::none, out);
}

source_operand read_source_operand(const std::string& raw, const operand_context& context) {
  source_operand op;
  if (unquoted_word(raw, op.path) && !op.path.empty()) {
    op.how = source_operand::literal;
    return op;
  }
  op.path.clear();
  evaluator e(context, op.roots);
  if (e.word(raw, false, op.path) && !op.path.empty() && op.path[0] == '/') {
    op.how = source_operand::computed;
    return op;
  }
  return {};
}

source_operand read_assigned_path(const std::string& raw, const operand_context& context) {
  source_operand op;
  evaluator e(context, op.roots);
  e.assignment();
  if (e.word(raw, false, op.path) && !op.path.empty() && op.path[0] == '/' &&
      raw.find_first_of("$`") != std::string::npos) {
    op.how = source_operand::computed;
    return op;
  }
  return {};
}
