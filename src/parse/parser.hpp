#pragma once
// The parser of one text: the text, its grammar and name, and what the read
// keeps on the way (here-documents, the items of open lists, memos). The
// grammar's readers are its methods; each takes the index where it starts and
// returns what it read with the index where its caller goes on.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "heredoc.hpp"
#include "parse.hpp"
#include "scan.hpp"
#include "struc.hpp"
#include "util.hpp"
#include "words.hpp"

/// The items of the lists being read, innermost last. A list gathers its items
/// here and takes them in one allocation of the exact size when it ends; the
/// outermost list, when long, takes the stack's own memory instead, which a
/// copy would double while it is made.
template <class T>
class item_stack {
  using header = tree_memory_detail::header;

 public:
  item_stack() = default;
  item_stack(const item_stack&) = delete;
  item_stack& operator=(const item_stack&) = delete;
  ~item_stack() {
    std::destroy(items_, items_ + size_);
    if (h_ != nullptr) tree_memory_detail::deallocate(h_);
  }

  size_t open() const { return size_; }
  void push(T&& item) {
    if (size_ == capacity_) [[unlikely]]
      grow();
    ::new (static_cast<void*>(items_ + size_)) T(std::move(item));
    size_++;
  }
  /// The items pushed since `open()` returned `base`, taken off the stack.
  tree_vector<T> close(size_t base) {
    if (base == 0 && size_ * sizeof(T) > tree_memory_detail::large_size) {
      h_->size = static_cast<uint32_t>(size_);
      tree_vector<T> whole = tree_vector<T>::adopt(std::exchange(h_, nullptr));
      items_ = nullptr;
      size_ = capacity_ = 0;
      return whole;
    }
    tree_vector<T> out(std::make_move_iterator(items_ + base),
                       std::make_move_iterator(items_ + size_));
    std::destroy(items_ + base, items_ + size_);
    size_ = base;
    return out;
  }

 private:
  // Doubles the room, on the heap, where the tree may take it.
  [[gnu::noinline]] void grow() {
    const size_t room = std::max<size_t>(64, 2 * capacity_);
    header* fresh = tree_memory_detail::heap_allocate(
        sizeof(header) + tree_memory_detail::bytes_of(room, sizeof(T)),
        static_cast<uint32_t>(room));
    T* moved = reinterpret_cast<T*>(fresh + 1);
    std::uninitialized_move(items_, items_ + size_, moved);
    std::destroy(items_, items_ + size_);
    if (h_ != nullptr) tree_memory_detail::deallocate(h_);
    h_ = fresh;
    items_ = moved;
    capacity_ = room;
  }

  header* h_ = nullptr;  ///< the items' allocation, whose `size` is kept in `size_`
  T* items_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

struct word_reader;

class parser {
 public:
  /// `in` is NUL-terminated at `size` and outlives the parser.
  parser(const char* in, uint32_t size, const parse_setting& how);
  parser(const parser&) = delete;
  parser& operator=(const parser&) = delete;

  const char* const in;
  const uint32_t size;
  /// Whether it reads the whole bash language.
  bool bash() const { return bash_; }

  /// One level of nesting of the parser, open while it lives.
  using level = count_scope;

  // The whole text (reader.cpp).

  /// Reads the #! line and what stands before the first list; raises at a NUL byte.
  void start();
  /// The text's #! line, or empty.
  const std::string& shebang() const { return shebang_; }
  /// The next top-level list with its here-document bodies, or the next lists
  /// of a line whose first ones ended before their bodies were read; empty at
  /// the end.
  std::vector<condlist> next_lists();
  /// As `next_lists`, but a list of the top level, or of a body so given,
  /// that starts with the definition of a function named by a plain word,
  /// whose body is a group, comes in pieces (`list_reader::next_pieces`).
  std::vector<text_piece> next_pieces();

  // Errors and scanning (scan.cpp, heredoc.cpp).

