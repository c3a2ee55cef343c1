#pragma once
// The containers of the syntax tree, a vector and an owning pointer of one word
// each, and the arena that most trees take their memory from. A container
// allocates from the `tree_arena` that is the default memory resource at the
// time (the parser's reader makes one so while it reads), which drops its
// memory whole, or else from the heap; a header before the items tells which.
// An empty vector and a null pointer allocate nothing.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <memory_resource>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

/// Memory handed out from one block after the other and dropped at once: the
/// first block stays for the next use. While one is the default memory
/// resource, the tree's containers take their memory from it; no other
/// resource but the heap's may be the default while trees are made or dropped.
class tree_arena final : public std::pmr::memory_resource {
 public:
  tree_arena();
  tree_arena(const tree_arena&) = delete;
  tree_arena& operator=(const tree_arena&) = delete;

  /// Drops what was handed out, keeping the first block.
  void release();
  /// `bytes`, a multiple of 8, aligned to 8.
  void* take(size_t bytes) {
    if (bytes > static_cast<size_t>(end_ - next_)) return grow(bytes);
    void* at = next_;
    next_ += bytes;
    return at;
  }
  /// As `take`, but nullptr for more than `large` bytes.
  void* take_unless_large(size_t bytes, size_t large) {
    if (bytes > large) [[unlikely]]
      return nullptr;
    return take(bytes);
  }
  /// Grows the allocation of `bytes` at `at` by `more`, both multiples of 8,
  /// where it stands when it is the last one handed out and room is left
  /// after it; whether it did.
  bool extend(void* at, size_t bytes, size_t more) {
    if (static_cast<std::byte*>(at) + bytes != next_ || more > static_cast<size_t>(end_ - next_))
      return false;
    next_ += more;
    return true;
  }

 private:
  void* do_allocate(size_t bytes, size_t alignment) override;
  void do_deallocate(void*, size_t, size_t) override {}
  bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override {
    return this == &other;
  }
  // Takes `bytes` from a new block; apart, so that the path that has room
  // stays short.
  [[gnu::noinline]] void* grow(size_t bytes);
  // Starts a block that holds `bytes` and more.
  void start_block(size_t bytes);

  std::vector<std::unique_ptr<std::byte[]>> blocks_;
  std::byte* next_ = nullptr;
  std::byte* end_ = nullptr;
};

namespace tree_memory_detail {

/// What stands before the items of an allocation.
struct alignas(8) header {
  uint32_t size;
  uint32_t capacity : 31;
  uint32_t heap : 1;  ///< from the heap, else from an arena
};

/// The bytes that `count` items of `item_size` bytes take after a header.
constexpr size_t bytes_of(size_t count, size_t item_size) {
  return (count * item_size + 7) & ~size_t{7};
}
/// The allocations that the heap makes even while an arena is the default:
/// an arena keeps the memory that a vector leaves when it grows, which for a
/// long list or word would be as much as the vector holds, and the heap gets
/// it back.
constexpr size_t large_size = 32 * 1024;
/// The heap's resource, which is the default one unless an arena is. No tree
/// is made while statics are initialized.
extern std::pmr::memory_resource* const heap_memory;
/// An allocation of `bytes` from the heap, with its header.
header* heap_allocate(size_t bytes, uint32_t capacity);
/// Room for `count` items of `item_size` bytes after a header, whose `size`
/// is 0 and `capacity` `count`.
inline header* allocate(size_t count, size_t item_size) {
  const size_t bytes = sizeof(header) + bytes_of(count, item_size);
  const auto capacity = static_cast<uint32_t>(count);
  std::pmr::memory_resource* memory = std::pmr::get_default_resource();
  if (memory != heap_memory)
    if (void* at = static_cast<tree_arena*>(memory)->take_unless_large(bytes, large_size))
      return ::new (at) header{0, capacity, false};
  return heap_allocate(bytes, capacity);
}
/// Gives back the allocation of `h`.
inline void deallocate(header* h) {
  if (h->heap) ::operator delete(h);
}
/// Makes room for `count` items of `item_size` bytes in the allocation of
/// `h`, which holds fewer, where it stands; whether it did.
bool extend(header* h, size_t count, size_t item_size);

}  // namespace tree_memory_detail

