// Linked into the executable only when it allocates with mimalloc: the
// throwing forms of operator new, and the choice of large pages. The
// library's own operator new aborts the process when memory runs out, where
// the program reports "out of memory" and exits 1. The forms that do not
// throw, and delete, stay the library's.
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

namespace {

// Large (2 MiB) pages, where the system grants them, cut the page faults of
// a link by a factor of 15 and its time by a twentieth (bench/RESULTS.md);
// chosen here, so that no environment variable is needed.
const bool large_pages = [] {
  mi_option_set_enabled(mi_option_large_os_pages, true);
  return true;
}();

}  // namespace
