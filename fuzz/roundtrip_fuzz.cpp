// libFuzzer target: any text, parsed and generated in both modes and both
// grammars. A text that parses must parse again from its output, and
// generating that must give the same text as generating once more: the round
// trip of the golden runner. Whether the grammars agree is a question for bash,
// which the corpus check and the goldens ask.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "parse.hpp"
#include "printer.hpp"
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
class shell_checker {
 public:
  bool valid = true;

  void operator()(const block& blk) {
    if (blk.type == block::cmd && (blk.args.args.empty() || blk.args.args[0].raw.empty()))
      valid = false;
    if (blk.type == block::function && blk.parts().shebang.find("<<") != std::string::npos)
      valid = false;
    if (blk.type != block::cmd && blk.type != block::main && blk.type != block::case_ &&
        blk.cls.empty())
      valid = false;
    if (!blk.args.args.empty()) {
      if (blk.args.args[0].raw.rfind('#', 0) == 0) valid = false;
      std::string_view last = blk.args.args.back().raw;  // a redirection needs its target
      size_t n = last.size();
      if (n > 0 && (last[n - 1] == '<' || last[n - 1] == '>') && (n == 1 || last[n - 2] != '\\'))
        valid = false;
    }
    for (const auto& [pattern, body] : blk.parts().cases)
      if (pattern.raw.find("<<") != std::string::npos) valid = false;
    if (valid) for_each_child(blk, *this);
  }
  void operator()(const condlist& cl) {
    for (const pipeline& pl : cl.pls)
      if (pl.cmds.empty()) valid = false;
    if (valid) for_each_child(cl, *this);
  }
  void operator()(const arg& word) {
    // A word with an unclosed quote or expansion runs to the end of the text and
    // takes the final newline into itself.
    if (!word.raw.empty() && word.raw.back() == '\n') valid = false;
    if (valid) for_each_child(word, *this);
  }
};

bool shell_valid(const block& tree) {
  shell_checker check;
  check(tree);
  return check.valid;
}

// Parses and generates `text` read as the driver reads a file: a last line
// gets its newline.
std::string regenerate(std::string text, grammar language, print_settings settings,
                       bool* valid = nullptr) {
  if (!text.empty() && text.back() != '\n') text += '\n';
  block tree = parse(text.c_str(), static_cast<uint32_t>(text.size()), {language, "", 0});
  if (valid != nullptr) *valid = shell_valid(tree);
  return print_tree(tree, settings);
}

[[noreturn]] void finding(grammar language, print_settings settings, const char* what,
                          const std::string& detail) {
  std::fprintf(stderr, "%s mode, %s grammar: %s\n%s\n", settings.minimize ? "minimized" : "normal",
               language == grammar::bash ? "bash" : "default", what, detail.c_str());
  std::abort();
}

void check_round_trip(const std::string& output, grammar language, print_settings settings) {
  std::string second, third;
  try {
    second = regenerate(output, language, settings);
    third = regenerate(second, language, settings);
  } catch (const vesk::format_error& e) {
    finding(language, settings, "the output does not parse again",
            e.msg + "\n--- output:\n" + output);
  }
  if (second != third)
    finding(language, settings, "the second and third generations differ",
            "--- second:\n" + second + "--- third:\n" + third);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  // Linker commands run programs and read files; this target never expands them.
  if (text.find("%include") != std::string::npos || text.find("%resolve") != std::string::npos)
    return -1;
  for (bool minimize : {false, true}) {
    print_settings settings{.minimize = minimize};
    for (grammar language : {grammar::posix, grammar::bash}) {
      std::string output;
      bool valid = false;
      try {
        output = regenerate(text, language, settings, &valid);
      } catch (const vesk::format_error&) {
        continue;  // a parse error is a fine answer to any text
      }
      if (valid) check_round_trip(output, language, settings);
    }
  }
  return 0;
}
