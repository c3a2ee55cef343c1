#pragma once
// The code point ranges that take no column or two columns on a terminal.
#include <cstdint>
#include <span>

namespace vesk {

/// Code points `first` to `last`, both included.
struct range {
  char32_t first;
  char32_t last;
};

/// Combining marks, format characters, Hangul vowels and finals; sorted.
extern const std::span<const range> zero_width_ranges;
/// East Asian wide and fullwidth characters; sorted.
extern const std::span<const range> double_width_ranges;

}  // namespace vesk
