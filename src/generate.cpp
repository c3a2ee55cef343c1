// Turning a tree back into shell text, and the expansion of the linker commands.
#include "generate.hpp"

#include <algorithm>
#include <stdexcept>

#include "locate.hpp"
#include "options.hpp"
#include "parse.hpp"
#include "paths.hpp"
#include "struc.hpp"
#include "util.hpp"
#include "vesk/process.hpp"

bool opt_minimize = false;
std::vector<std::string> included;
std::vector<std::string> files_read;

namespace {

void drop_final_newline(std::string& text) {
  if (!text.empty() && text.back() == '\n') text.pop_back();
}

std::string generate_lists(const std::vector<condlist>& lists, int depth) {
  std::string out;
  for (const condlist& cl : lists) out += cl.generate(depth);
  return out;
}

// Minimize mode ends a body directly before its closing token, except after a
// here-document, whose delimiter line must keep its newline.
void end_body(std::string& out, const std::vector<condlist>& lists) {
  if (lists.empty() || lists.back().heredocs.empty()) drop_final_newline(out);
}

bool is_replacing_command(const std::string& word) {
  return word == "%include" || word == "%resolve";
}

}  // namespace

std::string block::generate(int depth, bool print_shebang) const {
  std::string out;
  switch (type) {
    case cmd:
      return generate_cmd(depth);
    case subshell:
      out = opt_minimize ? "(" : "(\n";
      out += generate_lists(cls, depth + 1);
      // "((" would open an arithmetic command or expansion.
      if (opt_minimize && out.size() > 1 && out[1] == '(') out.insert(1, " ");
      if (opt_minimize)
        end_body(out, cls);
      else
        out += indent(depth);
      out += ")";
      break;
    case brace:
      out = "{\n" + generate_lists(cls, depth + 1) + (opt_minimize ? "" : indent(depth)) + "}";
      break;
    case function:
      out = shebang + "()" + (opt_minimize ? "" : "\n" + indent(depth)) + "{\n";
      out += generate_lists(cls, depth + 1) + (opt_minimize ? "" : indent(depth)) + "}";
      break;
    case main:
      if (print_shebang && !shebang.empty()) out = shebang + "\n";
      out += generate_lists(cls, depth);
      break;
    case case_:
      out = generate_case(depth);
      break;
    default:
      break;
  }
  std::string trailing = generate_cmd(depth);
  if (!trailing.empty()) out += (opt_minimize ? "" : " ") + trailing;
  return out;
}

std::string block::generate_case(int depth) const {
  std::string out = "case " + carg.generate(depth) + " in\n";
  for (const auto& [pattern, body] : cases) {
    if (!opt_minimize) out += indent(depth + 1);
    out += pattern.generate(depth + 1) + ")";
    if (!opt_minimize) out += "\n";
    out += generate_lists(body, depth + 2);
    if (opt_minimize)
      end_body(out, body);
    else
      out += indent(depth + 2);
    out += ";;\n";
  }
  if (!opt_minimize) out += indent(depth);
  return out + "esac";
}

std::string block::generate_cmd(int depth) const {
  if (args.args.empty()) return "";
  const std::string& name = args.args[0].raw;
  if (name == "%include" || name == "%include_s")
    return expand_at(pos, [&] { return generate_include(args.strargs(1), depth); });
  if (name == "%resolve" || name == "%resolve_s")
    return expand_at(pos, [&] { return generate_resolve(args.strargs(1), depth); });
  return args.generate(depth);
}

std::string pipeline::generate(int depth) const {
  std::string out;
  for (size_t i = 0; i < cmds.size(); i++) {
    if (i > 0) out += opt_minimize ? "|" : " | ";
    out += cmds[i].generate(depth, true);
  }
  return out;
}

std::string condlist::generate(int depth) const {
  std::string out = opt_minimize ? "" : indent(depth);
  for (size_t k = 0; k < pls.size(); k++) {
    if (k > 0) {
      const char* op = or_ops[k - 1] ? "||" : "&&";
      out += opt_minimize ? std::string(op) : " " + std::string(op) + " ";
    }
    out += pls[k].generate(depth);
  }
  if (out.empty()) return out;
  if (!heredocs.empty()) {
    out += parallel ? "&\n" : "\n";
    for (const std::string& doc : heredocs) out += doc;
    return out;
  }
  if (parallel) return out + (opt_minimize ? "&" : "&\n");
  return out + "\n";
}

std::string subarg::generate(int depth) const {
  if (type == string) return val;
  const block* sc = sbsh.single_cmd();
  if (sc != nullptr && !sc->args.args.empty() && is_replacing_command(sc->args.args[0].raw))
    return sc->generate(depth, true);
  return "$" + sbsh.generate(depth, true);
}

