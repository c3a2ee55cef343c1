// The bound on the bytes that the linker commands of one link insert.
#include "budget.hpp"

#include <stdexcept>

#include "parse.hpp"

void link_budget::insert(size_t size, const char* command, const std::string& what) {
  if (size > bytes_left()) overflow(command, what);
  inserted_ += size;
}

void link_budget::overflow(const char* command, const std::string& what) const {
  throw std::runtime_error(strf("%s: the texts of linker commands pass %zu MiB in one link, at %s",
                                command, max_link_bytes >> 20, what.c_str()));
}
