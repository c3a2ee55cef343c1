#pragma once
// The printer: a tree written back as shell text, indented or minimized; the
// commands that a linker replaces are handed to it through `command_linker`.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "linemap.hpp"
#include "parse.hpp"
#include "struc.hpp"
#include "util.hpp"

class printer;

/// How a printer writes.
struct print_settings {
  bool minimize = false;  ///< as little white space as the syntax allows
};

/// Where a command stands that the printer hands to the linker.
class command_site {
 public:
  /// The list being written that holds the command, the printer's own.
  class list_context;
  command_site(bool alone, uint32_t heredocs, bool substitution, list_context* list);

  /// Its list is this command alone: the text may stand as several lists.
  /// Else it must stand as one command (in a pipeline, an and-or list, before '&').
  const bool alone;
  /// How many here-document operators stand among its words.
  const uint32_t heredocs;
  /// The command is the whole of a command substitution, which its text replaces.
  const bool substitution;
  /// For a substitution: the word that holds it, and its piece there.
  const arg* word = nullptr;
  size_t piece = 0;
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

/// Writes trees into a buffer of its own, at a depth of indentation.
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
  /// one's: the same settings and depth, and the here-document bodies waiting there.
  printer nested();
  /// One level of indentation deeper while it lives.
  class deeper : count_scope {
   public:
    explicit deeper(printer& p) : count_scope(p.depth_) {}
  };

  /// One level of nesting, open while it lives: each body written is one, also
  /// for the texts that linker commands in it parse.
  class level_scope : count_scope {
   public:
    explicit level_scope(printer& p) : count_scope(p.level_) {}
  };
  /// The levels of nesting open, those of the printers this one is nested in included.
  int level() const { return level_; }

  /// `tree`: a main block with its #! line when `shebang`.
  void tree(const block& tree, bool shebang = true);
  /// The lists of a body; `indent_first` false leaves out the indentation of
  /// the first, for text that stands where a command's line has been begun.
  void lists(const tree_vector<condlist>& lists, bool indent_first = true);
  class list_writer;
  /// A list that starts with a function definition whose body's lists come
  /// one at a time, written with the text of the whole list: the head when it
  /// opens, the body's lists through `body`, the rest at `close`.
  class function_list {
   public:
    /// Writes, in `outer`'s place, the list up to the body's first list; `fn`
    /// is the function without its body.
    function_list(list_writer& outer, const block& fn);
    ~function_list();
    function_list(const function_list&) = delete;
    function_list& operator=(const function_list&) = delete;
    /// The writer of the body's lists.
    list_writer& body();
    /// Writes the rest of `cl`, the whole list but for the body's lists, with
    /// the list after it as `list_writer::put` takes them; `body_empty` when
    /// the body had no list.
    void close(const condlist& cl, const condlist* next, bool next_is_last, bool body_empty);

   private:
    struct state;
    std::unique_ptr<state> s_;
  };
  /// Writes the lists of one body in order, each given with the one after it
  /// (nullptr for the last) and whether that one is the last.
  class list_writer {
   public:
    list_writer(printer& p, bool indent_first) : p_(p), indent_(indent_first) {}
    void put(const condlist& cl, const condlist* next, bool next_is_last);

   private:
    friend class function_list;
    // Whether `cl` ends with "; " rather than a newline, with `pending` bodies
    // waiting before it.
    bool joins(const condlist& cl, const condlist* next, bool next_is_last, size_t pending) const;
    // Whether `cl`, not joined, ends with ';' before its newline, inside a substitution.
    bool ends_with_semicolon(const condlist& cl, const condlist* next, bool joined) const;
    // Before a list: sets the guard after a minimized '&'; true when it did.
    bool begin();
    // After a list that started when `start` writes had been made.
    void end(size_t start, bool after_background, bool joined);

    printer& p_;
    bool indent_;
  };
  /// Whether a command substitution is being written, where a list's end may
  /// depend on what the list after it holds.
  bool in_substitution() const;

  /// The text written, everything that waits included; the printer is empty after.
  std::string take_text();
  /// Room for `bytes` of text.
  void reserve(size_t bytes) { out_.reserve(bytes); }
  /// Writes the token `text`, after the blanks, newline and bodies that wait.
  void put(std::string_view text) {
    if (text.empty()) return;
    if (waiting()) put_waiting(text[0]);
    out_ += text;
    tokens_++;
    written_++;
  }
  void put(char c) {
    if (waiting()) put_waiting(c);
    out_ += c;
    tokens_++;
    written_++;
  }
  /// Writes text from elsewhere, which may be only blanks and newlines.
  void put_text(std::string_view text);
  const print_settings& settings() const { return settings_; }
  line_map* map() const { return map_; }
  /// Ends a line of commands: the newline waits, with the here-document bodies
  /// due there, until the next text is written.
  void end_line();
  void indent();
  /// The newline waiting goes; its bodies wait for the next line end again.
  void drop_final_newline();