  /// Raises a parse error at `at`, under the text's name.
  [[noreturn]] void fail(const std::string& message, uint32_t at) const;
  /// Raises a parse error at `at` for a construct that only `--bash` reads: the
  /// error notes that option, unless it is given.
  [[noreturn]] void fail_bash(const std::string& message, uint32_t at) const;
  /// Raises at the operator character at `at` when a line continuation follows
  /// it and then one of `next`: the shell joins the lines first and reads one
  /// operator there, which the parser would read as two.
  void refuse_split_operator(uint32_t at, const char* next) const;
  /// Opens a level of nesting for the construct whose opening token is at `at`;
  /// raises when that would nest too deep.
  [[nodiscard]] level open_level(uint32_t at);
  /// How an error message names the character at `at`: the end of the text has none.
  std::string char_name(uint32_t at) const;
  /// First index at or after `start` that is neither a blank nor a newline nor,
  /// with `comments`, inside a comment. Passing a newline ends a line, so the
  /// bodies of the here-documents pending there are read on the way.
  uint32_t skip_lines(uint32_t start, bool comments);
  /// First index at or after `start` that is neither a blank nor inside a
  /// comment; the bodies of pending here-documents are read at the first
  /// newline passed.
  uint32_t skip_unread(uint32_t start) {
    // Mostly a word begins right here, which is told without a call.
    char c = start < size ? in[start] : ' ';
    if (c != ' ' && c != '\t' && c != '\n' && c != '#' && c != '\\') return start;
    return skip_lines(start, true);
  }
  uint32_t skip_set(uint32_t start, const char_set& set) const {
    return ::skip_set(in, size, start, set);
  }
  uint32_t skip_to(uint32_t start, const char_set& set) const {
    return ::skip_to(in, size, start, set);
  }
  uint32_t skip_blanks(uint32_t start) const { return ::skip_blanks(in, size, start); }
  uint32_t skip_continuations(uint32_t at) const { return ::skip_continuations(in, size, at); }
  uint32_t line_end(uint32_t start) const { return ::line_end(in, size, start); }
  bool starts_with(uint32_t at, const char* word) const {
    return ::starts_with(in, size, at, word);
  }
  bool word_eq(const char* word, uint32_t start, const char* end_set = nullptr) const {
    return ::word_eq(word, in, size, start, end_set);
  }

  // Words (word.cpp).

  /// One word: quotes, `${...}`, backquotes, `$((...))` and here-document
  /// operators are stretches of it; `$(...)` substitutions become pieces of
  /// their own.
  std::pair<arg, uint32_t> parse_arg(uint32_t start);
  /// The first word of a simple command, which may be an assignment.
  std::pair<arg, uint32_t> parse_command_word(uint32_t start);
  /// Words separated by blanks, up to the first list separator, which are not
  /// a command's.
  std::pair<arglist, uint32_t> parse_arglist(uint32_t start);
  /// The word list that starts with `first`, which ended at `i`: a command's
  /// words, or (`command` false) others, such as those after a compound command.
  std::pair<arglist, uint32_t> continue_arglist(arg&& first, uint32_t i, bool command = true);
  /// The word "((...))" at `start` when it is arithmetic; nothing when the "(("
  /// opens a subshell inside a subshell.
  std::optional<std::pair<arg, uint32_t>> parse_arith_word(uint32_t start);
  /// The word "[[ ... ]]" at `start`, kept as written up to its "]]"; nothing
  /// when no "[[" followed by a blank stands there.
  std::optional<std::pair<arg, uint32_t>> parse_test_word(uint32_t start);
  /// The index past the expansion that starts at `at` as double quotes read
  /// it: "$(...)", "$((...))", "${...}" or a backquoted substitution. Raises
  /// when the text ends inside it.
  uint32_t expansion_end(uint32_t at);

  // Commands, pipelines and lists (command.cpp).

  /// The pipeline at `start`; or, given `first`, the pipeline whose first
  /// command that is, read but for the words after it, up to `start`.
  std::pair<pipeline, uint32_t> parse_pipeline(uint32_t start, block* first = nullptr);
  /// Pipelines joined by && and ||, up to and including the list's terminator.
  std::pair<condlist, uint32_t> parse_condlist(uint32_t start);
  /// Reads the command at `i` of any kind into `out`, without the words after
  /// a compound command; returns the index after it.
  uint32_t read_command(block& out, uint32_t i);
  /// Reads the lists of a body from `start` until `ends(p)` holds where a list
  /// may start, or the text ends; `lists` gets them, and the index of that
  /// place is returned. A list that ends on `stray` (unless '\0') is an error
  /// there.
  template <class Ends>
  uint32_t read_body(uint32_t start, Ends ends, char stray, tree_vector<condlist>& lists);

  // Subshells, groups, functions and case statements (compound.cpp).

  /// The body after '(' (of a subshell or of "$("), up to just past the matching ')'.
  std::pair<block, uint32_t> parse_subshell(uint32_t start);
  /// The body after '{', up to just past the matching '}'.
  std::pair<block, uint32_t> parse_brace(uint32_t start);
  /// The body after "name()", which must be a brace group.
  std::pair<block, uint32_t> parse_function(uint32_t start);
  /// A case statement from its subject word to just past "esac".
  std::pair<block, uint32_t> parse_case(uint32_t start);

