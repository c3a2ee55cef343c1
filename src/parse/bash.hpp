#pragma once
// The compound commands of the bash language that are made of reserved words.
#include <cstdint>
#include <optional>
#include <utility>

#include "struc.hpp"

/// The compound command opened by a reserved word at `at` (`if`, `while`,
/// `until`, `for`, `select`, `function`), without the words after it;
/// nothing when no such word stands there. Raises for a word that only closes
/// or continues one (`then`, `fi`, `done`, ...).
std::optional<std::pair<block, uint32_t>> parse_reserved(const char* in, uint32_t size,
                                                         uint32_t at);
/// Whether, in bash, a reserved word that ends a part of a compound command
/// (`then`, `do`, `fi`, `}`, ...) stands at `at`: it may follow a compound
/// command without a separator, as in "if (a) then".
bool closer_at(const char* in, uint32_t size, uint32_t at);
/// The index after the "()" of a function definition at `at`, which bash
/// also reads with blanks inside; 0 when none stands there.
uint32_t parens_end(const char* in, uint32_t size, uint32_t at);
/// Whether the reserved word `word` stands at `at` as a whole word, which
/// line continuations may split or follow.
bool reserved_at(const char* word, const char* in, uint32_t size, uint32_t at);
/// The index after the reserved word `word` at `at`, past the line
/// continuations inside it.
uint32_t reserved_after(const char* word, const char* in, uint32_t size, uint32_t at);
/// Whether a compound command starts at `at`: a group, a subshell, "((", "[["
/// or a reserved word that opens one.
bool compound_at(const char* in, uint32_t size, uint32_t at);
/// The prefix words "!", "time", "time -p" and "coproc [NAME]" at `at`, added
/// to `prefix`; returns the index after them.
uint32_t read_prefix(const char* in, uint32_t size, uint32_t at, std::vector<std::string>& prefix);