  /// Where a body begins whose text must not be empty: the shell refuses an
  /// empty body or list.
  struct body_start {
    size_t tokens;  // tokens written before it
    size_t held;    // blanks waiting before it
    size_t line;    // line() there
  };
  body_start start_body();
  /// Where no token has been written since `start`, the blanks since go and
  /// `filler` stands there, `indented` or not.
  void fill_empty(const body_start& start, const char* filler, bool indented = true);

  /// The here-document bodies whose operators have been written and whose
  /// line has not ended yet; nested printers share them.
  class pending_bodies;

 private:
  using list_context = command_site::list_context;

  friend class command_mark;
  friend class expansion_mark;
  // A mark of the line map in line `line` of the buffer.
  struct placed_mark {
    size_t line;
    map_mark mark;
  };
  // The line of the buffer where the next text goes, counting the newlines that wait.
  size_t line();
  void add_mark(const map_mark& m);
  // `m` begins a command in the substitutions being written.
  void substitution_command(const map_mark& m);
  // Bash's copy of each substitution being written breaks its line here.
  void substitution_line_break();
  // The marks of the texts that printers nested in this one wrote go where
  // those texts begin, in line `at`.
  void place_nested(size_t at);

  // Whether anything waits to be written before the next token.
  bool waiting() const { return newline_ || !held_.empty() || blank_ != 0 || guard_ != 0; }
  // Writes what waits before a token that starts with `first`.
  void put_waiting(char first);
  void blank(std::string_view text);
  // The spaces for the next token wait with the blanks.
  void hold_spaces() {
    if (blank_ == 0) return;
    held_.append(static_cast<size_t>(blank_), ' ');
    blank_ = 0;
  }
  // The newline waiting is written, and can no longer be dropped.
  void settle() {
    if (newline_) settle_newline();
  }
  void settle_newline();
  // Appends `text`, which holds `lines` newlines, to `out_`.
  void append_counted(std::string_view text, size_t lines);
  // The blanks waiting go into `out_`.
  void flush_held();
  void commit();
  void end_body(const tree_vector<condlist>& lists);
  void put_block(const block& blk, bool print_shebang, list_context* list = nullptr);
  void put_body(const tree_vector<condlist>& lists);
  void put_subshell(const block& blk);
  void put_group(const block& blk);
  void put_compound(const block& blk);
  void put_case(const block& blk);
  void put_cmd(const block& blk, list_context* list = nullptr);
  void put_words(const arglist& words);
  void put_word(const arg& word);
  void put_piece(const arg& word, size_t k);
  // A piece that is a command or process substitution.
  void put_substitution(const arg& word, size_t k);
  /// A word's literal text, after which a line break counts as one in a substitution.
  void put_literal(std::string_view text);
  void put_function_name(const block& fn);
  void put_trailing(const block& blk, list_context* list);
  void put_pipeline(const pipeline& pl, list_context* list = nullptr, size_t from = 0);
  void put_pipelines(const condlist& cl, list_context& context, size_t from);
  /// What a list's end looks back to: the expansions and bodies before it.
  struct list_start {
    size_t expansions;
    size_t bodies;
  };
  void end_list(const condlist& cl, bool joined, bool semicolon, list_start from);
  void put_list(const condlist& cl, bool indented = true, bool joined = false,
                bool semicolon = false);
  void put_lists(const tree_vector<condlist>& lists, bool indent_first = true);

  print_settings settings_;
  command_linker* linker_;
  line_map* map_;
  std::shared_ptr<pending_bodies> pending_;
  std::string out_;        // the text that no later choice changes
  std::string held_;       // blanks and newlines written after the last token
  size_t held_lines_ = 0;  // the newlines in `held_`
  bool newline_ = false;   // a newline waits after `held_`, with `bodies_`
  std::vector<std::string> bodies_;
  int blank_ = 0;       // spaces written before whatever is written next, dropped if nothing is
  char guard_ = 0;      // a text that starts with it gets a space before it
  size_t tokens_ = 0;   // tokens written, and newlines with bodies waiting
  size_t written_ = 0;  // writes, dropped ones included
  int depth_ = 0;
  int level_ = 0;
  // The line map's marks: the top printer hands them to the map once the text
  // before them is written, a nested one to the printer it is nested in with its text.
  printer* parent_ = nullptr;
  std::vector<placed_mark> marks_;
  std::vector<placed_mark> nested_marks_;
  std::vector<substitution_lines> substitutions_;
  int in_substitution_ = 0;         // command substitutions open, those of outer printers included
  size_t substitution_bodies_ = 0;  // here-documents before the outermost of them
  size_t expansions_ = 0;           // texts of linker commands written
  size_t lines_ = 0;                // newlines in `out_` before `counted_`
  size_t counted_ = 0;
  size_t bodies_lines_ = 0;
};

/// The text of `tree` written alone with `settings`, its linker commands as they are.
std::string print_tree(const block& tree, print_settings settings);
