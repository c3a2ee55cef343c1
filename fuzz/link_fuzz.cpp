// libFuzzer target: any text, parsed and generated in both modes. A text that
// parses must link again from its output, and that second link must give the
// same text as a third one: the round trip of the golden runner.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "generate.hpp"
#include "parse.hpp"
#include "struc.hpp"
#include "vesk/error.hpp"

namespace {

// Links `text` read as the driver reads a file: a last line gets its newline.
std::string link_text(std::string text) {
  if (!text.empty() && text.back() != '\n') text += '\n';
  block tree = parse(text.c_str(), static_cast<uint32_t>(text.size()));
  return tree.generate(0, true);
}

[[noreturn]] void finding(const char* what, const std::string& detail) {
  std::fprintf(stderr, "%s mode: %s\n%s\n", opt_minimize ? "minimized" : "normal", what,
               detail.c_str());
  std::abort();
}

// `text` without the newlines at its very end.
std::string_view trimmed(const std::string& text) {
  size_t end = text.find_last_not_of('\n');
  return std::string_view(text).substr(0, end == std::string::npos ? 0 : end + 1);
}

// A word with an unclosed quote or expansion runs to the end of the text and
// takes the final newline into itself, so each link adds one newline at the
// very end (the golden case quote-unclosed); past those, the links must agree.
void check_round_trip(const std::string& output) {
  std::string second, third;
  try {
    second = link_text(output);
    third = link_text(second);
  } catch (const vesk::format_error& e) {
    finding("the output does not link again", e.msg + "\n--- output:\n" + output);
  }
  if (trimmed(second) != trimmed(third))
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
    try {
      output = link_text(text);
    } catch (const vesk::format_error&) {
      continue;  // a parse error is a fine answer to any text
    }
    check_round_trip(output);
  }
  return 0;
}
