// The tree's arena and the allocations of its containers.
#include "tree_memory.hpp"

namespace {

// The size of an arena's first block, which most lists' trees fit in.
constexpr size_t first_size = 64 * 1024;

}  // namespace

tree_arena::tree_arena() {
  blocks_.push_back(std::make_unique_for_overwrite<std::byte[]>(first_size));
  release();
}

void tree_arena::release() {
  blocks_.resize(1);
  next_ = blocks_[0].get();
  end_ = next_ + first_size;
}

void* tree_arena::do_allocate(size_t bytes, size_t alignment) {
  alignment = std::max<size_t>(alignment, 8);
  auto aligned = [&] {
    auto at = reinterpret_cast<uintptr_t>(next_);
    return (at + alignment - 1) & ~(alignment - 1);
  };
  const size_t taken = (bytes + 7) & ~size_t{7};
  if (aligned() + taken > reinterpret_cast<uintptr_t>(end_)) start_block(taken + alignment);
  const uintptr_t at = aligned();
  next_ = reinterpret_cast<std::byte*>(at + taken);
  return reinterpret_cast<void*>(at);
}

void* tree_arena::grow(size_t bytes) {
  start_block(bytes);
  return take(bytes);
}

// The blocks double in size up to 64 MiB. Each is aligned as operator new[]
// aligns, and every allocation from it takes a multiple of 8 bytes.
void tree_arena::start_block(size_t bytes) {
  size_t size = std::max(first_size << std::min<size_t>(blocks_.size(), 10), bytes);
  next_ = blocks_.emplace_back(std::make_unique_for_overwrite<std::byte[]>(size)).get();
  end_ = next_ + size;
}

namespace tree_memory_detail {

std::pmr::memory_resource* const heap_memory = std::pmr::new_delete_resource();

header* heap_allocate(size_t bytes, uint32_t capacity) {
  return ::new (::operator new(bytes)) header{0, capacity, true};
}

bool extend(header* h, size_t count, size_t item_size) {
  if (h->heap) return false;
  std::pmr::memory_resource* memory = std::pmr::get_default_resource();
  if (memory == heap_memory) return false;
  const size_t bytes = sizeof(header) + bytes_of(h->capacity, item_size);
  if (!static_cast<tree_arena*>(memory)->extend(
          h, bytes, bytes_of(count, item_size) - bytes_of(h->capacity, item_size)))
    return false;
  h->capacity = static_cast<uint32_t>(count) & 0x7fffffffu;
  return true;
}

}  // namespace tree_memory_detail
