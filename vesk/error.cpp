// Located errors: the message with its file, line and column, the line and a caret.
#include "vesk/error.hpp"

#include <iostream>
#include <utility>

namespace vesk {

format_error::format_error(std::string msg, std::string origin, std::string data, int32_t where)
    : msg(std::move(msg)), where(where), origin(std::move(origin)), data(std::move(data)) {}

const char* format_error::what() const noexcept { return msg.c_str(); }

void printErrorIndex(std::string_view text, int64_t index, const std::string& message,
                     const std::string& origin) {
  size_t at = text.size();
  if (index < 0)
    at = 0;
  else if (static_cast<uint64_t>(index) < text.size())
    at = static_cast<size_t>(index);

  // The line holding `at`; past a final newline that is the empty line after it.
  size_t line = 1;
  size_t line_start = 0;
  for (size_t i = 0; i < at; ++i) {
    if (text[i] == '\n') {
      ++line;
      line_start = i + 1;
    }
  }
  size_t line_end = text.find('\n', at);
  if (line_end == std::string_view::npos) line_end = text.size();
  std::string_view source = text.substr(line_start, line_end - line_start);
  std::string_view shown(message.c_str());  // up to the first NUL

  std::string out;
  out += origin;
  out += ':' + std::to_string(line) + ':' + std::to_string(at - line_start + 1) + ": error: ";
  out += shown;
  out += '\n';
  out += source;
  out += '\n';
  // Tabs are copied so the caret lines up however wide the terminal shows them.
  for (size_t i = line_start; i < at; ++i) out += text[i] == '\t' ? '\t' : ' ';
  out += "^\n";
  std::cerr.write(out.data(), static_cast<std::streamsize>(out.size()));
  std::cerr.flush();
}

void printFormatException(format_error& e) {
  printErrorIndex(e.data, e.where, e.what(), e.origin);
}

}  // namespace vesk
