#pragma once
// What the compound readers need of the command reader.
#include <cstdint>
#include <utility>
#include <vector>

#include "parse.hpp"
#include "scan.hpp"
#include "state.hpp"
#include "struc.hpp"

/// Reads the command at `i` of any kind into `out`, without the words after a
/// compound command; returns the index after it.
uint32_t read_command(block& out, const char* in, uint32_t size, uint32_t i);

/// Reads the lists of a body from `start` until `ends(p)` holds where a list
/// may start, or the text ends; `lists` gets them, and the index of that place
/// is returned. A list that ends on `stray` (unless '\0') is an error there.
template <class Ends>
uint32_t read_body(const char* in, uint32_t size, uint32_t start, Ends ends, char stray,
                   std::vector<condlist>& lists) {
  item_stack<condlist>& open_lists = parser_state::current().lists;
  const size_t base = open_lists.open();
  uint32_t p = skip_unread(in, size, start);
  while (p < size && !ends(p)) {
    auto [cl, end] = parse_condlist(in, size, p);
    open_lists.push(std::move(cl));
    p = skip_unread(in, size, end);
    if (stray != '\0' && p < size && in[p] == stray)
      fail_bash(strf("Unexpected token: '%c'", stray), in, size, p);
  }
  lists = open_lists.close(base);
  return p;
}
