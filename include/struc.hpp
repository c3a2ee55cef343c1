#pragma once
// The syntax tree: value classes that own their subtree, whose words view
// into the text parsed.
#include <concepts>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "tree_memory.hpp"

class block;
class condlist;
class subarg;
struct compound_parts;

/// One shell word, as written and cut into literal and substitution pieces.
/// Its texts are views into the text parsed, which outlives the tree, or into
/// `own` for a word whose text stands nowhere in it.
class arg {
 public:
  std::string_view raw;  ///< the word's source text exactly as written
  /// Literal pieces at even positions, substitutions at odd ones; empty for a
  /// word without substitutions, whose one literal piece is `raw`.
  tree_vector<subarg> sa;
  /// The text of a word made of texts that stand apart in the source, such as
  /// the alternatives of a case pattern joined with '|'; `raw` and the
  /// literal pieces view into it. Null for most words.
  std::unique_ptr<std::string> own;

  arg() = default;
  /// A word of one literal piece, `text`, which must outlive it.
  explicit arg(std::string_view text) : raw(text) {}
  /// A copy views into its own copy of `own`.
  arg(const arg& other);
  arg(arg&&) noexcept = default;
  arg& operator=(const arg& other);
  arg& operator=(arg&&) noexcept = default;
  ~arg() = default;

  /// How many pieces the word has.
  size_t pieces() const { return sa.empty() ? 1 : sa.size(); }
  /// Whether piece `k` is literal text.
  bool literal_at(size_t k) const;
  /// The text of the literal piece `k`.
  std::string_view literal(size_t k) const;
};

/// A list of words.
class arglist {
 public:
  tree_vector<arg> args;

  /// The raw texts of the words from index `start` on.
  std::vector<std::string> strargs(uint32_t start) const;
};

/// One command or compound command, or a whole script.
class block {
 public:
  enum : int32_t { none = 0, subshell, brace, main, cmd, function, case_, compound, coproc };

  int32_t type = none;
  /// A function defined with the word "function" before its name.
  bool keyword = false;
  uint32_t pos = 0;  ///< byte index in its text where the command starts
  /// How many here-document operators stand among its own words; their bodies
  /// are those of the list that holds it, in operator order.
  uint32_t heredocs = 0;
  tree_vector<condlist> cls;  ///< body lists (main, subshell, brace, function)
  arglist args;               ///< a command's words, or the words after a compound command
  /// The parts of a main block, a function, a case statement, a compound of
  /// reserved words or a coprocess; none for the others.
  tree_ptr<compound_parts> more;

  /// Those parts; empty ones for a block that has none.
  const compound_parts& parts() const;
  /// Those parts, made when the block has none yet.
  compound_parts& add_parts();

  // Defined where all the tree's classes are complete, which clang needs for
  // the vector of case items.
  block();
  block(const block&);
  block(block&&) noexcept;
  block& operator=(const block&);
  block& operator=(block&&) noexcept;
  ~block();

  /// The one simple command of a subshell whose body is exactly that; else nullptr.
  block* single_cmd();
  const block* single_cmd() const;
};

/// Commands joined by '|'.
class pipeline {
 public:
  tree_vector<block> cmds;
  /// The words before the commands that qualify them: "!", "time", "time -p".
  tree_vector<std::string> prefix;
  /// One per junction: true for "|&", which pipes standard error as well.
  tree_vector<bool> with_stderr;
};

/// Pipelines joined by && and ||, optionally run in the background.
class condlist {
 public:
  tree_vector<bool> or_ops;  ///< one per junction: true for ||, false for &&
  tree_vector<pipeline> pls;
  bool parallel = false;
  /// The list was ended by ';' in its source.
  bool semicolon = false;
  /// The here-documents whose operators stand in this list, each its body with
  /// the delimiter line, written as they are after the first line end that
  /// follows the command of its operator.
  tree_vector<std::string> heredocs;

  /// Appends `pl`; `or_op` tells the junction before it, ignored for the first.
  void add(const pipeline& pl, bool or_op);
  void add(pipeline&& pl, bool or_op);
};

/// One piece of a word: literal text or a command substitution.
class subarg {
 public:
  enum : int32_t { string = 0, subshell, process };

  int32_t type = string;
  std::string_view val;  ///< a literal piece's source text; "<" or ">" for a process substitution
  tree_ptr<block> sbsh;  ///< a substitution's body; none for a literal piece
};

inline bool arg::literal_at(size_t k) const { return sa.empty() || sa[k].type == subarg::string; }

inline std::string_view arg::literal(size_t k) const { return sa.empty() ? raw : sa[k].val; }

/// What only some blocks hold.
struct compound_parts {
  std::string shebang;  ///< a main block's #! line, a function's name, "coproc [NAME]"
  arg carg;             ///< the word after `case`
  tree_vector<std::pair<arg, tree_vector<condlist>>> cases;  ///< case items: pattern, body
  /// For a case block, the terminator of each item (";;", ";&" or ";;&").
  std::vector<std::string> case_ends;
  /// For a compound of reserved words (`if`, `while`, `for`, ...): each word
  /// that opens a part with the lists of that part, the closing word last with
  /// none. A word that stood alone on its line holds that line's newline.
  tree_vector<std::pair<std::string, tree_vector<condlist>>> clauses;
  /// The byte index in its text of each word of `clauses`, where the parser read them.
  tree_vector<uint32_t> clause_at;
  /// For a function whose body is not a brace group, that body; for a
  /// coprocess after a '|', its compound command.
  tree_vector<block> body;
};

template <class T, class Node>
concept node_of = std::same_as<std::remove_const_t<T>, Node>;

/// Calls `visit` on the direct children of `blk` in source order: the words (a
/// case statement's subject and patterns, a command's words) as `arg`, the
/// lists of its bodies as `condlist` and a function's compound body as `block`. For a const tree as
/// for a mutable one.
template <node_of<block> Block, class Visit>
void for_each_child(Block& blk, Visit&& visit) {
  using parts_type =
      std::conditional_t<std::is_const_v<Block>, const compound_parts, compound_parts>;
  if (blk.more) {
    parts_type& parts = *blk.more;
    visit(parts.carg);
    for (auto& [pattern, body] : parts.cases) {
      visit(pattern);
      for (auto& cl : body) visit(cl);
    }
  }
  for (auto& cl : blk.cls) visit(cl);
  if (blk.more) {
    parts_type& parts = *blk.more;
    for (auto& [word, lists] : parts.clauses)
      for (auto& cl : lists) visit(cl);
    for (auto& inner : parts.body) visit(inner);
  }
  for (auto& word : blk.args.args) visit(word);
}

/// Calls `visit` on the commands of `cl`, as `block`, in source order.
template <node_of<condlist> List, class Visit>
void for_each_child(List& cl, Visit&& visit) {
  for (auto& pl : cl.pls)
    for (auto& cmd : pl.cmds) visit(cmd);
}

/// Calls `visit` on the bodies of the substitutions in `word`, as `block`.
template <node_of<arg> Word, class Visit>
void for_each_child(Word& word, Visit&& visit) {
  for (auto& piece : word.sa)
    if (piece.type != subarg::string) visit(*piece.sbsh);
}
