#pragma once
// The reads of variables whose values change when a sourced file is inlined.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class block;
class condlist;

/// One read: the variable's name ("$0" for the script's name) and the byte
/// index in the text of the '$' that reads it, or of the name in arithmetic.
struct changing_read {
  std::string name;
  uint32_t at;
};

/// The reads of BASH_SOURCE, FUNCNAME, LINENO and $0 in `tree`, parsed from
/// `text`, where the shell expands them: unquoted or in double quotes, in words,
/// substitutions, arithmetic and here-documents with an unquoted delimiter; not
/// in single quotes, after a backslash or in a quoted here-document. The file
/// name of a `source` command that names a file known at link time is left out.
/// In text order.
std::vector<changing_read> changing_reads(const block& tree, const std::string& text);

/// The same reads in a text read one top-level list at a time: each list is
/// added in turn, and `found` gives the reads of them all.
class changing_read_search {
 public:
  explicit changing_read_search(const std::string& text);
  ~changing_read_search();
  changing_read_search(const changing_read_search&) = delete;
  changing_read_search& operator=(const changing_read_search&) = delete;
  void add(const condlist& cl);
  std::vector<changing_read> found();

 private:
  struct finder;
  std::unique_ptr<finder> finder_;
};
