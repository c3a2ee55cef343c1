#pragma once
// The quoting options of %include: a file's text made one quoted word.
#include <string>

#include "parse.hpp"

/// `text` in single quotes, each single quote in it written '\'': one word
/// that holds `text` unchanged, whatever it holds.
std::string single_quoted(const std::string& text);

/// `text` in double quotes: its `$NAME`, `${...}`, `$(...)`, `$((...))` and
/// backquotes expand when the script runs, every other backslash and double
/// quote is escaped, so the text stays one word. Raises a parse error
/// (vesk::format_error) at the start of an expansion that the text ends in;
/// `nesting` is the levels open where the word stands, which bound its expansions.
std::string double_quoted(const std::string& text, grammar language, int nesting);
