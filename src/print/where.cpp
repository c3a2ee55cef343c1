// --where: entries of a line map read back, and the shells' messages about
// the mapped output rewritten with them.
#include "where.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "budget.hpp"
#include "linemap.hpp"
#include "output.hpp"
#include "parse.hpp"
#include "vesk/error.hpp"
#include "vesk/text.hpp"

std::vector<std::string> where_lines(const std::string& path, const std::vector<uint64_t>& lines) {
  const std::string map = read_map(path);
  std::vector<std::string> entries;
  entries.reserve(lines.size());
  for (uint64_t line : lines) entries.push_back(where_in_map(path, map, line));
  return entries;
}

namespace {

// A map read whole: its entries and the output file it names.
class map_reader {
 public:
  // Bounded as the texts of a link are, so that a device that never ends stops soon.
  explicit map_reader(const std::string& path) : text_(import_file(path, path, max_link_bytes)) {
    std::string_view rest(text_);
    while (!rest.empty()) {
      size_t end = rest.find('\n');
      entries_.push_back(rest.substr(0, end));
      rest.remove_prefix(end + 1);
    }
    std::optional<std::string> output;
    if (!entries_.empty()) output = map_output(entries_.back());
    if (!output)
      throw std::runtime_error("'" + path +
                               "' names no output file: link with -o FILE, or with standard "
                               "output a file, to map messages");
    output_ = *output;
    entries_.pop_back();
  }

  // The entry of output line `line`, 1-based; empty for none.
  std::string_view entry(uint64_t line) const {
    return line > 0 && line <= entries_.size() ? entries_[line - 1] : std::string_view();
  }

  // Whether a message's NAME names the output: the same file, or where no
  // such file is here, the output's path or one that it ends with ("./"
  // before it left out).
  bool names_output(const std::string& name) {
    auto [known, added] = names_.try_emplace(name, false);
    if (!added) return known->second;
    std::string shown = vesk::escape_controls(name);
    struct stat a, b;
    if (::stat(name.c_str(), &a) == 0 && ::stat(output_.c_str(), &b) == 0)
      return known->second = a.st_dev == b.st_dev && a.st_ino == b.st_ino;
    std::string_view tail(shown);
    while (tail.substr(0, 2) == "./") tail.remove_prefix(2);
    std::string_view path(output_);
    return known->second = shown == output_ ||
                           (!tail.empty() && tail[0] != '/' && path.size() > tail.size() &&
                            path.substr(path.size() - tail.size()) == tail &&
                            path[path.size() - tail.size() - 1] == '/');
  }

 private:
  std::string text_;
  std::vector<std::string_view> entries_;
  std::string output_;
  std::unordered_map<std::string, bool> names_;
};

// `line` with each "NAME: line N:" and "NAME: N:" of the output rewritten. NAME
// starts at the line's start, after a blank or after what was rewritten before.
std::string rewrite(map_reader& map, std::string_view line) {
  std::string result;
  size_t done = 0;  // copied up to here
  for (size_t colon = line.find(": "); colon != std::string_view::npos;
       colon = line.find(": ", colon + 1)) {
    size_t digits = colon + 2;
    if (line.substr(digits, 5) == "line ") digits += 5;
    size_t end = line.find_first_not_of("0123456789", digits);
    if (end == digits || end == std::string_view::npos || line[end] != ':' || end - digits > 18)
      continue;
    std::string_view entry = map.entry(std::stoull(std::string(line.substr(digits, end - digits))));
    if (entry.empty()) continue;
    // The places NAME may start, the earliest first: a name as long as a path
    // may be, with at most `blanks` blanks in it.
    constexpr size_t longest = 4096, blanks = 64;
    size_t starts[blanks + 1];
    size_t count = 0;
    size_t from = colon - done > longest ? colon - longest : done;
    for (size_t k = colon; k > from && count < blanks; k--)
      if (line[k - 1] == ' ' || line[k - 1] == '\t') starts[count++] = k;
    if (from == done && count < blanks) starts[count++] = done;
    while (count > 0) {
      size_t start = starts[--count];
      if (start == colon || !map.names_output(std::string(line.substr(start, colon - start))))
        continue;
      result.append(line.substr(done, start - done)).append(entry).append(":");
      done = end + 1;
      colon = end;
      break;
    }
  }
  return result.append(line.substr(done));
}

}  // namespace

void map_messages(const std::string& path, int in) {
  map_reader map(path);
  std::string pending;
  char buffer[1 << 16];
  for (;;) {
    ssize_t n = ::read(in, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw vesk::system_failure("Cannot read", "standard input", errno);
    if (n == 0) break;
    pending.append(buffer, static_cast<size_t>(n));
    // What has come is written at once, a whole line at a time.
    std::string out;
    size_t start = 0;
    for (size_t end; (end = pending.find('\n', start)) != std::string::npos; start = end + 1)
      out += rewrite(map, std::string_view(pending).substr(start, end - start)) + "\n";
    pending.erase(0, start);
    // A line this long is no message of a shell's: it goes on as it is.
    if (pending.size() > 1 << 20) out += std::exchange(pending, {});
    if (!out.empty()) write_stdout(out);
  }
  if (!pending.empty()) write_stdout(rewrite(map, pending));
}
