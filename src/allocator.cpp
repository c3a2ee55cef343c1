// Linked into the executable only when it allocates with mimalloc: the
// throwing forms of operator new. The library's own abort the process when
// memory runs out, where the program reports "out of memory" and exits 1.
// The forms that do not throw, and delete, stay the library's.
#include <mimalloc.h>

#include <cstddef>
#include <new>

namespace {

void* allocated(void* p) {
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

}  // namespace

void* operator new(std::size_t size) { return allocated(mi_malloc(size)); }
void* operator new[](std::size_t size) { return allocated(mi_malloc(size)); }
void* operator new(std::size_t size, std::align_val_t alignment) {
  return allocated(mi_malloc_aligned(size, static_cast<std::size_t>(alignment)));
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
  return allocated(mi_malloc_aligned(size, static_cast<std::size_t>(alignment)));
}
