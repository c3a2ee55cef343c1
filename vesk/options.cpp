// Option sets: reading a word list against named flags, and the help listing.
#include "vesk/options.hpp"

namespace vesk {

// Leaves `long_name` empty, which the lookup by long name never matches.
option::option(char short_name, bool takes_value, std::string help_text, std::string value_name)
    : short_name(short_name),
      takes_value(takes_value),
      help_text(std::move(help_text)),
      value_name(std::move(value_name)) {}

option::option(char short_name, std::string long_name, bool takes_value, std::string help_text,
               std::string value_name)
    : short_name(short_name),
      long_name(std::move(long_name)),
      takes_value(takes_value),
      help_text(std::move(help_text)),
      value_name(std::move(value_name)) {}

option::option(std::string long_name, bool takes_value, std::string help_text,
               std::string value_name)
    : long_name(std::move(long_name)),
      takes_value(takes_value),
      help_text(std::move(help_text)),
      value_name(std::move(value_name)) {}

// Built as a long option and then flagged, so the name is matched after one dash by
// `find_single_dash`, and `process` refuses it after two.
option single_dash_option(std::string name, bool takes_value, std::string help_text,
                          std::string value_name) {
  option o(std::move(name), takes_value, std::move(help_text), std::move(value_name));
  o.single_dash = true;
  return o;
}

option_error::option_error(const std::string& message, std::string word)
    : std::runtime_error(message), word(std::move(word)) {}

namespace {

option_error unknown(const std::string& word) {
  return option_error("unknown option '" + word + "'", word);
}

// `word` is the whole word as given: for a cluster "-vo" whose `o` lacks its value, the message
// names "-vo".
option_error needs_value(const std::string& word) {
  return option_error("option '" + word + "' needs a value", word);
}

}  // namespace

// Sorts the words into options, which are marked in place, and operands, which are returned in
// order. Throws `option_error` at the first bad word; options from earlier words stay marked by
// then.
std::vector<std::string> option_set::process(std::vector<std::string> words, process_rules rules) {
  // Makes the set reusable for another list. `value` is not reset, so what it held before the call
  // stays until the option is given.
  for (option& o : options) {
    o.activated = false;
    o.values.clear();
  }

  std::vector<std::string> operands;
  bool options_ended = false;
  // An operand, including an unknown word kept under `ignore_unknown`, ends the
  // options when `stop_at_operand` is set.
  auto add_operand = [&](std::string word) {
    operands.push_back(std::move(word));
    if (rules.stop_at_operand) options_ended = true;
  };

  for (size_t i = 0; i < words.size(); ++i) {
    // A reference into `words`, which may be moved from below. The vector never changes size, so
    // it stays valid when the next word is taken as a value.
    std::string& word = words[i];
    if (options_ended) {
      operands.push_back(std::move(word));
      continue;
    }
    // Only the first "--" gets here; once the options have ended, a later one is an operand like
    // any other word.
    if (word == "--") {
      options_ended = true;
      if (rules.keep_double_dash) operands.push_back(std::move(word));
      continue;
    }
    if (word.size() < 2 || word[0] != '-') {  // also the lone "-"
      add_operand(std::move(word));
      continue;
    }

    if (word[1] == '-') {
      size_t eq = word.find('=');
      // Split at the first '=', so "--out=a=b" has the name "out" and the value "a=b". The two
      // dashes put `eq` at 2 or more, so the subtraction cannot wrap.
      std::string name = word.substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
      option* o = find(name);
      if (o && o->single_dash) o = nullptr;
      if (!o) {
        if (!rules.ignore_unknown) throw unknown(word);
        add_operand(std::move(word));
        continue;
      }
      if (o->takes_value) {
        if (eq != std::string::npos) {
          o->value = word.substr(eq + 1);
        } else if (i + 1 < words.size()) {
          // The next word is taken whatever it looks like, even "--" or one with a dash, and the
          // increment keeps the loop from reading it again.
          o->value = words[++i];
        } else {
          throw needs_value(word);
        }
      } else if (eq != std::string::npos) {
        throw option_error("option '" + word + "' takes no value", word);
      }
      // Reached only after the value checks, so a word that throws leaves its option unmarked.
      o->activated = true;
      if (o->takes_value) o->values.push_back(o->value);
      continue;
    }

    // Tried before the clusters, so "-ab" is the single-dash option "ab" when there is one, not
    // the letters `a` and `b`.
    if (option* o = find_single_dash(word)) {
      const size_t joined = 1 + o->long_name.size();
      if (o->takes_value) {
        if (joined < word.size()) {
          o->value = word.substr(joined);
        } else if (i + 1 < words.size()) {
          o->value = words[++i];
        } else {
          throw needs_value(word);
        }
        o->values.push_back(o->value);
      }
      o->activated = true;
      continue;
    }

    // A cluster of short options. It is checked whole before anything is
    // marked, so that an unknown letter leaves the word untouched.
    struct hit {
      option* opt;
      std::string value;
    };
    std::vector<hit> hits;
    bool known = true;
    // Set when the letter that takes a value is the last of the word. Taking the next word waits
    // until the cluster is known to be good.
    bool value_from_next = false;
    for (size_t j = 1; j < word.size(); ++j) {
      option* o = find(word[j]);
      if (!o) {
        known = false;
        break;
      }
      if (!o->takes_value) {
        hits.push_back({o, {}});
        continue;
      }
      if (j + 1 < word.size()) {
        // The rest of the word is the value, not more letters: with `o` taking one, "-vofile"
        // marks `v` and gives `o` "file". The break below ends the scan there.
        hits.push_back({o, word.substr(j + 1)});
      } else {
        hits.push_back({o, {}});
        value_from_next = true;
      }
      break;
    }
    if (!known) {
      if (!rules.ignore_unknown) throw unknown(word);
      add_operand(std::move(word));
      continue;
    }
    if (value_from_next) {
      if (i + 1 >= words.size()) throw needs_value(word);
      // The last hit is the one that wants the value, as the scan stops at such a letter.
      hits.back().value = words[++i];
    }
    for (hit& h : hits) {
      h.opt->activated = true;
      if (h.opt->takes_value) {
        h.opt->value = std::move(h.value);
        h.opt->values.push_back(h.opt->value);
      }
    }
  }
  return operands;
}

option* option_set::find(char short_name) {
  // 0 stands for an option without a letter, so it must not match one.
  if (short_name == 0) return nullptr;
  for (option& o : options)
    if (o.short_name == short_name) return &o;
  return nullptr;
}

// Expects a word with its dash, as `process` passes it. The first match in declaration order wins,
// so an option "a" that takes a value and stands before "ab" claims "-ab" with the value "b".
option* option_set::find_single_dash(const std::string& word) {
  for (option& o : options) {
    if (!o.single_dash || o.long_name.empty() ||
        word.compare(1, o.long_name.size(), o.long_name) != 0)
      continue;
    // A flag must match the whole word; an option with a value may have it joined on.
    if (word.size() == 1 + o.long_name.size() || o.takes_value) return &o;
  }
  return nullptr;
}

option* option_set::find(const std::string& long_name) {
  if (long_name.empty()) return nullptr;
  for (option& o : options)
    if (o.long_name == long_name) return &o;
  return nullptr;
}

std::string option_set::help_listing(int indent, int width) const {
  std::string listing;
  for (const option& o : options) {
    std::string names;
    if (o.short_name != 0) {
      names += '-';
      names += o.short_name;
      if (!o.long_name.empty()) names += ", ";
    }
    if (!o.long_name.empty()) names += (o.single_dash ? "-" : "--") + o.long_name;
    if (o.takes_value) names += " <" + o.value_name + ">";

    listing.append(indent > 0 ? static_cast<size_t>(indent) : 0, ' ');
    listing += names;
    size_t column = width > 0 ? static_cast<size_t>(width) : 0;
    listing.append(names.size() < column ? column - names.size() : 1, ' ');
    listing += o.help_text;
    listing += '\n';
  }
  return listing;
}

std::vector<std::string> argVector(int argc, char** argv) {
  std::vector<std::string> words;
  // Starts at 1 to skip the program name; a null entry becomes an empty word, since a string
  // cannot be built from a null pointer.
  for (int i = 1; i < argc; ++i) words.emplace_back(argv[i] ? argv[i] : "");
  return words;
}

}  // namespace vesk
