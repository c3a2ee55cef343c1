// The line map: the marks that the printer places in the lines of the output,
// turned into one entry per output line as the lines are complete.
#include "linemap.hpp"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <stdexcept>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "budget.hpp"
#include "parse.hpp"
#include "printer.hpp"
#include "vesk/error.hpp"
#include "vesk/text.hpp"

size_t count_newlines(std::string_view text) {
  const char* p = text.data();
  size_t left = text.size(), n = 0;
#ifdef __SSE2__
  // Sixteen bytes at a time, the matches summed in bytes for up to 255 rounds.
  const __m128i newlines = _mm_set1_epi8('\n');
  while (left >= 16) {
    size_t rounds = std::min<size_t>(left / 16, 255);
    __m128i sums = _mm_setzero_si128();
    for (size_t r = 0; r < rounds; ++r, p += 16) {
      __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      sums = _mm_sub_epi8(sums, _mm_cmpeq_epi8(bytes, newlines));
    }
    __m128i total = _mm_sad_epu8(sums, _mm_setzero_si128());
    n += static_cast<size_t>(_mm_cvtsi128_si32(total) + _mm_extract_epi16(total, 4));
    left -= rounds * 16;
  }
#endif
  // Eight bytes at a time: a byte of `x` is zero where the text has a newline,
  // and the high bit of each byte of `t` is set where `x`'s byte is not zero.
  constexpr uint64_t ones = 0x0101010101010101, high = ones * 0x80, newline = ones * '\n';
  for (; left >= 8; p += 8, left -= 8) {
    uint64_t x;
    std::memcpy(&x, p, 8);
    x ^= newline;
    uint64_t t = ((x & ~high) + ~high) | x;
    n += (((~t & high) >> 7) * ones) >> 56;
  }
  for (; left > 0; --left) n += *p++ == '\n';
  return n;
}

namespace {

// The first newline of `text` at or after `from`, or the text's end. Lines
// are short: sixteen bytes at a time inline cost less than a call of memchr.
inline uint32_t newline_from(const std::string& text, uint32_t from) {
#ifdef __SSE2__
  const __m128i newlines = _mm_set1_epi8('\n');
  for (; from + 16 <= text.size(); from += 16) {
    __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + from));
    if (unsigned found = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, newlines))))
      return from + static_cast<uint32_t>(__builtin_ctz(found));
  }
#endif
  const void* p = std::memchr(text.data() + from, '\n', text.size() - from);
  return static_cast<uint32_t>(p != nullptr ? static_cast<const char*>(p) - text.data()
                                            : static_cast<ptrdiff_t>(text.size()));
}

}  // namespace

bool line_map::recording() const { return !sources.empty() && !sources.back().held; }

void line_map::enter(const std::string& name, const std::string& text, bool resolved) {
  source s;
  s.held = resolved || (!sources.empty() && sources.back().held);
  if (!s.held) {
    auto [it, added] = file_index.try_emplace(name, static_cast<uint32_t>(names.size()));
    if (added) {
      names.push_back(vesk::escape_controls(name) + ':');
      make_room();
    }
    s.file = it->second;
    s.text = &text;
    s.next = newline_from(text, 0);
    for (; s.counted <= s.next; s.counted += block) s.counts.push_back(0);
    // Held whole, the map takes about one entry per line of the main script:
    // room for them, so that it does not grow by copies.
    if (sources.empty() && map.empty() && !sink_)
      map.reserve(count_newlines(text) * (names[s.file].size() + 7));
  }
  sources.push_back(std::move(s));
}

void line_map::text_changed() {
  if (!recording()) return;
  // Lines are counted anew in the text that replaced it.
  source& s = sources.back();
  s.at = s.before = s.counted = 0;
  s.counts.clear();
  s.next = newline_from(*s.text, 0);
  for (; s.counted <= s.next; s.counted += block) s.counts.push_back(0);
}

void line_map::leave() {
  if (!sources.empty()) sources.pop_back();
}

