#pragma once
// The names that the shell lists for a pattern of `*` and `?`, found in this
// process by the steps that /bin/sh takes.
#include <string>
#include <vector>

/// The names that `for I in LEAD/WORD` lists, where the lead is taken as
/// written and `word` holds no character special to the shell but `*` and `?`:
/// the names matching it, sorted in byte order, or the whole word as written
/// when none does. As the shell does, each component with a `*` or `?` is
/// matched against the names its folder lists, where a name starting with `.`
/// needs a pattern starting with `.`; a component without one is taken as it is,
/// and a name whose rest has none is kept when it exists, symbolic link or not.
std::vector<std::string> pattern_matches(const std::string& lead, const std::string& word);
