#pragma once
// The texts being expanded and errors located in them, with the chain of linker
// commands that led there.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "parse.hpp"
#include "struc.hpp"
#include "vesk/error.hpp"
#include "vesk/lines.hpp"

/// An error in a text being linked, with the commands that led to that text.
class link_error : public vesk::format_error {
 public:
  /// One command on the way to the error: "LEAD ORIGIN:LINE:".
  struct step {
    std::string lead;
    std::string origin;
    std::string data;
    int32_t where;
  };
  std::vector<step> chain;  ///< outermost first

  link_error(vesk::format_error error, std::vector<step> chain);
};

struct link_session;

/// The texts being expanded in one link, the main script first.
class text_stack {
 public:
  enum kind { main, included, sourced, resolved };
  struct text {
    kind how;
    std::string path;
    std::string name;  ///< named from the starting directory
    std::string text;
    std::string key;
    uint32_t at = 0;  ///< the linker command being expanded in this text
    /// Where the text's lines start, found at its first message.
    const vesk::line_index& lines() const;
    /// Forgets the lines, for a text that has changed.
    void changed() { line_starts.reset(); }
    mutable std::unique_ptr<vesk::line_index> line_starts;  ///< what lines() found; null before
  };

  /// How many texts are open inside the outermost one.
  size_t nested() const;
  /// Whether a file with this canonical path is open (being expanded).
  bool file_open(const std::string& key) const;
  /// The names of the open files, main script first; command output is left out.
  std::vector<std::string> open_files() const;
  /// The path of the innermost open file, which holds the command being expanded.
  std::string innermost_file() const;
  /// The commands that opened the texts above the outermost one.
  std::vector<link_error::step> chain() const;
  /// Prints those commands, outermost first, as "LEAD ORIGIN:LINE:".
  void print_chain(bool color) const;

  /// "NAME:LINE" of the linker command being expanded in the innermost text.
  std::string command_place();
  bool empty() const { return texts_.empty(); }
  const text& outermost() const { return texts_.front(); }
  text& innermost() { return texts_.back(); }
  const text& innermost() const { return texts_.back(); }
  void push(text t) { texts_.push_back(std::move(t)); }
  void pop() { texts_.pop_back(); }

 private:
  // A deque, so that a text stays where it is while readers of it run.
  std::deque<text> texts_;
};

/// Makes a text the innermost one being expanded for as long as the scope lives.
class source_scope {
 public:
  using kind = text_stack::kind;
  static constexpr kind main = text_stack::main, included = text_stack::included,
                        sourced = text_stack::sourced, resolved = text_stack::resolved;

  /// `path` is the file as the link opens it, or the file whose command printed
  /// the text; `key` is a file's canonical path, for the include-cycle test;
  /// empty for output. `nesting` is the levels of nesting open where the text
  /// is written, which its parse counts on from.
  source_scope(link_session& session, kind how, std::string path, std::string text,
               std::string key = "", int nesting = 0);
  ~source_scope();
  source_scope(const source_scope&) = delete;
  source_scope& operator=(const source_scope&) = delete;

  /// The text parsed; a parse error is raised as a link_error under the scope's name.
  block parse() const;
  /// Reads the text a top-level list at a time, handing each to `each`, with
  /// the errors that `parse` raises; the body of a function whose definition
  /// starts a list comes a list at a time, as the link reads it: `each` gets
  /// the head, the body's lists and the rest of the list, each as a list of
  /// its own, with the number of function bodies open around it.
  void read_pieces(const std::function<void(const condlist&, size_t bodies)>& each) const;
  /// Raises where the text, but for the main script's, whose last list is
  /// `last` (nullptr for none), ends in a backslash that would join its last
  /// line to the text after the command.
  void check_end(const condlist* last) const;
  /// How the text is parsed: in the link's grammar, at the scope's nesting.
  parse_setting setting() const;
  /// The text, and the name errors give it.
  const std::string& text() const;
  const std::string& name() const;
  /// Runs `read`, a parse of the text, and raises its parse error as `parse` does.
  template <class Read>
  auto located(Read read) const -> decltype(read()) {
    try {
      return read();
    } catch (vesk::format_error& e) {
      throw locate(e);
    }
  }
  /// A parse error of the text as a link_error under the scope's name.
  link_error locate(const vesk::format_error& e) const;
  /// The text becomes what `quote` makes of it; a parse error that `quote`
  /// raises is located in the text as it was.
  void requote(const std::function<std::string(const std::string&)>& quote);
  /// Raises a link_error at `at` in the text.
  [[noreturn]] void fail(uint32_t at, const std::string& message) const;
  /// Raises a link_error at the first NUL byte of the text, if it holds one.
  void refuse_nul() const;
  /// Warns, once per file, at the text's first line that ends in a carriage return.
  void warn_line_endings() const;

 private:
  link_session& session_;
  int nesting_;
};

/// Runs `expand` for the linker command that starts at `where` in the innermost
/// text of `texts`; an error it raises that no inner command has located is located here.
std::string expand_at(text_stack& texts, uint32_t where,
                      const std::function<std::string()>& expand);

/// A printer of a message located in a text, as vesk's print functions are.
using located_print = void (*)(std::string_view, int64_t, const std::string&, const std::string&,
                               bool, const vesk::line_index*);
/// How a warning is printed: as an error, counted in the session, under --werror.
located_print warning_print(link_session& session);
/// Prints a warning located at `where` in the innermost text, after the chain
/// of commands that led to that text, in color when the session's options say
/// so; with --werror it is printed as an error and counted.
void warn_at(link_session& session, uint32_t where, const std::string& message);
/// Prints a note, as `warn_at` prints a warning: something left as written on
/// purpose, which is no fault of the script.
void note_at(const link_session& session, uint32_t where, const std::string& message);

/// Prints the chain of `e`, then `e` itself.
void print_link_error(link_error& e, bool color);