/// A vector of tree nodes: one pointer, to a header and the elements.
template <class T>
class tree_vector {
  using header = tree_memory_detail::header;

 public:
  using value_type = T;
  using size_type = size_t;
  using iterator = T*;
  using const_iterator = const T*;
  using reference = T&;
  using const_reference = const T&;

  tree_vector() noexcept = default;
  tree_vector(std::initializer_list<T> items) : tree_vector(items.begin(), items.end()) {}
  template <class It>
  tree_vector(It first, It last) {
    if (first == last) return;
    reserve(static_cast<size_t>(std::distance(first, last)));
    for (; first != last; ++first) emplace_back(*first);
  }
  /// The vector of the items in `h`, an allocation of `heap_allocate` whose
  /// `size` items are made, which it takes.
  static tree_vector adopt(header* h) noexcept {
    tree_vector out;
    out.h_ = h;
    return out;
  }
  tree_vector(const tree_vector& other) : tree_vector(other.begin(), other.end()) {}
  tree_vector(tree_vector&& other) noexcept : h_(std::exchange(other.h_, nullptr)) {}
  tree_vector& operator=(const tree_vector& other) {
    if (this != &other) *this = tree_vector(other);
    return *this;
  }
  tree_vector& operator=(tree_vector&& other) noexcept {
    if (this != &other) {
      drop();
      h_ = std::exchange(other.h_, nullptr);
    }
    return *this;
  }
  ~tree_vector() { drop(); }

  size_t size() const noexcept { return h_ != nullptr ? h_->size : 0; }
  bool empty() const noexcept { return size() == 0; }
  size_t capacity() const noexcept { return h_ != nullptr ? h_->capacity : 0; }

  T* data() noexcept { return h_ != nullptr ? elements() : nullptr; }
  const T* data() const noexcept { return h_ != nullptr ? elements() : nullptr; }
  T* begin() noexcept { return data(); }
  T* end() noexcept { return data() + size(); }
  const T* begin() const noexcept { return data(); }
  const T* end() const noexcept { return data() + size(); }
  const T* cbegin() const noexcept { return begin(); }
  const T* cend() const noexcept { return end(); }

  T& operator[](size_t k) noexcept { return elements()[k]; }
  const T& operator[](size_t k) const noexcept { return elements()[k]; }
  T& at(size_t k) {
    check(k);
    return elements()[k];
  }
  const T& at(size_t k) const {
    check(k);
    return elements()[k];
  }
  T& front() noexcept { return elements()[0]; }
  const T& front() const noexcept { return elements()[0]; }
  T& back() noexcept { return elements()[h_->size - 1]; }
  const T& back() const noexcept { return elements()[h_->size - 1]; }

  void reserve(size_t count) {
    if (count > capacity()) move_to(count);
  }

  template <class... Args>
  T& emplace_back(Args&&... args) {
    if (size() == capacity()) return grow_and_add(std::forward<Args>(args)...);
    T* at = ::new (static_cast<void*>(elements() + h_->size)) T(std::forward<Args>(args)...);
    h_->size++;
    return *at;
  }
  /// Replaces the items with those from `first` to `last`.
  template <class It>
  void assign(It first, It last) {
    *this = tree_vector(first, last);
  }
  void push_back(const T& item) { emplace_back(item); }
  void push_back(T&& item) { emplace_back(std::move(item)); }
  void pop_back() noexcept {
    h_->size--;
    std::destroy_at(elements() + h_->size);
  }

  /// Inserts the items from `first` to `last` before `at`.
  template <class It>
  T* insert(const T* at, It first, It last) {
    const size_t offset = static_cast<size_t>(at - begin());
    const size_t old_size = size();
    for (; first != last; ++first) emplace_back(*first);
    std::rotate(begin() + offset, begin() + old_size, end());
    return begin() + offset;
  }
  T* insert(const T* at, T item) {
    const size_t offset = static_cast<size_t>(at - begin());
    emplace_back(std::move(item));
    std::rotate(begin() + offset, end() - 1, end());
    return begin() + offset;
  }