uint32_t line_map::lines_before(source& s, uint32_t pos) {
  const std::string& text = *s.text;
  pos = std::min(pos, static_cast<uint32_t>(text.size()));
  if (pos >= s.at) {
    // Onwards, keeping the count at each multiple of `block` passed.
    while (s.next < pos) {
      ++s.before;
      s.next = newline_from(text, s.next + 1);
      for (; s.counted <= s.next; s.counted += block) s.counts.push_back(s.before);
    }
  } else {
    auto count = [&text](uint32_t from, uint32_t to) {
      return static_cast<uint32_t>(count_newlines(std::string_view(text).substr(from, to - from)));
    };
    uint32_t passed = 0;
    if (s.at - pos <= block) {
      passed = count(pos, s.at);
      s.before -= passed;
    } else {
      uint32_t from = pos / block;
      s.before = s.counts[from] + count(from * block, pos);
      passed = 1;
    }
    if (passed > 0) s.next = newline_from(text, pos);
  }
  s.at = pos;
  return s.before;
}

bool line_map::locate(uint32_t pos, map_mark::kind how, map_mark& m) {
  if (!recording()) return false;
  source& s = sources.back();
  uint32_t before;
  // Most lookups stay in the line of the one before.
  if (pos >= s.at && pos <= s.next) {
    s.at = pos;
    before = s.before;
  } else {
    before = lines_before(s, pos);
  }
  m = {s.file, before + 1, how};
  return true;
}

// A line takes the source of the last command that begins in it; a line
// inside a command goes on from the command's line, and one that a linker
// command inserted is that command's.
void line_map::end_line() {
  uint32_t file = 0;
  uint32_t from = 1;
  if (begun_here) {
    file = begun.file;
    from = begun.line;
  } else if (any_before) {
    file = before.file;
    from = before.line +
           static_cast<uint32_t>(before.how == map_mark::holds ? 0 : line_ - before_at);
  } else if (any) {
    file = latest.file;
    from = latest.line;
  }
  if (!names.empty()) put_entry(file, from);
  before = latest;
  before_at = latest_at;
  any_before = any;
  begun_here = false;
  ++line_;
}

namespace {

// Writes the decimal digits of `n` to end at `end`; returns where they begin.
char* digits_before(char* end, uint32_t n) {
  static constexpr char pairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  for (; n >= 100; n /= 100) {
    end -= 2;
    std::memcpy(end, pairs + n % 100 * 2, 2);
  }
  if (n >= 10) {
    end -= 2;
    std::memcpy(end, pairs + n * 2, 2);
  } else {
    *--end = static_cast<char>('0' + n);
  }
  return end;
}

}  // namespace

void line_map::put_entry(uint32_t file, uint32_t line) {
  // Most lines follow a line a little before them in the same file: the
  // digits of the entry before take the difference, as long as no digit
  // carries out of them.
  if (file != entry_file_ || line < entry_line_ || !advance_entry(line - entry_line_))
    format_entry(file, line);
  entry_line_ = line;
  // There is room for `short_entry` bytes more than the longest entry after
  // `piece_`: a short entry is copied whole with what follows it, in one move.
  char* to = buffer_.data() + used_;
  if (entry_size_ <= short_entry)
    std::memcpy(to, entry_.data(), short_entry);
  else
    std::memcpy(to, entry_.data(), entry_size_);
  used_ += entry_size_;
  if (used_ >= piece_) send();
}

bool line_map::advance_entry(uint32_t by) {
  const size_t first = names[entry_file_].size();  // the first digit
  uint64_t carry = by;
  for (size_t k = entry_size_ - 2; carry != 0; --k) {
    if (k < first) return false;
    uint64_t digit = static_cast<uint64_t>(entry_[k] - '0') + carry;
    entry_[k] = static_cast<char>('0' + digit % 10);
    carry = digit / 10;
  }
  return true;
}

void line_map::format_entry(uint32_t file, uint32_t line) {
  const std::string& name = names[file];
  const size_t digits = name.size();
  if (entry_.size() < digits + short_entry) entry_.resize(digits + short_entry);
  if (file != entry_file_) std::memcpy(entry_.data(), name.data(), digits);
  size_t size = 1;
  for (uint32_t n = line; n >= 10; n /= 10) ++size;
  char* end = entry_.data() + digits + size;
  *end = '\n';
  digits_before(end, line);
  entry_size_ = digits + size + 1;
  entry_file_ = file;
}

void line_map::make_room() {
  size_t longest = 0;
  for (const std::string& name : names) longest = std::max(longest, name.size() + 11);
  buffer_.resize(std::max(buffer_.size(), piece_ + longest + short_entry));
}

void line_map::send() {
  std::string_view entries(buffer_.data(), used_);
  if (sink_)
    sink_(entries);
  else
    map.append(entries);
  used_ = 0;
}