  // The compounds of reserved words that --bash reads (bash.cpp).

  /// The compound command opened by a reserved word at `at` (`if`, `while`,
  /// `until`, `for`, `select`, `function`), without the words after it;
  /// nothing when no such word stands there. Raises for a word that only
  /// closes or continues one (`then`, `fi`, `done`, ...).
  std::optional<std::pair<block, uint32_t>> parse_reserved(uint32_t at);
  /// Whether, in bash, a reserved word that ends a part of a compound command
  /// (`then`, `do`, `fi`, `}`, ...) stands at `at`: it may follow a compound
  /// command without a separator, as in "if (a) then"; in the smaller grammar
  /// the word "}", as in "{ (a) }".
  bool closer_at(uint32_t at);
  /// The index after the "()" of a function definition at `at`, which bash
  /// also reads with blanks inside; 0 when none stands there.
  uint32_t parens_end(uint32_t at);
  /// Whether the reserved word `word` stands at `at` as a whole word, which
  /// line continuations may split or follow.
  bool reserved_at(const char* word, uint32_t at);
  /// The index after the reserved word `word` at `at`, past the line
  /// continuations inside it.
  uint32_t reserved_after(const char* word, uint32_t at);
  /// Whether a compound command starts at `at`: a group, a subshell, "((",
  /// "[[" or a reserved word that opens one.
  bool compound_at(uint32_t at);
  /// The prefix words "!", "time", "time -p" and "coproc [NAME]" at `at`, added
  /// to `prefix`; returns the index after them.
  uint32_t read_prefix(uint32_t at, tree_vector<std::string>& prefix);

 private:
  using clause = std::pair<std::string, tree_vector<condlist>>;

  // word.cpp
  uint32_t read_substitution(uint32_t at, word_reader& w, int32_t type);
  uint32_t quote_end(uint32_t open, uint32_t k, const char* what = "Unterminated quote");
  uint32_t read_squote(uint32_t i);
  uint32_t read_backquote(uint32_t i);
  uint32_t read_dquote(uint32_t i, word_reader& w);
  uint32_t read_param(uint32_t i, word_reader& w, bool in_dquote);
  uint32_t read_arith(uint32_t open, word_reader& w);
  uint32_t read_ansi_c(uint32_t i);
  bool test_newline(uint32_t start, uint32_t k) const;
  bool ends_test_scan(uint32_t start, uint32_t k, int& parens) const;
  uint32_t read_balanced(uint32_t open, char close, word_reader& w, bool in_dquote);
  uint32_t read_brackets(uint32_t open, word_reader& w, bool in_dquote);
  uint32_t read_dollar(uint32_t i, word_reader& w, bool in_dquote);
  uint32_t read_quoted(uint32_t k, word_reader& w, bool in_dquote);
  uint32_t read_glob_group(uint32_t open, word_reader& w);
  uint32_t read_array(uint32_t open, word_reader& w);
  uint32_t read_bash_paren(uint32_t start, uint32_t i, word_reader& w);
  uint32_t read_stretch(uint32_t i, word_reader& w);
  std::pair<arg, uint32_t> read_word(uint32_t start, bool assigning);
  std::pair<arg, uint32_t> read_word_from(uint32_t start, uint32_t i, bool assigning);
  bool note_reserved_word(std::string_view raw, bool reserved, uint32_t at);
  bool note_word(std::string_view raw, bool reserved, uint32_t at);

  // command.cpp
  std::optional<std::pair<block, uint32_t>> parse_unit_cmd(uint32_t start);
  bool opens_brace(uint32_t i);
  bool opens_case(uint32_t i);
  uint32_t operand_start(uint32_t op, uint32_t length);
  // Given `first`, the list whose first pipeline that is, read up to `start`.
  std::pair<condlist, uint32_t> read_condlist(uint32_t start, pipeline* first = nullptr);
  uint32_t simple_command(block& cmd, uint32_t start, arg&& first, uint32_t end);
  uint32_t read_cmd(block& out, uint32_t start);
  void check_trailing(uint32_t at, const arglist& words);
  // With `command_read`, `blk` is read up to `start` but for the words after it.
  uint32_t read_block(block& blk, uint32_t start, bool command_read = false);
  uint32_t read_piped(block& blk, uint32_t start);

