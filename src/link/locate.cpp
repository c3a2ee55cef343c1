// The stack of texts being expanded, and errors located at a command in one of them.
#include "locate.hpp"

#include <algorithm>
#include <cerrno>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>

#include "linemap.hpp"
#include "lookup.hpp"
#include "parse.hpp"
#include "session.hpp"

using source = text_stack::text;

const vesk::line_index& source::lines() const {
  if (!line_starts) line_starts = std::make_unique<vesk::line_index>(text);
  return *line_starts;
}

namespace {

// The words before the place of the command that opened a text of kind `how`.
const char* lead(text_stack::kind how) {
  return how == text_stack::resolved  ? "In output of %resolve at"
         : how == text_stack::sourced ? "In file sourced from"
                                      : "In file included from";
}

}  // namespace

std::vector<link_error::step> text_stack::chain() const {
  std::vector<link_error::step> steps;
  for (size_t k = 0; k + 1 < texts_.size(); ++k) {
    const source& s = texts_[k];
    steps.push_back({lead(texts_[k + 1].how), s.name, s.text, static_cast<int32_t>(s.at)});
  }
  return steps;
}

void text_stack::print_chain(bool color) const {
  for (size_t k = 0; k + 1 < texts_.size(); ++k) {
    const source& s = texts_[k];
    vesk::printContextIndex(lead(texts_[k + 1].how), s.text, s.at, s.name, color, &s.lines());
  }
}

size_t text_stack::nested() const { return texts_.empty() ? 0 : texts_.size() - 1; }

bool text_stack::file_open(const std::string& key) const {
  return std::any_of(texts_.begin(), texts_.end(), [&](const source& s) { return s.key == key; });
}

std::vector<std::string> text_stack::open_files() const {
  std::vector<std::string> names;
  for (const source& s : texts_)
    if (s.how != resolved) names.push_back(s.name);
  return names;
}

std::string text_stack::innermost_file() const {
  for (auto s = texts_.rbegin(); s != texts_.rend(); ++s)
    if (s->how != resolved) return s->path;
  return "";
}

std::string text_stack::command_place() {
  const source& s = texts_.back();
  return s.name + ":" + std::to_string(s.lines().line_of(s.at).number);
}

namespace {

// Where `text`, whose last list is `last_list`, ends in a backslash that escapes the end of
// its last line, which would join that line to the text after the linker command;
// -1 when it does not. The backslash is such an escape when the last word ends
// in it: a comment or a here-document body does not end in a word.
int32_t continuation_at(const condlist* last_list, const std::string& text) {
  size_t end = text.size() - (!text.empty() && text.back() == '\n' ? 1 : 0);
  size_t backslashes = end - (text.find_last_not_of('\\', end - 1) + 1);
  if (end == 0 || backslashes % 2 == 0 || last_list == nullptr) return -1;
  const condlist& last = *last_list;
  if (last.parallel || !last.heredocs.empty() || last.pls.empty()) return -1;
  const tree_vector<arg>& words = last.pls.back().cmds.back().args.args;
  if (words.empty()) return -1;
  std::string_view raw = words.back().raw;
  bool ends_so = raw.size() >= 2 && raw.compare(raw.size() - 2, 2, "\\\n") == 0;
  if (!ends_so && (raw.empty() || raw.back() != '\\')) return -1;
  return static_cast<int32_t>(end - 1);
}

}  // namespace

link_error::link_error(vesk::format_error error, std::vector<step> chain)
    : vesk::format_error(std::move(error)), chain(std::move(chain)) {}

source_scope::source_scope(link_session& session, kind how, std::string path, std::string text,
                           std::string key, int nesting)
    : session_(session), nesting_(nesting) {
  std::string name = session.places.shown(path);
  session.texts.push({how, std::move(path), name, std::move(text), std::move(key), 0, nullptr});
  try {
    if (session.map != nullptr)
      session.map->enter(name, session.texts.innermost().text, how == resolved);
  } catch (...) {
    session.texts.pop();
    throw;
  }
}

source_scope::~source_scope() {
  session_.texts.pop();
  if (session_.map != nullptr) session_.map->leave();
}

block source_scope::parse() const {
  const source& s = session_.texts.innermost();
  check_text_size("Cannot link", s.name, s.text.size());
  block tree = located(
      [&] { return ::parse(s.text.c_str(), static_cast<uint32_t>(s.text.size()), setting()); });
  check_end(tree.cls.empty() ? nullptr : &tree.cls.back());
  return tree;
}

