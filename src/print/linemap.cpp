// The line map: marks recorded while generating, turned into one line per output line.
#include "linemap.hpp"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "generate.hpp"
#include "parse.hpp"
#include "vesk/text.hpp"

bool line_map::recording() const { return !sources.empty() && !sources.back().held; }

void line_map::enter(const std::string& name, const std::string& text, bool resolved) {
  line_map& map = *this;
  source s{0, {}, resolved || (!map.sources.empty() && map.sources.back().held)};
  if (!s.held) {
    auto [it, added] = map.file_index.try_emplace(name, static_cast<uint32_t>(map.files.size()));
    if (added) map.files.push_back(name);
    s.file = it->second;
    for (const char* p = text.data();
         (p = static_cast<const char*>(std::memchr(p, '\n', text.data() + text.size() - p))) !=
         nullptr;
         ++p)
      s.newlines.push_back(static_cast<uint32_t>(p - text.data()));
  }
  map.sources.push_back(std::move(s));
}

void line_map::leave() {
  if (!sources.empty()) sources.pop_back();
}

bool line_map::add(size_t offset, uint32_t pos, mark::kind how) {
  if (!recording()) return false;
  source& s = sources.back();
  // Commands come mostly in the order of their text: the search goes on from
  // the last one, and starts over only for one before it.
  if (s.before > 0 && s.newlines[s.before - 1] >= pos)
    s.before = static_cast<size_t>(std::lower_bound(s.newlines.begin(), s.newlines.end(), pos) -
                                   s.newlines.begin());
  while (s.before < s.newlines.size() && s.newlines[s.before] < pos) ++s.before;
  marks.push_back({offset, s.file, static_cast<uint32_t>(s.before) + 1, how});
  return true;
}

// The marks of the buffer being written are those from the innermost frame on;
// their offsets never decrease.

void line_map::cut(size_t size) {
  if (!recording()) return;
  line_map& map = *this;
  size_t first = map.frames.empty() ? 0 : map.frames.back();
  for (size_t k = map.marks.size(); k > first && map.marks[k - 1].offset > size; --k)
    map.marks[k - 1].offset = size;
}

command_mark::command_mark(line_map* map, const printer& out, uint32_t pos) : map_(map), out_(out) {
  if (map_ == nullptr) return;
  index_ = map_->marks.size();
  recorded_ = map_->add(out.size(), pos, line_map::mark::begins);
}

command_mark::~command_mark() {
  if (!recorded_) return;
  auto& marks = map_->marks;
  // A command that wrote nothing leaves no mark, nor do the expansions in it.
  if (index_ < marks.size() && marks[index_].offset == out_.size()) marks.resize(index_);
}

expansion_mark::expansion_mark(line_map* map, const printer& out, uint32_t pos)
    : map_(map), out_(out), pos_(pos) {
  if (map_ == nullptr || !map_->add(out.size(), pos, line_map::mark::holds)) return;
  map_->frames.push_back(map_->marks.size());
  open_ = true;
}

void expansion_mark::placed(size_t at) {
  if (!open_) return;
  line_map& map = *map_;
  for (size_t k = map.frames.back(); k < map.marks.size(); ++k) map.marks[k].offset += at;
  map.frames.pop_back();
  open_ = false;
  map.add(out_.size(), pos_, line_map::mark::resumes);
}

expansion_mark::~expansion_mark() {
  if (open_) map_->frames.pop_back();
}

std::string line_map::text(const std::string& output) const {
  std::vector<std::string> names;
  for (const std::string& file : files) names.push_back(vesk::escape_controls(file));
  std::string map;
  size_t next = 0;               // the first mark not yet passed
  const mark* latest = nullptr;  // the last mark passed
  size_t latest_at = 0;          // the output line it stands on, 0-based
  for (size_t start = 0, line = 0; start < output.size(); ++line) {
    size_t newline = output.find('\n', start);
    size_t end = newline == std::string::npos ? output.size() : newline + 1;
    const mark* before = latest;
    size_t before_at = latest_at;
    const mark* begun = nullptr;  // the last command that begins on the line
    for (; next < marks.size() && marks[next].offset < end; ++next) {
      latest = &marks[next];
      latest_at = line;
      if (latest->how != mark::resumes) begun = latest;
    }
    uint32_t file = 0;
    uint64_t from = 1;
    if (begun != nullptr) {
      file = begun->file;
      from = begun->line;
    } else if (const mark* m = before != nullptr ? before : latest) {
      // A line inside a command goes on from the command's line; one that a
      // linker command inserted is that command's.
      file = m->file;
      from = m->line + (m->how == mark::holds || m != before ? 0 : line - before_at);
    }
    if (!names.empty()) {
      map += names[file];
      map += ':';
      map += std::to_string(from);
      map += '\n';
    }
    start = end;
  }
  return map;
}

std::string where_in_map(const std::string& path, uint64_t line) {
  std::string text = import_file(path);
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
    throw std::runtime_error(strf("%s:%llu: not a line map entry: '%s'", path.c_str(),
                                  static_cast<unsigned long long>(line), entry.c_str()));
  return entry;
}
