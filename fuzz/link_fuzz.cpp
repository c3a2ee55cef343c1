// libFuzzer target: any text, parsed and generated in both modes. A text that
// parses must link again from its output, and that second link must give the
// same text as a third one: the round trip of the golden runner.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "generate.hpp"
#include "parse.hpp"
#include "struc.hpp"
#include "vesk/error.hpp"

namespace {

// Whether a tree holds only what a shell accepts as well. The grammar also
// takes text that every shell rejects (empty commands and lists such as "a;;b",
// "&& a" or "a | | b", empty groups "()", a word starting with '#' after a
// closing token or a pipe, a redirection without its target as in "a > &", an
// unclosed quote, a here-document in a case pattern or a function name);
// its output need not survive a round trip, so such trees are only checked for
// crashes and sanitizer reports.
bool shell_valid(const block& tree);

bool shell_valid(const std::vector<condlist>& lists) {
  for (const condlist& cl : lists)
    for (const pipeline& pl : cl.pls) {
      if (pl.cmds.empty()) return false;
      for (const block& cmd : pl.cmds)
        if (!shell_valid(cmd)) return false;
    }
  return true;
}

bool shell_valid(const arg& word) {
  // A word with an unclosed quote or expansion runs to the end of the text and
  // takes the final newline into itself.
  if (!word.raw.empty() && word.raw.back() == '\n') return false;
  for (const subarg& piece : word.sa)
    if (piece.type == subarg::subshell && !shell_valid(piece.sbsh)) return false;
  return true;
}

bool shell_valid(const block& tree) {
  if (tree.type == block::cmd && (tree.args.args.empty() || tree.args.args[0].raw.empty()))
    return false;
  if (tree.type == block::function && tree.shebang.find("<<") != std::string::npos) return false;
  if (tree.type != block::cmd && tree.type != block::main && tree.type != block::case_ &&
      tree.cls.empty())
    return false;
  for (const arg& word : tree.args.args)
    if (!shell_valid(word)) return false;
  if (!tree.args.args.empty()) {
    if (tree.args.args[0].raw.rfind('#', 0) == 0) return false;
    const std::string& last = tree.args.args.back().raw;  // a redirection needs its target
    size_t n = last.size();
    if (n > 0 && (last[n - 1] == '<' || last[n - 1] == '>') && (n == 1 || last[n - 2] != '\\'))
      return false;
  }
  for (const auto& [pattern, body] : tree.cases)
    if (!shell_valid(pattern) || !shell_valid(body) || pattern.raw.find("<<") != std::string::npos)
      return false;
  return shell_valid(tree.carg) && shell_valid(tree.cls);
}

// Links `text` read as the driver reads a file: a last line gets its newline.
std::string link_text(std::string text, bool* valid = nullptr) {
  if (!text.empty() && text.back() != '\n') text += '\n';
  block tree = parse(text.c_str(), static_cast<uint32_t>(text.size()));
  if (valid != nullptr) *valid = shell_valid(tree);
  return tree.generate(0, true);
}

[[noreturn]] void finding(const char* what, const std::string& detail) {
  std::fprintf(stderr, "%s mode: %s\n%s\n", opt_minimize ? "minimized" : "normal", what,
               detail.c_str());
  std::abort();
}

void check_round_trip(const std::string& output) {
  std::string second, third;
  try {
    second = link_text(output);
    third = link_text(second);
  } catch (const vesk::format_error& e) {
    finding("the output does not link again", e.msg + "\n--- output:\n" + output);
  }
  if (second != third)
    finding("the second and third links differ", "--- second:\n" + second + "--- third:\n" + third);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  // Linker commands run programs and read files; this target never expands them.
  if (text.find("%include") != std::string::npos || text.find("%resolve") != std::string::npos)
    return -1;
  for (bool minimize : {false, true}) {
    opt_minimize = minimize;
    std::string output;
    bool valid = false;
    try {
      output = link_text(text, &valid);
    } catch (const vesk::format_error&) {
      continue;  // a parse error is a fine answer to any text
    }
    if (valid) check_round_trip(output);
  }
  return 0;
}