  // reader.cpp
  struct function_head {
    uint32_t name, name_end;
    uint32_t brace;  ///< where its '{' stands; 0 for no head
    bool keyword;    ///< "function" stands before the name
  };
  function_head function_brace();
  void open_function(const function_head& head, std::vector<text_piece>& pieces);
  uint32_t close_function(std::vector<text_piece>& pieces);

  // compound.cpp
  bool closes_at(uint32_t p, char close);
  void check_unread_braces() const;
  uint32_t parse_body(uint32_t start, char close, char stray, tree_vector<condlist>& lists);
  uint32_t case_end_at(uint32_t k);
  uint32_t read_case_lists(uint32_t start, std::string& end);
  uint32_t parse_case_body(uint32_t start, tree_vector<condlist>& body, std::string& end);
  [[noreturn]] void fail_empty_pattern(uint32_t at);

  // bash.cpp
  const reserved_word* reserved_word_at(uint32_t at);
  bool any_reserved_at(std::initializer_list<const char*> words, uint32_t at);
  uint32_t read_part(uint32_t start, std::initializer_list<const char*> closers, clause& part,
                     uint32_t open, const char* expected);
  clause& add_clause(block& blk, const char* word, uint32_t at);
  uint32_t part_after(block& blk, const char* word, uint32_t at, uint32_t after,
                      std::initializer_list<const char*> closers, uint32_t open,
                      const char* expected);
  uint32_t add_part(block& blk, const char* word, uint32_t at,
                    std::initializer_list<const char*> closers, uint32_t open,
                    const char* expected);
  std::pair<block, uint32_t> parse_if(uint32_t at);
  uint32_t parse_do(block& blk, uint32_t p, uint32_t at);
  std::pair<block, uint32_t> parse_while(const char* word, uint32_t at);
  uint32_t loop_words(arglist& header, uint32_t p, const char* word);
  std::pair<block, uint32_t> parse_for(const char* word, uint32_t at);
  std::pair<block, uint32_t> parse_function_word(uint32_t at);

  const bool bash_;             ///< the whole bash language, else the smaller grammar
  const std::string origin_;    ///< the name errors give the text
  int depth_;                   ///< the levels of nesting open, those around the text included
  item_stack<arg> words_;       ///< words of the word lists being read
  item_stack<condlist> lists_;  ///< lists of the bodies being read
  heredoc_table docs_;          ///< here-documents of the text
  /// Where "((" was tried as arithmetic and turned out a subshell in a
  /// subshell: trying again when an enclosing "$((" falls back to a
  /// substitution would read the text inside once more for every such level.
  std::set<uint32_t> not_arith_;
  /// The nesting level of a "case" that the smaller grammar read as a word
  /// after reserved words, as in "then case x in", where the shell opens a
  /// case statement: until an "esac" word, the ')' that ends a list there is
  /// a pattern's, not the end of a subshell. -1 for none.
  int unread_case_ = -1;
  /// A function body that `next_pieces` gives a list at a time.
  struct open_body {
    std::optional<level> word_level;  ///< the level that "function" opens
    std::optional<level> nesting;     ///< the body's level
    uint32_t brace = 0;               ///< where its '{' stands
    uint32_t pos = 0;                 ///< where the definition starts
    bool keyword = false;             ///< "function" stands before the name
    std::string name;
    bool any = false;  ///< a list of it has been read
  };
  /// The bodies open around `at_`, innermost last.
  std::vector<std::unique_ptr<open_body>> open_;
  uint32_t next_paren_ = 0;  ///< the first '(' at or after `at_` when `next_pieces` last looked
  /// Where the "{" stand that the smaller grammar read as words after reserved
  /// words, as in "if { a; }", where the shell opens a group: until the word
  /// "}" that closes it, a '}' closes no body around it. Innermost last.
  std::vector<uint32_t> unread_braces_;
  /// How many of `unread_braces_` stand outside the body being read.
  size_t unread_base_ = 0;
  uint32_t at_ = 0;  ///< where the next top-level list starts
  bool done_ = false;
  std::string shebang_;
};

template <class Ends>
uint32_t parser::read_body(uint32_t start, Ends ends, char stray, tree_vector<condlist>& lists) {
  const size_t base = lists_.open();
  uint32_t p = skip_unread(start);
  while (p < size && !ends(p)) {
    auto [cl, end] = parse_condlist(p);
    lists_.push(std::move(cl));
    p = skip_unread(end);
    if (stray != '\0' && p < size && in[p] == stray)
      fail_bash(strf("Unexpected token: '%c'", stray), p);
  }
  lists = lists_.close(base);
  return p;
}
