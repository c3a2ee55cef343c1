// The stack of texts being expanded, and errors located at a command in one of them.
#include "locate.hpp"

#include <algorithm>
#include <cerrno>
#include <new>
#include <stdexcept>
#include <utility>

#include "generate.hpp"
#include "linemap.hpp"
#include "lookup.hpp"
#include "parse.hpp"

namespace {

struct source {
  source_scope::kind how;
  std::string path;
  std::string name;  // named from the starting directory
  std::string text;
  std::string key;
  uint32_t at = 0;  // the linker command being expanded in this text
};
std::vector<source> sources;

// The commands that opened the texts above the outermost one.
std::vector<link_error::step> chain() {
  std::vector<link_error::step> steps;
  for (size_t k = 0; k + 1 < sources.size(); ++k) {
    source_scope::kind how = sources[k + 1].how;
    const char* lead = how == source_scope::resolved  ? "In output of %resolve at"
                       : how == source_scope::sourced ? "In file sourced from"
                                                      : "In file included from";
    const source& s = sources[k];
    steps.push_back({lead, s.name, s.text, static_cast<int32_t>(s.at)});
  }
  return steps;
}

// Where `text`, whose tree is `tree`, ends in a backslash that escapes the end of
// its last line, which would join that line to the text after the linker command;
// -1 when it does not. The backslash is such an escape when the last word ends
// in it: a comment or a here-document body does not end in a word.
int32_t continuation_at(const block& tree, const std::string& text) {
  size_t end = text.size() - (!text.empty() && text.back() == '\n' ? 1 : 0);
  size_t backslashes = end - (text.find_last_not_of('\\', end - 1) + 1);
  if (end == 0 || backslashes % 2 == 0 || tree.cls.empty()) return -1;
  const condlist& last = tree.cls.back();
  if (last.parallel || !last.heredocs.empty() || last.pls.empty()) return -1;
  const tree_vector<arg>& words = last.pls.back().cmds.back().args.args;
  if (words.empty()) return -1;
  const std::string& raw = words.back().raw;
  bool ends_so = raw.size() >= 2 && raw.compare(raw.size() - 2, 2, "\\\n") == 0;
  if (!ends_so && (raw.empty() || raw.back() != '\\')) return -1;
  return static_cast<int32_t>(end - 1);
}

}  // namespace

link_error::link_error(vesk::format_error error, std::vector<step> chain)
    : vesk::format_error(std::move(error)), chain(std::move(chain)) {}

source_scope::source_scope(kind how, std::string path, std::string text, std::string key) {
  std::string name = places.shown(path);
  line_map::enter(name, text, how == resolved);
  sources.push_back({how, std::move(path), std::move(name), std::move(text), std::move(key)});
}

size_t source_scope::nested() { return sources.empty() ? 0 : sources.size() - 1; }

bool source_scope::file_open(const std::string& key) {
  return std::any_of(sources.begin(), sources.end(), [&](const source& s) { return s.key == key; });
}

std::vector<std::string> source_scope::open_files() {
  std::vector<std::string> names;
  for (const source& s : sources)
    if (s.how != resolved) names.push_back(s.name);
  return names;
}

std::string source_scope::innermost_file() {
  for (auto s = sources.rbegin(); s != sources.rend(); ++s)
    if (s->how != resolved) return s->path;
  return "";
}

source_scope::~source_scope() {
  sources.pop_back();
  line_map::leave();
}

block source_scope::parse() const {
  const source& s = sources.back();
  check_text_size("Cannot link", s.name, s.text.size());
  block tree = located(
      [&] { return ::parse(s.text.c_str(), static_cast<uint32_t>(s.text.size()), setting()); });
  // Every shell ends a script there; a text that stands in another does not end.
  if (s.how != main)
    if (int32_t at = continuation_at(tree, s.text); at >= 0)
      fail(static_cast<uint32_t>(at), "Unexpected end of file after '\\'");
  return tree;
}

parse_setting source_scope::setting() const {
  return {opt_bash ? grammar::bash : grammar::posix, sources.back().name, nesting_level::open()};
}

const std::string& source_scope::text() const { return sources.back().text; }

const std::string& source_scope::name() const { return sources.back().name; }

link_error source_scope::locate(const vesk::format_error& e) const {
  const source& s = sources.back();
  vesk::format_error located(e.msg, s.name, e.data, e.where);
  located.note = e.note;
  return link_error(std::move(located), chain());
}

void source_scope::requote(std::string (*quote)(const std::string&)) {
  source& s = sources.back();
  try {
    s.text = quote(s.text);
  } catch (vesk::format_error& e) {
    throw locate(e);
  }
}

void source_scope::fail(uint32_t at, const std::string& message) const {
  const source& s = sources.back();
  throw link_error(vesk::format_error(message, s.name, s.text, static_cast<int32_t>(at)), chain());
}

void source_scope::refuse_nul() const {
  const std::string& text = sources.back().text;
  size_t at = text.find('\0');
  if (at != std::string::npos) fail(static_cast<uint32_t>(at), "Unexpected NUL character");
}

std::string expand_at(uint32_t where, const std::function<std::string()>& expand) {
  if (sources.empty()) return expand();
  sources.back().at = where;
  try {
    return expand();
  } catch (const vesk::format_error&) {
    throw;  // located already, in this text or in one that it led to
  } catch (const std::bad_alloc&) {
    const source& s = sources.back();
    throw link_error(vesk::format_error("out of memory while expanding this command", s.name,
                                        s.text, static_cast<int32_t>(where)),
                     chain());
  } catch (const std::exception& e) {
    const source& s = sources.back();
    throw link_error(vesk::format_error(e.what(), s.name, s.text, static_cast<int32_t>(where)),
                     chain());
  }
}

bool warnings_in_color = false;

namespace {

void print_at(uint32_t where, const std::string& message,
              void (*print)(std::string_view, int64_t, const std::string&, const std::string&,
                            bool)) {
  if (sources.empty()) return;
  for (const link_error::step& s : chain())
    vesk::printContextIndex(s.lead, s.data, s.where, s.origin, warnings_in_color);
  const source& s = sources.back();
  print(s.text, where, message, s.name, warnings_in_color);
}

}  // namespace

void warn_at(uint32_t where, const std::string& message) {
  print_at(where, message, vesk::printWarningIndex);
}

void note_at(uint32_t where, const std::string& message) {
  print_at(where, message, vesk::printNoteIndex);
}

void print_link_error(link_error& e, bool color) {
  for (const link_error::step& s : e.chain)
    vesk::printContextIndex(s.lead, s.data, s.where, s.origin, color);
  vesk::printFormatException(e, color);
}
