// The starts of a text's lines, and the line of an index among them.
#include "vesk/lines.hpp"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace vesk {

line_index::line_index(std::string_view text) {
  if (text.size() > UINT32_MAX) throw std::length_error("line_index: text too long");
  starts_.push_back(0);
  const char* begin = text.data();
  const char* end = begin + text.size();
  for (const char* p = begin; p < end; ++p) {
    p = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
    if (p == nullptr) break;
    starts_.push_back(static_cast<uint32_t>(p - begin + 1));
  }
}

line_index::line line_index::line_of(size_t at) const {
  // The lines that start at or before `at`: the last of them holds it.
  auto after = std::upper_bound(starts_.begin(), starts_.end(), at);
  auto number = static_cast<size_t>(after - starts_.begin());
  return {number, starts_[number - 1]};
}

}  // namespace vesk
