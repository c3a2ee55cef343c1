// The allocations of the tree's containers.
#include "tree_memory.hpp"

namespace tree_memory_detail {

header* allocate(size_t count, size_t elem_size) {
  std::pmr::memory_resource* memory = std::pmr::get_default_resource();
  void* at = memory->allocate(sizeof(header) + count * elem_size, alignof(header));
  return ::new (at) header{memory, 0, static_cast<uint32_t>(count)};
}

void deallocate(header* h, size_t elem_size) {
  h->memory->deallocate(h, sizeof(header) + h->capacity * elem_size, alignof(header));
}

}  // namespace tree_memory_detail