std::string arg::generate(int depth) const {
  std::string out;
  for (const subarg& piece : sa) out += piece.generate(depth);
  return out;
}

std::string arglist::generate(int depth) const {
  std::string out;
  for (size_t i = 0; i < args.size(); i++) {
    if (i > 0) out += ' ';
    out += args[i].generate(depth);
  }
  return out;
}

namespace {

// A file whose expansion is under way: the name it was listed under and its key.
struct include_frame {
  std::string name;
  std::string key;
};
std::vector<include_frame> expanding;

std::string canonical_key(const std::string& path) { return readlink_output(path); }

// Raises when `key` is already being expanded, which only a forced include allows.
void check_cycle(const std::string& path, const std::string& key) {
  std::vector<include_frame> chain = expanding;
  if (!included.empty()) chain.insert(chain.begin(), {g_origin, included.front()});
  auto open = std::find_if(chain.begin(), chain.end(),
                           [&](const include_frame& f) { return !key.empty() && f.key == key; });
  if (open == chain.end()) return;
  std::string message = "include cycle: ";
  for (const include_frame& frame : chain) message += frame.name + " -> ";
  throw std::runtime_error(message + path);
}

// The lists of `text` generated at `depth`, without the indentation of the first
// line, which the enclosing list has written already.
std::string generate_inline(const block& tree, int depth, bool first) {
  std::string out = tree.generate(depth, false);
  size_t width = indent(depth).size();
  if (first && !opt_minimize && out.size() >= width) out.erase(0, width);
  // The caller drops the final newline; after a here-document's delimiter
  // line one must stay.
  if (!tree.cls.empty() && !tree.cls.back().heredocs.empty()) out += '\n';
  return out;
}

// A file's text, its path recorded in files_read for the dependency file.
std::string read_file(const std::string& path) {
  std::string text = import_file(path);
  if (std::find(files_read.begin(), files_read.end(), path) == files_read.end())
    files_read.push_back(path);
  return text;
}

std::string expand_file(const std::string& path, const std::string& quote, int depth, bool first) {
  source_scope scope(source_scope::included, path, quote + read_file(path) + quote);
  return generate_inline(scope.parse(), depth, first);
}

// The words of a linker command that are not its options; an unknown option is
// reported under the command's name.
std::vector<std::string> command_words(vesk::option_set& opts, const char* command,
                                       std::vector<std::string> words) {
  try {
    return opts.process(std::move(words), false, true, false);
  } catch (const vesk::option_error& e) {
    throw std::runtime_error(std::string(command) + ": " + e.what());
  }
}

}  // namespace

bool add_include(const std::string& path) {
  std::string key = canonical_key(path);
  if (std::find(included.begin(), included.end(), key) != included.end()) return false;
  included.push_back(std::move(key));
  return true;
}

std::string generate_include(std::vector<std::string> words, int depth) {
  vesk::option_set opts = create_include_opts();
  std::vector<std::string> files = command_words(opts, "%include", std::move(words));
  bool raw = opts.find('r')->activated;
  bool force = opts.find('f')->activated;
  std::string quote = opts.find('s')->activated ? "'" : opts.find('d')->activated ? "\"" : "";


  std::string result;
  bool first = true;
  for (const std::string& path : listed_files(files)) {
    if (!force && !add_include(path)) continue;
    if (raw) {
      result += read_file(path);
      continue;
    }
    std::string key = force ? canonical_key(path) : included.back();
    check_cycle(path, key);
    expanding.push_back({path, key});
    try {
      result += expand_file(path, quote, depth, first);
    } catch (...) {
      expanding.pop_back();
      throw;
    }
    expanding.pop_back();
    first = false;
  }
  if (!raw) drop_final_newline(result);
  return result;
}

std::string concatargs(const std::vector<std::string>& words) {
  std::string out;
  for (size_t i = 0; i < words.size(); i++) {
    if (i > 0) out += ' ';
    out += words[i];
  }
  return out;
}

std::string generate_resolve(std::vector<std::string> words, int depth) {
  vesk::option_set opts = create_resolve_opts();
  std::string command = concatargs(command_words(opts, "%resolve", std::move(words)));
  vesk::run_result run = vesk::shp("exec " + command);
  if (!opts.find('f')->activated && run.status != 0)
    throw std::runtime_error(
        strf("command `%s` returned %u", command.c_str(), static_cast<unsigned>(run.status)));
  std::string& out = run.output;
  while (!out.empty() && out.back() == '\n') out.pop_back();
  if (!opts.find('p')->activated) return out;
  // Errors in the output are reported under the main script's name, after a line
  // naming the %resolve command that printed it.
  source_scope scope(source_scope::resolved, g_origin, std::move(out));
  std::string text = generate_inline(scope.parse(), depth, true);
  drop_final_newline(text);
  return text;
}
