// The line map: the marks that the printer places in the lines of the output,
// turned into one entry per output line as the lines are complete.
#include "linemap.hpp"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <stdexcept>

#include "budget.hpp"
#include "parse.hpp"
#include "printer.hpp"
#include "vesk/error.hpp"
#include "vesk/text.hpp"

size_t count_newlines(std::string_view text) {
  // A loop the compiler turns into vector compares.
  size_t n = 0;
  for (char c : text) n += c == '\n';
  return n;
}

bool line_map::recording() const { return !sources.empty() && !sources.back().held; }

void line_map::enter(const std::string& name, const std::string& text, bool resolved) {
  source s;
  s.held = resolved || (!sources.empty() && sources.back().held);
  if (!s.held) {
    auto [it, added] = file_index.try_emplace(name, static_cast<uint32_t>(names.size()));
    if (added) names.push_back(vesk::escape_controls(name) + ':');
    s.file = it->second;
    s.text = &text;
    s.counts.push_back(0);
    // Held whole, the map takes about one entry per line of the main script:
    // room for them, so that it does not grow by copies.
    if (sources.empty() && map.empty() && !sink_)
      map.reserve(count_newlines(text) * (names[s.file].size() + 7));
  }
  sources.push_back(std::move(s));
}

void line_map::text_changes() {
  if (!recording()) return;
  source& s = sources.back();
  if (s.frozen) return;
  const std::string& text = *s.text;
  for (const char* p = text.data();
       (p = static_cast<const char*>(std::memchr(p, '\n', text.data() + text.size() - p))) !=
       nullptr;
       ++p)
    s.newlines.push_back(static_cast<uint32_t>(p - text.data()));
  s.frozen = true;
  s.text = nullptr;
}

void line_map::leave() {
  if (!sources.empty()) sources.pop_back();
}

uint32_t line_map::lines_before(source& s, uint32_t pos) {
  if (s.frozen)
    return static_cast<uint32_t>(std::lower_bound(s.newlines.begin(), s.newlines.end(), pos) -
                                 s.newlines.begin());
  const char* text = s.text->data();
  pos = std::min(pos, static_cast<uint32_t>(s.text->size()));
  auto count = [text](uint32_t from, uint32_t to) {
    return static_cast<uint32_t>(count_newlines(std::string_view(text + from, to - from)));
  };
  if (pos >= s.at) {
    // Onwards, keeping the count at each multiple of `block` passed.
    for (uint32_t next = static_cast<uint32_t>(s.counts.size()) * block; next <= pos;
         next += block) {
      s.before += count(s.at, next);
      s.at = next;
      s.counts.push_back(s.before);
    }
    s.before += count(s.at, pos);
  } else if (s.at - pos <= block) {
    s.before -= count(pos, s.at);
  } else {
    uint32_t from = pos / block;
    s.before = s.counts[from] + count(from * block, pos);
  }
  s.at = pos;
  return s.before;
}

bool line_map::locate(uint32_t pos, map_mark::kind how, map_mark& m) {
  if (!recording()) return false;
  source& s = sources.back();
  m = {s.file, lines_before(s, pos) + 1, how};
  return true;
}

namespace {

// Writes the decimal digits of `n` at `to`; returns their end.
char* put_number(char* to, uint64_t n) {
  char digits[20];
  char* p = digits + sizeof digits;
  do {
    *--p = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n != 0);
  size_t size = static_cast<size_t>(digits + sizeof digits - p);
  std::memcpy(to, p, size);
  return to + size;
}

}  // namespace

// A line takes the source of the last command that begins in it; a line
// inside a command goes on from the command's line, and one that a linker
// command inserted is that command's.
void line_map::end_line() {
  uint32_t file = 0;
  uint64_t from = 1;
  if (begun_here) {
    file = begun.file;
    from = begun.line;
  } else if (any_before) {
    file = before.file;
    from = before.line + (before.how == map_mark::holds ? 0 : line_ - before_at);
  } else if (any) {
    file = latest.file;
    from = latest.line;
  }
  if (!names.empty()) {
    const std::string& name = names[file];
    char digits[24];
    char* end = put_number(digits, from);
    *end++ = '\n';
    map.append(name).append(digits, end);
    if (sink_ && map.size() >= piece_) send();
  }
  before = latest;
  before_at = latest_at;
  any_before = any;
  begun_here = false;
  ++line_;
}

void line_map::send() {
  sink_(map);
  map.clear();
}

void line_map::send_to(std::function<void(std::string_view)> sink, size_t piece) {
  sink_ = std::move(sink);
  piece_ = piece;
  map.reserve(piece + 64);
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

command_mark::command_mark(line_map* map, printer& out, uint32_t pos) : out_(out) {
  map_mark m;
  if (map == nullptr || !map->locate(pos, map_mark::begins, m)) return;
  index_ = out.marks_.size();
  written_ = out.written_;
  out.add_mark(m);
  substitutions_ = out.substitutions_;
  out.substitution_command(m);
  recorded_ = true;
}

command_mark::~command_mark() {
  // A command that wrote nothing leaves no mark, nor do the expansions in it.
  if (!recorded_ || out_.written_ != written_) return;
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
  size_t at = out_.line();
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
