#pragma once
// Tests of words and operators that the parser's files share.
#include <cstdint>
#include <string>
#include <string_view>

/// A redirection operator that holds a character that otherwise ends a word:
/// "<&", ">&", ">|", "&>".
bool is_joined_operator(const char* in, uint32_t i);
/// Whether `word` is a shell name: a letter or '_', then letters, digits, '_'.
bool is_name(std::string_view word);
/// Whether `word` is "NAME=" or "NAME+=", the start of an assignment that a
/// parenthesis directly after it makes an array.
bool is_assignment(std::string_view word);
