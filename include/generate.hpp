#pragma once
// The printer: a tree written back as shell text, indented or minimized; the
// commands that a linker replaces are handed to it through `command_linker`.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "struc.hpp"

class line_map;
class printer;

/// How a printer writes.
struct print_settings {
  bool minimize = false;  ///< as little white space as the syntax allows
};

/// Where a command stands that the printer hands to the linker.
class command_site {
 public:
  class list_context;
  command_site(int depth, bool alone, uint32_t heredocs, bool substitution, list_context* list);

  const int depth;  ///< the depth of the command's lines
  /// Its list is this command alone: the text may stand as several lists.
  /// Else it must stand as one command (in a pipeline, an and-or list, before '&').
  const bool alone;
  /// How many here-document operators stand among its words.
  const uint32_t heredocs;
  /// The command is the whole of a command substitution, which its text replaces.
  const bool substitution;
  /// The bodies of its here-documents with their delimiter lines, which are
  /// then not written after the command's line.
  std::string take_input();
  bool input_taken() const { return taken_; }

 private:
  list_context* list_;
  bool taken_ = false;
};

/// What writes the text that stands in place of a linker command.
class command_linker {
 public:
  /// Appends to `out` the text that stands in place of `cmd` at `site`, and
  /// returns true; false when `cmd` is written as it is.
  virtual bool link(const block& cmd, command_site& site, printer& out) = 0;

 protected:
  ~command_linker() = default;
};

/// Writes trees into a buffer of its own.
class printer {
 public:
  /// Hands linker commands to `linker` (none: every command is written as it
  /// is) and records into `map`, if any.
  explicit printer(print_settings settings, command_linker* linker = nullptr,
                   line_map* map = nullptr);
  ~printer();
  printer(printer&&) noexcept;
  printer& operator=(printer&&) = delete;
  /// A printer, with a buffer of its own, for a text that will stand in this
  /// one's: the same settings, and the here-document bodies waiting there.
  printer nested() const;

  /// `tree` at `depth`: a main block with its #! line when `shebang`.
  void tree(const block& tree, int depth, bool shebang = true);
  /// The lists of a body; `indent_first` false leaves out the indentation of
  /// the first, for text that stands where a command's line has been begun.
  void lists(const tree_vector<condlist>& lists, int depth, bool indent_first = true);
  /// Writes the lists of one body in order, each given with the one after it
  /// (nullptr for the last) and whether that one is the last.
  class list_writer {
   public:
    list_writer(printer& p, int depth, bool indent_first)
        : p_(p), depth_(depth), indent_(indent_first) {}
    void put(const condlist& cl, const condlist* next, bool next_is_last);

   private:
    printer& p_;
    int depth_;
    bool indent_;
  };

  /// The text written so far, which the linker appends to around what it prints.
  std::string& text() { return out_; }
  const print_settings& settings() const { return settings_; }
  line_map* map() const { return map_; }
  /// Ends a line of commands, and writes the here-document bodies due there.
  void end_line();
  void indent(int depth);
  /// The final newline goes; the bodies put after it wait for the next line end.
  void drop_final_newline();
  /// Whether the text from `start` holds only blanks and newlines.
  bool blank_from(size_t start) const;
  /// Where linker commands wrote only blanks from `start`, that text becomes
  /// `filler` indented to `depth`: the shell refuses an empty body or list.
  void fill_empty(size_t start, int depth, const char* filler);
  /// The text is cut back to `size` bytes, which the line map follows.
  void cut(size_t size);

  /// The here-document bodies whose operators have been written and whose
  /// line has not ended yet; nested printers share them.
  class pending_bodies;

 private:
  using list_context = command_site::list_context;

  void insert_text(size_t at, const std::string& text);
  void end_body(const tree_vector<condlist>& lists);
  void put_block(const block& blk, int depth, bool print_shebang, list_context* list = nullptr);
  void put_body(const tree_vector<condlist>& lists, int depth);
  void put_subshell(const block& blk, int depth);
  void put_group(const block& blk, int depth);
  void put_compound(const block& blk, int depth);
  void put_case(const block& blk, int depth);
  void put_cmd(const block& blk, int depth, list_context* list = nullptr);
  void put_words(const arglist& words, int depth);
  void put_word(const arg& word, int depth);
  void put_piece(const subarg& piece, int depth);
  void put_pipeline(const pipeline& pl, int depth, list_context* list = nullptr);
  void put_list(const condlist& cl, int depth, bool indented = true, bool joined = false);
  void put_lists(const tree_vector<condlist>& lists, int depth, bool indent_first = true);

  print_settings settings_;
  command_linker* linker_;
  line_map* map_;
  std::shared_ptr<pending_bodies> pending_;
  std::string out_;
};

/// The text of `tree` written alone with `settings`, its linker commands as they are.
std::string print_tree(const block& tree, print_settings settings);
