#pragma once
// What the parser keeps while it reads one text.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <set>
#include <utility>
#include <vector>

#include "heredoc.hpp"
#include "struc.hpp"

/// The items of the lists being read, innermost last. A list gathers its items
/// here and takes them in one allocation of the exact size when it ends.
template <class T>
class item_stack {
 public:
  size_t open() const { return items_.size(); }
  void push(T&& item) { items_.push_back(std::move(item)); }
  /// The items pushed since `open()` returned `base`, taken off the stack.
  std::vector<T> close(size_t base) {
    auto first = items_.begin() + static_cast<std::ptrdiff_t>(base);
    std::vector<T> out(std::make_move_iterator(first), std::make_move_iterator(items_.end()));
    items_.erase(first, items_.end());
    return out;
  }

 private:
  std::vector<T> items_;
};

/// The state of one parse: `parse` makes one per text and holds it for the
/// whole read; the parse functions reach it through `parser_state::current()`.
class parser_state {
 public:
  item_stack<arg> words;       ///< words of the word lists being read
  item_stack<condlist> lists;  ///< lists of the bodies being read
  heredoc_table docs;          ///< here-documents of the text
  /// Where "((" was tried as arithmetic and turned out a subshell in a
  /// subshell: trying again when an enclosing "$((" falls back to a
  /// substitution would read the text inside once more for every such level.
  std::set<uint32_t> not_arith;
  /// The nesting level of a "case" that the smaller grammar read as a word
  /// after reserved words, as in "then case x in", where the shell opens a
  /// case statement: until an "esac" word, the ')' that ends a list there is
  /// a pattern's, not the end of a subshell. -1 for none.
  int unread_case = -1;

  /// The state of the parse under way; a standing one when a parse function is
  /// called on its own.
  static parser_state& current() { return *current_; }

 private:
  friend class parse_scope;
  static parser_state standing_;
  static parser_state* current_;
};

/// Makes a fresh parser state current for as long as it lives.
class parse_scope {
 public:
  parse_scope() : outer_(std::exchange(parser_state::current_, &state_)) {}
  ~parse_scope() { parser_state::current_ = outer_; }
  parse_scope(const parse_scope&) = delete;
  parse_scope& operator=(const parse_scope&) = delete;

 private:
  parser_state state_;
  parser_state* outer_;
};
