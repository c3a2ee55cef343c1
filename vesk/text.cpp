// Texts as a terminal shows them: their width in columns, and controls made visible.
#include "vesk/text.hpp"

#include <algorithm>
#include <cstdint>
#include <span>

#include "width_table.hpp"

namespace vesk {

namespace {

bool in(std::span<const range> ranges, char32_t c) {
  auto it = std::upper_bound(ranges.begin(), ranges.end(), c,
                             [](char32_t x, const range& r) { return x < r.first; });
  return it != ranges.begin() && c <= std::prev(it)->last;
}

// The character that starts at `text[i]`, with its length in bytes; a byte that
// starts no valid UTF-8 character (a stray continuation, an overlong form, a
// surrogate, past U+10FFFF, cut short) is returned alone with length 0.
struct decoded {
  char32_t c;
  size_t length;
};

decoded decode(std::string_view text, size_t i) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  if (lead < 0x80) return {lead, 1};
  size_t length;
  char32_t c, least;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, c = lead & 0x1F, least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, c = lead & 0x0F, least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, c = lead & 0x07, least = 0x10000;
  } else {
    return {lead, 0};
  }
  if (text.size() - i < length) return {lead, 0};
  for (size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return {lead, 0};
    c = c << 6 | (byte(i + k) & 0x3F);
  }
  if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return {lead, 0};
  return {c, length};
}

bool is_control(char32_t c) { return (c < 0x20 && c != '\t') || (c >= 0x7F && c <= 0x9F); }

// The letter of the C escape for `c`, or 0 where C has none.
char escape_letter(char32_t c) {
  switch (c) {
    case '\a': return 'a';
    case '\b': return 'b';
    case '\n': return 'n';
    case '\v': return 'v';
    case '\f': return 'f';
    case '\r': return 'r';
    default: return 0;
  }
}

}  // namespace

size_t display_width(std::string_view text) {
  size_t width = 0;
  for (size_t i = 0; i < text.size();) {
    decoded d = decode(text, i);
    if (d.length == 0) {
      ++width;
      ++i;
      continue;
    }
    if (!in(zero_width_ranges, d.c)) width += in(double_width_ranges, d.c) ? 2 : 1;
    i += d.length;
  }
  return width;
}

std::string escape_controls(std::string_view text) {
  static const char hex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    decoded d = decode(text, i);
    size_t length = std::max<size_t>(d.length, 1);
    if (d.length == 0 || !is_control(d.c)) {
      out.append(text, i, length);
      i += length;
      continue;
    }
    if (char letter = escape_letter(d.c)) {
      out += '\\';
      out += letter;
    } else {
      for (size_t k = 0; k < length; ++k) {
        unsigned char b = static_cast<unsigned char>(text[i + k]);
        out += "\\x";
        out += hex[b >> 4];
        out += hex[b & 0xF];
      }
    }
    i += length;
  }
  return out;
}

}  // namespace vesk
