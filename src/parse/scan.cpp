// Scanning primitives, parse errors and the nesting bound.
#include "scan.hpp"

#include "parser.hpp"
#include "vesk/error.hpp"

// Both throwing methods put the whole text and an offset into the error and never return, so
// callers may end on them without a value. The searches take the text, its size and a start, and
// give `size` when nothing is found.
const char* const bash_note = "the option --bash reads this bash syntax";

uint32_t line_end(const char* in, uint32_t size, uint32_t start) {
  // Past the end, `size - start` would wrap around to a huge length.
  if (start >= size) return size;
  const void* nl = std::memchr(in + start, '\n', size - start);
  return nl == nullptr ? size : static_cast<uint32_t>(static_cast<const char*>(nl) - in);
}

void parser::fail(const std::string& message, uint32_t at) const {
  throw vesk::format_error(message, origin_, std::string(in, size), static_cast<int32_t>(at));
}

void parser::fail_bash(const std::string& message, uint32_t at) const {
  vesk::format_error error(message, origin_, std::string(in, size), static_cast<int32_t>(at));
  // `settle_note` clears this again when the bash grammar refuses the text too.
  if (!bash_) error.note = bash_note;
  throw error;
}

void parser::refuse_split_operator(uint32_t at, const char* next) const {
  if (at + 2 >= size || in[at + 1] != '\\' || in[at + 2] != '\n') return;
  // For "<\\\n<" at 0, `k` is 3 and the text is refused; in "<\\\n <" the blank at 3 makes the
  // loop return.
  uint32_t k = skip_blanks(at + 1);
  // Only continuations stand between the two characters, no blank.
  for (uint32_t j = at + 1; j < k; j += 2)
    if (in[j] != '\\') return;
  if (k < size && std::strchr(next, in[k]) != nullptr)
    fail(strf("Line continuation inside the operator '%c%c'", in[at], in[k]), at);
}

parser::level parser::open_level(uint32_t at) {
  if (depth_ >= max_nesting) fail(strf("Nesting too deep: more than %d levels", max_nesting), at);
  return level(depth_);
}

std::string parser::char_name(uint32_t at) const {
  return at < size ? std::string(1, in[at]) : std::string("end of file");
}

uint32_t skip_chars(const char* in, uint32_t size, uint32_t start, const char* set) {
  return skip_set(in, size, start, char_set(set));
}

uint32_t skip_until(const char* in, uint32_t size, uint32_t start, const char* set) {
  return skip_to(in, size, start, char_set(set));
}

bool word_eq(const char* word, const char* in, uint32_t size, uint32_t start, const char* end_set) {
  if (!starts_with(in, size, start, word)) return false;
  if (end_set == nullptr) return true;
  uint32_t end = start + static_cast<uint32_t>(std::strlen(word));
  // `strchr` also matches the NUL that ends `end_set`, so a NUL in the text is ruled out first.
  return end == size || (in[end] != '\0' && std::strchr(end_set, in[end]) != nullptr);
}
