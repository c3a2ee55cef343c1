#pragma once
// What the command parser needs of the word reader beyond parse_arg.
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "struc.hpp"

/// A redirection operator that holds a character that otherwise ends a word:
/// "<&", ">&", ">|", "&>".
bool is_joined_operator(const char* in, uint32_t i);
/// The word "((...))" at `start` when it is arithmetic; nothing when the "(("
/// opens a subshell inside a subshell.
std::optional<std::pair<arg, uint32_t>> parse_arith_word(const char* in, uint32_t size,
                                                         uint32_t start);
/// The word "[[ ... ]]" at `start`, kept as written up to its "]]"; nothing
/// when no "[[" followed by a blank stands there.
std::optional<std::pair<arg, uint32_t>> parse_test_word(const char* in, uint32_t size,
                                                        uint32_t start);
/// Whether `word` is a shell name: a letter or '_', then letters, digits, '_'.
bool is_name(std::string_view word);
/// Whether `word` is "NAME=" or "NAME+=", the start of an assignment that a
/// parenthesis directly after it makes an array.
bool is_assignment(const std::string& word);
/// The first word of a simple command, which may be an assignment.
std::pair<arg, uint32_t> parse_command_word(const char* in, uint32_t size, uint32_t start);
/// The word list that starts with `first`, which ended at `i`.
std::pair<arglist, uint32_t> continue_arglist(const char* in, uint32_t size, arg&& first,
                                              uint32_t i);
