// Located errors: the message with its file, line and column, the line and a caret.
#include "vesk/error.hpp"

#include <algorithm>
#include <cstring>
#include <iostream>
#include <utility>

#include "vesk/lines.hpp"
#include "vesk/text.hpp"

namespace vesk {

format_error::format_error(std::string msg, std::string origin, std::string data, int32_t where)
    : msg(std::move(msg)), where(where), origin(std::move(origin)), data(std::move(data)) {}

const char* format_error::what() const noexcept { return msg.c_str(); }

namespace {

const char* const bold = "\033[1m";
const char* const bold_red = "\033[1;31m";
const char* const bold_magenta = "\033[1;35m";
const char* const bold_cyan = "\033[1;36m";
const char* const plain = "\033[0m";

// Where an index falls: clamped into the text, with its 1-based line and the
// index at which that line starts. Past a final newline the line is the empty
// one after it.
struct place {
  size_t at;
  size_t line;
  size_t line_start;
};

place locate(std::string_view text, int64_t index, const line_index* lines) {
  place p{text.size(), 1, 0};
  if (index < 0)
    p.at = 0;
  else if (static_cast<uint64_t>(index) < text.size())
    p.at = static_cast<size_t>(index);
  if (lines != nullptr) {
    line_index::line l = lines->line_of(p.at);
    p.line = l.number;
    p.line_start = l.start;
    return p;
  }
  // Without an index, the lines before the place are counted for this message.
  std::string_view before = text.substr(0, p.at);
  p.line += static_cast<size_t>(std::count(before.begin(), before.end(), '\n'));
  size_t newline = before.rfind('\n');
  p.line_start = newline == std::string_view::npos ? 0 : newline + 1;
  return p;
}

std::string marked(const std::string& text, const char* style, bool color) {
  return color ? style + text + plain : text;
}

void put(const std::string& out) {
  std::cerr.write(out.data(), static_cast<std::streamsize>(out.size()));
  std::cerr.flush();
}

// The blanks that reach the column after `shown` on a terminal: its tabs are
// copied, so the caret lines up however wide they are shown, and each other
// stretch becomes as many spaces as it takes columns.
std::string caret_padding(std::string_view shown) {
  std::string out;
  for (size_t start = 0; start <= shown.size();) {
    size_t tab = std::min(shown.find('\t', start), shown.size());
    out.append(display_width(shown.substr(start, tab - start)), ' ');
    if (tab == shown.size()) break;
    out += '\t';
    start = tab + 1;
  }
  return out;
}

// "ORIGIN:LINE:COL: KIND: MESSAGE" and, with `show_line`, the line and a caret.
void print_located(std::string_view text, int64_t index, const char* kind, const char* style,
                   std::string_view message, const std::string& origin, bool color,
                   const line_index* lines, bool show_line = true) {
  place p = locate(text, index, lines);
  size_t line_end = text.find('\n', p.at);
  if (line_end == std::string_view::npos) line_end = text.size();
  std::string_view source = text.substr(p.line_start, line_end - p.line_start);
  std::string_view shown = message.substr(0, message.find('\0'));

  std::string where = escape_controls(origin) + ':' + std::to_string(p.line) + ':' +
                      std::to_string(p.at - p.line_start + 1) + ':';
  std::string out = marked(where, bold, color) + ' ' + marked(kind, style, color) + ' ';
  out += escape_controls(shown);
  out += '\n';
  if (show_line) {
    out += escape_controls(source);
    out += '\n';
    out += caret_padding(escape_controls(text.substr(p.line_start, p.at - p.line_start)));
    out += "^\n";
  }
  put(out);
}

}  // namespace

void printErrorIndex(std::string_view text, int64_t index, const std::string& message,
                     const std::string& origin, bool color, const line_index* lines) {
  print_located(text, index, "error:", bold_red, message, origin, color, lines);
}

void printWarningIndex(std::string_view text, int64_t index, const std::string& message,
                       const std::string& origin, bool color, const line_index* lines) {
  print_located(text, index, "warning:", bold_magenta, message, origin, color, lines);
}

void printNoteIndex(std::string_view text, int64_t index, const std::string& message,
                    const std::string& origin, bool color, const line_index* lines) {
  print_located(text, index, "note:", bold_cyan, message, origin, color, lines);
}

void printContextIndex(std::string_view lead, std::string_view text, int64_t index,
                       const std::string& origin, bool color, const line_index* lines) {
  std::string where = escape_controls(origin) + ':' +
                      std::to_string(locate(text, index, lines).line);
  put(escape_controls(lead) + ' ' + marked(where, bold, color) + ":\n");
}

void printFormatException(format_error& e, bool color) {
  printErrorIndex(e.data, e.where, e.what(), e.origin, color);
  if (!e.note.empty())
    print_located(e.data, e.where, "note:", bold_cyan, e.note, e.origin, color, nullptr, false);
}

bool color_wanted(std::string_view when, bool terminal, const char* no_color, const char* term) {
  if (when == "always") return true;
  if (when != "auto") return false;
  if (no_color && *no_color) return false;
  if (term && std::string_view(term) == "dumb") return false;
  return terminal;
}

std::runtime_error system_failure(const std::string& what, const std::string& name, int err) {
  return std::runtime_error(what + " '" + name + "': " + std::strerror(err));
}

}  // namespace vesk
