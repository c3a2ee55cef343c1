#pragma once
// Errors located in a text, printed the way compilers print them.
#include <cstdint>
#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vesk {

class line_index;

/// An error at a byte index of a parsed text.
class format_error : public std::exception {
 public:
  std::string msg;
  int32_t where;
  std::string origin;  ///< the name of the file the text came from
  std::string data;    ///< a copy of the whole text
  std::string note;    ///< a hint printed after the error; empty for none

  format_error(std::string msg, std::string origin, std::string data, int32_t where);
  ~format_error() override = default;
  const char* what() const noexcept override;
};

/// An error at a line of a file whose text is not shown: its message starts
/// with "FILE:LINE:", as compilers place theirs, and needs no program name before it.
struct file_line_error : std::runtime_error {
  using std::runtime_error::runtime_error;
};

/// Prints on standard error "ORIGIN:LINE:COL: error: MESSAGE", the source line
/// and a caret under the column. LINE and COL are 1-based; COL counts bytes,
/// the caret the columns that a terminal shows (display_width). Controls in
/// ORIGIN, MESSAGE and the line are shown escaped (escape_controls).
/// With `color`, "ORIGIN:LINE:COL:" is bold and "error:" bold red. `lines`,
/// when given, is the index of `text`'s lines, which finds LINE at once.
void printErrorIndex(std::string_view text, int64_t index, const std::string& message,
                     const std::string& origin, bool color = false,
                     const line_index* lines = nullptr);

/// Prints "ORIGIN:LINE:COL: warning: MESSAGE", the line and a caret, as
/// printErrorIndex does; "warning:" is bold magenta with `color`.
void printWarningIndex(std::string_view text, int64_t index, const std::string& message,
                       const std::string& origin, bool color = false,
                       const line_index* lines = nullptr);

/// Prints "ORIGIN:LINE:COL: note: MESSAGE", the line and a caret, as
/// printErrorIndex does; "note:" is bold cyan with `color`.
void printNoteIndex(std::string_view text, int64_t index, const std::string& message,
                    const std::string& origin, bool color = false,
                    const line_index* lines = nullptr);

/// Prints on standard error "LEAD ORIGIN:LINE:" for the line holding `index`: one
/// step of the way to an error, such as "In file included from main.sh:3:".
void printContextIndex(std::string_view lead, std::string_view text, int64_t index,
                       const std::string& origin, bool color = false,
                       const line_index* lines = nullptr);

/// Prints `e` through printErrorIndex, then its note as "ORIGIN:LINE:COL: note: NOTE".
void printFormatException(format_error& e, bool color = false);

/// Whether errors are colored for the choice `when`: "always"; "auto" when
/// standard error is a `terminal`, unless `no_color` (the value of NO_COLOR) is
/// set and not empty or `term` (the value of TERM) is "dumb"; anything else never.
bool color_wanted(std::string_view when, bool terminal, const char* no_color, const char* term);

/// The error "WHAT 'NAME': REASON" for a system call that failed with `err`.
std::runtime_error system_failure(const std::string& what, const std::string& name, int err);

}  // namespace vesk