void source_scope::read_pieces(
    const std::function<void(const condlist&, size_t bodies)>& each) const {
  const source& s = session_.texts.innermost();
  check_text_size("Cannot link", s.name, s.text.size());
  auto size = static_cast<uint32_t>(s.text.size());
  list_reader reader = located([&] { return list_reader(s.text.c_str(), size, setting()); });
  // The text ends with the last batch's last piece, a top-level list.
  std::vector<text_piece> last;
  size_t bodies = 0;
  for (;;) {
    std::vector<text_piece> pieces = located([&] { return reader.next_pieces(); });
    if (pieces.empty()) break;
    for (const text_piece& piece : pieces) {
      // The head and the rest of a definition stand outside its body.
      if (piece.how == text_piece::closes) --bodies;
      each(piece.cl, bodies);
      if (piece.how == text_piece::opens) ++bodies;
    }
    last = std::move(pieces);
  }
  check_end(last.empty() ? nullptr : &last.back().cl);
}

void source_scope::check_end(const condlist* last) const {
  // Every shell ends a script there; a text that stands in another does not end.
  const source& s = session_.texts.innermost();
  if (s.how == main) return;
  if (int32_t at = continuation_at(last, s.text); at >= 0)
    fail(static_cast<uint32_t>(at), "Unexpected end of file after '\\'");
}

parse_setting source_scope::setting() const {
  return {session_.options.bash ? grammar::bash : grammar::posix, session_.texts.innermost().name,
          nesting_};
}

const std::string& source_scope::text() const { return session_.texts.innermost().text; }

const std::string& source_scope::name() const { return session_.texts.innermost().name; }

link_error source_scope::locate(const vesk::format_error& e) const {
  const source& s = session_.texts.innermost();
  vesk::format_error located(e.msg, s.name, e.data, e.where);
  located.note = e.note;
  return link_error(std::move(located), session_.texts.chain());
}

void source_scope::requote(const std::function<std::string(const std::string&)>& quote) {
  source& s = session_.texts.innermost();
  try {
    s.text = quote(s.text);
    s.changed();
    if (session_.map != nullptr) session_.map->text_changed();
  } catch (vesk::format_error& e) {
    throw locate(e);
  }
}

void source_scope::fail(uint32_t at, const std::string& message) const {
  const source& s = session_.texts.innermost();
  throw link_error(vesk::format_error(message, s.name, s.text, static_cast<int32_t>(at)),
                   session_.texts.chain());
}

void source_scope::warn_line_endings() const {
  const source& s = session_.texts.innermost();
  size_t at = s.text.find("\r\n");
  if (at == std::string::npos) return;
  if (!session_.line_endings_warned.insert(s.key.empty() ? s.name : s.key).second) return;
  warn_at(session_, static_cast<uint32_t>(at),
          "DOS line endings: this line ends in a carriage return, which the shell reads as part "
          "of the line (the file's first such line)");
}

void source_scope::refuse_nul() const {
  const std::string& text = session_.texts.innermost().text;
  size_t at = text.find('\0');
  if (at != std::string::npos) fail(static_cast<uint32_t>(at), "Unexpected NUL character");
}

std::string expand_at(text_stack& texts, uint32_t where,
                      const std::function<std::string()>& expand) {
  if (texts.empty()) return expand();
  texts.innermost().at = where;
  try {
    return expand();
  } catch (const vesk::format_error&) {
    throw;  // located already, in this text or in one that it led to
  } catch (const std::bad_alloc&) {
    const source& s = texts.innermost();
    throw link_error(vesk::format_error("out of memory while expanding this command", s.name,
                                        s.text, static_cast<int32_t>(where)),
                     texts.chain());
  } catch (const std::exception& e) {
    const source& s = texts.innermost();
    throw link_error(vesk::format_error(e.what(), s.name, s.text, static_cast<int32_t>(where)),
                     texts.chain());
  }
}

namespace {

// Prints the chain of commands and the message in the innermost text, each
// located through its text's index of lines: a link may warn thousands of
// times in a large text.
void print_at(const link_session& session, uint32_t where, const std::string& message,
              located_print print) {
  if (session.texts.empty()) return;
  const bool color = session.options.color;
  session.texts.print_chain(color);
  const source& s = session.texts.innermost();
  print(s.text, where, message, s.name, color, &s.lines());
}

}  // namespace

located_print warning_print(link_session& session) {
  if (!session.options.werror) return vesk::printWarningIndex;
  session.warnings_failed++;
  return vesk::printErrorIndex;
}

void warn_at(link_session& session, uint32_t where, const std::string& message) {
  print_at(session, where, message, warning_print(session));
}

void note_at(const link_session& session, uint32_t where, const std::string& message) {
  print_at(session, where, message, vesk::printNoteIndex);
}

void print_link_error(link_error& e, bool color) {
  for (const link_error::step& s : e.chain)
    vesk::printContextIndex(s.lead, s.data, s.where, s.origin, color);
  vesk::printFormatException(e, color);
}
