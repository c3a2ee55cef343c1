#pragma once
// Command-line options: a set of named flags that a word list is checked against.
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace vesk {

/// One option: a short letter, a long name or both, and whether it occurred.
struct option {
  char short_name = 0;    ///< 0 when the option has no short form
  std::string long_name;  ///< empty when the option has no long form
  bool takes_value = false;
  std::string help_text;
  std::string value_name;           ///< shown in the help listing for an option with a value
  bool activated = false;           ///< true when the option occurred in the words last processed
  std::string value;                ///< the value given last, for an option that takes one
  std::vector<std::string> values;  ///< every value given, in order
  /// The long name is written after one dash, as cpp's -MT; its value may
  /// follow it joined ("-MTx") or as the next word. Such a name is matched
  /// before a cluster of short options.
  bool single_dash = false;

  option(char short_name, bool takes_value, std::string help_text, std::string value_name);
  option(char short_name, std::string long_name, bool takes_value, std::string help_text,
         std::string value_name);
  option(std::string long_name, bool takes_value, std::string help_text, std::string value_name);
};

/// An option whose long name is written after one dash.
option single_dash_option(std::string name, bool takes_value, std::string help_text,
                          std::string value_name);

/// Raised for a word that names no option of the set, or an option missing its value.
struct option_error : std::runtime_error {
  std::string word;  ///< the offending word, as given
  option_error(const std::string& message, std::string word);
};

/// How `option_set::process` reads the words; without `stop_at_operand`,
/// options may stand anywhere, and "--" always ends them.
struct process_rules {
  bool ignore_unknown = false;    ///< a word that names no option is kept as an operand
  bool stop_at_operand = false;   ///< the first operand ends the options
  bool keep_double_dash = false;  ///< a "--" that ends the options is kept as an operand
};

/// An ordered set of options.
class option_set {
 public:
  std::vector<option> options;

  template <class... Opts>
  void add(Opts&&... opts) {
    (options.emplace_back(std::forward<Opts>(opts)), ...);
  }

  /// Marks the options found in `words` and returns the other words, in order;
  /// raises option_error for a word that names no option, unless `rules` keep it.
  std::vector<std::string> process(std::vector<std::string> words, process_rules rules = {});

  /// The option with this short letter or long name; nullptr when there is none.
  option* find(char short_name);
  option* find(const std::string& long_name);

  /// One line per option: `indent` spaces, the option's names padded to `width`
  /// columns (at least one space), then its help text.
  std::string help_listing(int indent, int width) const;

 private:
  /// The option written after one dash that `word`, which starts with one, names.
  option* find_single_dash(const std::string& word);
};

/// The words of the command line after the program name.
std::vector<std::string> argVector(int argc, char** argv);

}  // namespace vesk