  /// Shortens to `count` items, or adds default ones up to it.
  void resize(size_t count) {
    while (size() > count) pop_back();
    if (count > size()) reserve(count);
    while (size() < count) emplace_back();
  }
  void clear() noexcept {
    while (size() > 0) pop_back();
  }

  bool operator==(const tree_vector& other) const {
    return std::equal(begin(), end(), other.begin(), other.end());
  }

 private:
  T* elements() const noexcept { return reinterpret_cast<T*>(h_ + 1); }
  void check(size_t k) const {
    if (k >= size()) throw std::out_of_range("tree_vector index out of range");
  }

  // Doubles the room and adds the item made of `args`, which is made before the
  // items move, since `args` may name one of them.
  template <class... Args>
  T& grow_and_add(Args&&... args) {
    const size_t count = std::max<size_t>(1, 2 * capacity());
    if (h_ == nullptr || !tree_memory_detail::extend(h_, count, sizeof(T))) {
      header* fresh = tree_memory_detail::allocate(count, sizeof(T));
      T* items = reinterpret_cast<T*>(fresh + 1);
      try {
        ::new (static_cast<void*>(items + size())) T(std::forward<Args>(args)...);
      } catch (...) {
        tree_memory_detail::deallocate(fresh);
        throw;
      }
      if (h_ != nullptr) {
        std::uninitialized_move(begin(), end(), items);
        fresh->size = h_->size;
        drop();
      }
      h_ = fresh;
      return items[h_->size++];
    }
    T* at = ::new (static_cast<void*>(elements() + h_->size)) T(std::forward<Args>(args)...);
    h_->size++;
    return *at;
  }

  // Moves the items to a new allocation with room for `count`.
  void move_to(size_t count) {
    static_assert(alignof(T) <= alignof(header) && sizeof(header) % alignof(T) == 0);
    if (h_ != nullptr && tree_memory_detail::extend(h_, count, sizeof(T))) return;
    header* fresh = tree_memory_detail::allocate(count, sizeof(T));
    if (h_ != nullptr) {
      std::uninitialized_move(begin(), end(), reinterpret_cast<T*>(fresh + 1));
      fresh->size = h_->size;
      drop();
    }
    h_ = fresh;
  }

  void drop() noexcept {
    if (h_ == nullptr) return;
    std::destroy(begin(), end());
    tree_memory_detail::deallocate(std::exchange(h_, nullptr));
  }

  header* h_ = nullptr;
};

/// An owning pointer to one tree node, which a copy copies.
template <class T>
class tree_ptr {
  using header = tree_memory_detail::header;

 public:
  tree_ptr() noexcept = default;
  tree_ptr(const tree_ptr& other) {
    if (other) make(*other);
  }
  tree_ptr(tree_ptr&& other) noexcept : h_(std::exchange(other.h_, nullptr)) {}
  tree_ptr& operator=(const tree_ptr& other) {
    if (this != &other) *this = tree_ptr(other);
    return *this;
  }
  tree_ptr& operator=(tree_ptr&& other) noexcept {
    if (this != &other) {
      reset();
      h_ = std::exchange(other.h_, nullptr);
    }
    return *this;
  }
  ~tree_ptr() { reset(); }

  /// Replaces what it holds with a T made of `args`.
  template <class... Args>
  T& make(Args&&... args) {
    header* fresh = tree_memory_detail::allocate(1, sizeof(T));
    try {
      ::new (static_cast<void*>(fresh + 1)) T(std::forward<Args>(args)...);
    } catch (...) {
      tree_memory_detail::deallocate(fresh);
      throw;
    }
    reset();
    h_ = fresh;
    return *get();
  }
  void reset() noexcept {
    if (h_ == nullptr) return;
    std::destroy_at(get());
    tree_memory_detail::deallocate(std::exchange(h_, nullptr));
  }

  T* get() const noexcept { return h_ != nullptr ? reinterpret_cast<T*>(h_ + 1) : nullptr; }
  T& operator*() const noexcept { return *get(); }
  T* operator->() const noexcept { return get(); }
  explicit operator bool() const noexcept { return h_ != nullptr; }

 private:
  header* h_ = nullptr;
};
