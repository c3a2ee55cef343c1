#pragma once
// The commands that set a variable, for `--inline-source` to know which
// variables hold a folder of the project at link time: a root set once from
// the script's own place, and what may set it otherwise.
#include <optional>
#include <string>
#include <vector>

#include "struc.hpp"

/// The variables that a simple command may set.
struct variable_setting {
  std::vector<std::string> names;
  bool any = false;  ///< it may set any variable: a name or a text not known at link time
  std::string what;  ///< the command as a warning names it: "'read'", "an assignment"
};

/// What the simple command `words`, whose name is the word `k` (`words.size()`
/// when it has none), may set: by its assignments, as `read`, `local`,
/// `declare`, `export`, `readonly`, `unset`, `printf -v`, `getopts`,
/// `mapfile`, `eval`, `for` or `let`, by arithmetic in its words; a command whose name is not known
/// may set any.
variable_setting settings_of(const tree_vector<arg>& words, size_t k);

/// The name of the loop variable of a `for` or `select` compound; empty for
/// any other block.
std::string loop_variable(const block& blk);

/// A command that sets one variable to the value of one word.
struct root_setting {
  std::string name;
  std::string value;  ///< the raw text of the value
};

/// The setting of `words`, with its name the word `k`, where it is one
/// assignment and nothing else: `NAME=WORD`, after `readonly`, `export` or
/// `declare` with `-r`, `-x` or `-g`.
std::optional<root_setting> root_setting_of(const tree_vector<arg>& words, size_t k);

/// The variable whose value the list `cl` keeps as it is, or makes absolute in
/// the same folder: `readonly NAME`, `declare -r NAME`, `export NAME`,
/// `case $NAME in /*) ;; *) NAME=$PWD/$NAME;; esac`, `[[ $NAME = /* ]] ||
/// NAME=$PWD/$NAME`; empty for any other list.
std::string kept_variable(const condlist& cl);
