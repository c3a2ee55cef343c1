#pragma once
// Here-documents: their operators, the reading of their bodies at the next
// newline, and the hand-out of each body to the list that holds its operator.
#include <cstdint>
#include <string>
#include <vector>

#include "struc.hpp"

class parser;
struct text_piece;

/// The here-documents of one text.
class heredoc_table {
 public:
  /// The table of the text that `text` reads, for its errors.
  explicit heredoc_table(const parser& text) : text_(text) {}

  /// The operators of one substitution level: a command substitution has its
  /// own, since a newline inside it does not end the line that holds it.
  struct level {
    struct doc {
      std::string delimiter;  ///< with its quotes removed
      bool strip_tabs;        ///< "<<-"
      uint32_t op;            ///< index of the operator, for errors
      uint32_t seq;           ///< the how-manieth operator of the text
    };
    std::vector<doc> pending;       ///< bodies not read yet, in operator order
    std::vector<uint32_t> unowned;  ///< `seq` of the operators not yet claimed by a list
    uint32_t first_unowned = 0;     ///< index of the first of those
  };

  /// Sets the operators read since the last list ended aside while a compound
  /// command that follows them in their list is read, and gives them back to
  /// that list. Raises instead where only bash reads this.
  class held {
   public:
    explicit held(heredoc_table& table);
    ~held();
    held(const held&) = delete;
    held& operator=(const held&) = delete;

   private:
    heredoc_table& table_;
    std::vector<uint32_t> unowned_;
    uint32_t first_unowned_;
  };

  /// Reads the operator "<<" or "<<-" at `at` and its delimiter word, which may
  /// stand after blanks; returns the index after the delimiter.
  uint32_t read_operator(uint32_t at);
  /// Reads the bodies of the pending here-documents from `start`, the beginning
  /// of the line after their operators; returns the index after the last
  /// delimiter line.
  uint32_t read_bodies(uint32_t start);
  /// How many operators of this level no list has claimed yet.
  size_t unclaimed() const { return level_.unowned.size(); }
  /// Whether operators wait for their bodies.
  bool waiting() const { return !level_.pending.empty(); }
  /// Hands the operators read since the last list ended to `cl`: their bodies
  /// now when they have been read, else at the end of the text (`deal`).
  void claim(condlist& cl);

  /// Starts the level of a command substitution; returns the enclosing one.
  level enter_substitution();
  /// Ends a substitution's level, which must have read all its bodies.
  void leave_substitution(level outer);

  /// How many claims wait for `deal`; `unclaim` takes back those made since.
  size_t claims() const { return claims_.size(); }
  void unclaim(size_t count) { claims_.resize(count); }

  /// Hands the bodies read after their lists ended to those lists, all of
  /// which are among `lists` (a text's lists, read in order).
  void deal(std::vector<condlist>& lists);
  void deal(std::vector<text_piece>& pieces);
  /// At the end of the text: raises for a body never read, then deals to
  /// `lists`, the last lists of the text.
  void finish(std::vector<condlist>& lists);
  void finish(std::vector<text_piece>& pieces);

 private:
  const parser& text_;
  level level_;
  /// The bodies of the text by `seq`.
  std::vector<std::string> bodies_;
  /// The `seq` of the operators of each list that ended before its bodies were
  /// read, in the order the lists ended.
  std::vector<uint32_t> claims_;
};