void line_map::send_to(std::function<void(std::string_view)> sink, size_t piece) {
  if (used_ > 0) send();
  sink_ = std::move(sink);
  piece_ = piece;
  make_room();
}

void line_map::place(const map_mark& m, size_t line) {
  while (line_ < line) end_line();
  latest = m;
  latest_at = line;
  any = true;
  if (m.how != map_mark::resumes) {
    begun = m;
    begun_here = true;
  }
}

std::string line_map::text(const std::string& output, const std::string& output_path) {
  size_t lines = count_newlines(output);
  if (!output.empty() && output.back() != '\n') ++lines;
  while (line_ < lines) end_line();
  map.append(buffer_.data(), used_);
  used_ = 0;
  if (!output_path.empty()) map += map_output_line(output_path);
  return std::move(map);
}

namespace {

constexpr std::string_view output_prefix = "# output '";

}  // namespace

std::string map_output_line(const std::string& path) {
  std::string line(output_prefix);
  for (char c : vesk::escape_controls(path)) {
    if (c == '\'')
      line += "'\\''";
    else
      line += c;
  }
  return line + "'\n";
}

std::optional<std::string> map_output(std::string_view line) {
  if (line.size() <= output_prefix.size() ||
      line.substr(0, output_prefix.size()) != output_prefix || line.back() != '\'')
    return std::nullopt;
  std::string path;
  std::string_view quoted = line.substr(output_prefix.size(),
                                        line.size() - output_prefix.size() - 1);
  for (size_t k = 0; k < quoted.size(); k++) {
    path += quoted[k];
    if (quoted.substr(k, 4) == "'\\''") k += 3;
  }
  return path;
}

void command_mark::record(line_map& map, uint32_t pos) {
  map_mark m;
  if (!map.locate(pos, map_mark::begins, m)) return;
  index_ = out_.marks_.size();
  written_ = out_.written_;
  out_.add_mark(m);
  if (!out_.substitutions_.empty()) {
    substitutions_ = out_.substitutions_;
    out_.substitution_command(m);
  }
  recorded_ = true;
}

void command_mark::forget() {
  // A command that wrote nothing leaves no mark, nor do the expansions in it.
  if (out_.written_ != written_) return;
  if (index_ < out_.marks_.size()) out_.marks_.resize(index_);
  out_.substitutions_ = std::move(substitutions_);
}

expansion_mark::expansion_mark(line_map* map, printer& out, uint32_t pos) : out_(out), pos_(pos) {
  map_mark m;
  if (map == nullptr || !map->locate(pos, map_mark::holds, m)) return;
  out.add_mark(m);
  out.substitution_command(m);
  open_ = true;
}

void expansion_mark::write(const std::string& text) {
  size_t at = open_ ? out_.line() : 0;
  out_.put_text(text);
  out_.expansions_++;
  map_mark m;
  if (!open_) return;
  if (text.find('\n') != std::string::npos) out_.substitution_line_break();
  out_.place_nested(at);
  if (out_.map_->locate(pos_, map_mark::resumes, m)) out_.add_mark(m);
}

std::string read_map(const std::string& path) {
  // Bounded as the texts of a link are, so that a device that never ends stops soon.
  std::string text = import_file(path, path, max_link_bytes);
  // The last line may name the output rather than map a line of it.
  if (!text.empty()) {
    size_t end = text.size() - 1;  // the newline that ends the last line
    size_t last = end == 0 ? std::string::npos : text.rfind('\n', end - 1);
    last = last == std::string::npos ? 0 : last + 1;
    if (map_output(std::string_view(text).substr(last, end - last))) text.resize(last);
  }
  return text;
}

std::string where_in_map(const std::string& path, const std::string& text, uint64_t line) {
  size_t start = 0;
  uint64_t lines = 1;
  for (; lines < line && start < text.size(); ++lines) start = text.find('\n', start) + 1;
  if (start >= text.size())
    throw std::runtime_error(strf("'%s' has no line %llu: it maps %llu lines", path.c_str(),
                                  static_cast<unsigned long long>(line),
                                  static_cast<unsigned long long>(lines - 1)));
  std::string entry = text.substr(start, text.find('\n', start) - start);
  size_t colon = entry.rfind(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 == entry.size() ||
      entry.find_first_not_of("0123456789", colon + 1) != std::string::npos)
    throw vesk::file_line_error(strf("%s:%llu: not a line map entry: '%s'", path.c_str(),
                                     static_cast<unsigned long long>(line), entry.c_str()));
  return entry;
}
