// The tree's containers and its arena.
#include <gtest/gtest.h>

#include <cstring>
#include <memory_resource>
#include <optional>
#include <string>
#include <vector>

#include "parse.hpp"
#include "tree_memory.hpp"

namespace {

// Makes `memory` the default resource while it lives.
class using_memory {
 public:
  explicit using_memory(std::pmr::memory_resource* memory)
      : outer_(std::pmr::set_default_resource(memory)) {}
  ~using_memory() { std::pmr::set_default_resource(outer_); }
  using_memory(const using_memory&) = delete;
  using_memory& operator=(const using_memory&) = delete;

 private:
  std::pmr::memory_resource* outer_;
};

// A text long enough that a string holds it on the heap.
std::string item(int k) { return "an item long enough for the heap, number " + std::to_string(k); }

// The tree of `text` parsed into `arena` and copied onto the heap; the arena is
// then released and its memory written over, as the next trees would, so that
// whatever the copy still held of it shows.
block copied_out_of(tree_arena& arena, const std::string& text) {
  block copy;
  {
    using_memory use(&arena);
    block tree = parse(text.c_str(), static_cast<uint32_t>(text.size()), {});
    using_memory heap(std::pmr::new_delete_resource());
    copy = tree;
  }
  arena.release();
  std::memset(arena.take(60000), 0x5a, 60000);
  return copy;
}

TEST(TreeVector, EditsKeepItemsInOrder) {
  tree_arena arena;
  for (bool in_arena : {false, true}) {
    SCOPED_TRACE(in_arena ? "arena" : "heap");
    std::optional<using_memory> use;
    if (in_arena) use.emplace(&arena);
    tree_vector<std::string> v;
    EXPECT_TRUE(v.empty());
    EXPECT_EQ(v.begin(), v.end());
    std::vector<std::string> expected;
    for (int k = 0; k < 100; k++) {
      v.push_back(item(k));
      expected.push_back(item(k));
    }
    const std::vector<std::string> middle = {item(-1), item(-2)};
    v.insert(v.begin() + 10, middle.begin(), middle.end());
    expected.insert(expected.begin() + 10, middle.begin(), middle.end());
    v.insert(v.begin(), item(-3));
    expected.insert(expected.begin(), item(-3));
    v.resize(50);
    expected.resize(50);
    v.pop_back();
    expected.pop_back();
    v.resize(52);
    expected.resize(52);
    ASSERT_EQ(v.size(), expected.size());
    for (size_t k = 0; k < v.size(); k++) EXPECT_EQ(v[k], expected[k]) << k;
    EXPECT_EQ(v.back(), "");
    EXPECT_THROW((void)v.at(52), std::out_of_range);

    tree_vector<std::string> copy = v;
    EXPECT_EQ(copy, v);
    tree_vector<std::string> moved = std::move(copy);
    EXPECT_TRUE(copy.empty());
    EXPECT_EQ(moved, v);
    moved = tree_vector<std::string>{item(7)};
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(moved[0], item(7));
    arena.release();
  }
}

// An item added as a copy of one of the vector's own keeps its text when the
// vector moves its items to grow.
TEST(TreeVector, AddsACopyOfItsOwnItem) {
  tree_arena arena;
  for (bool in_arena : {false, true}) {
    SCOPED_TRACE(in_arena ? "arena" : "heap");
    std::optional<using_memory> use;
    if (in_arena) use.emplace(&arena);
    tree_vector<std::string> v;
    v.push_back(item(0));
    for (int k = 0; k < 10; k++) {
      // Another allocation after it, so that the vector cannot grow in place.
      tree_vector<std::string> after{item(k)};
      v.push_back(v.front());
      v.emplace_back(v.back());
    }
    ASSERT_EQ(v.size(), 21u);
    for (const std::string& text : v) EXPECT_EQ(text, item(0));
  }
}

TEST(TreeVector, GrowsInPlaceAtTheArenaEnd) {
  tree_arena arena;
  using_memory use(&arena);
  tree_vector<int> v;
  v.push_back(1);
  const int* first = v.data();
  v.push_back(2);
  v.push_back(3);
  EXPECT_EQ(v.data(), first);  // each growth was the arena's last allocation
  tree_vector<int> other{9};
  v.push_back(4);
  v.push_back(5);
  EXPECT_NE(v.data(), first);  // moved past the other vector
  EXPECT_EQ(v, (tree_vector<int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(other, tree_vector<int>{9});
}

// A vector too large for the arena to keep what it leaves as it grows takes
// the heap, where it outlives the arena's memory.
TEST(TreeVector, LongOnesTakeTheHeap) {
  tree_arena arena;
  tree_vector<int> v;
  {
    using_memory use(&arena);
    for (int k = 0; k < 100000; k++) v.push_back(k);
  }
  arena.release();
  std::memset(arena.take(60000), 0x5a, 60000);
  ASSERT_EQ(v.size(), 100000u);
  for (int k = 0; k < 100000; k++) ASSERT_EQ(v[k], k);
}

// Long lists and words, at the top of the text, where a list takes the memory
// that the parser gathered its items in, and inside a substitution, where it
// takes a copy: each keeps its items in order, whole after the arena's memory
// is used again.
TEST(TreeArena, LongListsKeepTheirItems) {
  std::string words = "echo";
  for (int k = 0; k < 3000; k++)
    words += " w" + std::to_string(k) + " $(x" + std::to_string(k) + ")";
  std::string lists;
  for (int k = 0; k < 3000; k++) lists += "l" + std::to_string(k) + "\n";
  for (const std::string& text :
       {words + "\n", "a $(" + words + ")\n", lists, "a $(" + lists + ")\n"}) {
    SCOPED_TRACE(text.substr(0, 20));
    tree_arena arena;
    block copy = copied_out_of(arena, text);
    const bool inner = text[0] == 'a';
    const block& top = inner ? *copy.cls[0].pls[0].cmds[0].args.args[1].sa[1].sbsh : copy;
    if (text.find("echo") != std::string::npos) {
      const tree_vector<arg>& got = top.cls[0].pls[0].cmds[0].args.args;
      ASSERT_EQ(got.size(), 6001u);
      for (int k = 0; k < 3000; k++) {
        ASSERT_EQ(got[1 + 2 * k].raw, "w" + std::to_string(k));
        ASSERT_EQ(got[2 + 2 * k].raw, "$(x" + std::to_string(k) + ")");
        ASSERT_EQ(got[2 + 2 * k].sa[1].sbsh->cls[0].pls[0].cmds[0].args.args[0].raw,
                  "x" + std::to_string(k));
      }
    } else {
      ASSERT_EQ(top.cls.size(), 3000u);
      for (int k = 0; k < 3000; k++)
        ASSERT_EQ(top.cls[k].pls[0].cmds[0].args.args[0].raw, "l" + std::to_string(k));
    }
  }
}

TEST(TreeArena, HandsOutAlignedMemoryAndReusesItsFirstBlock) {
  tree_arena arena;
  void* first = arena.take(24);
  std::memset(first, 1, 24);
  // Larger than any block so far, and aligned wider than the arena's own.
  void* large = arena.allocate(1 << 20, 64);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(large) % 64, 0u);
  std::memset(large, 2, 1 << 20);
  void* odd = arena.allocate(3, 1);
  void* after = arena.take(8);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(after) % 8, 0u);
  EXPECT_NE(odd, after);
  arena.release();
  EXPECT_EQ(arena.take(24), first);
}

// A node made in an arena or on the heap is freed where it was made: the
// sanitizer build tells a node given to the heap that it did not come from.
TEST(TreePtr, CopiesWhatItHolds) {
  tree_arena arena;
  for (bool in_arena : {false, true}) {
    SCOPED_TRACE(in_arena ? "arena" : "heap");
    std::optional<using_memory> use;
    if (in_arena) use.emplace(&arena);
    tree_ptr<std::string> none;
    EXPECT_FALSE(none);
    EXPECT_EQ(none.get(), nullptr);
    tree_ptr<std::string> p;
    p.make(item(1));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p.get()) % 8, 0u);
    tree_ptr<std::string> copy = p;
    *copy += "!";
    EXPECT_EQ(*p, item(1));
    EXPECT_EQ(*copy, item(1) + "!");
    // A node of the heap, copied while an arena is the default, and back.
    std::optional<using_memory> other;
    if (in_arena)
      other.emplace(std::pmr::new_delete_resource());
    else
      other.emplace(&arena);
    tree_ptr<std::string> across = copy;
    across.make(item(2));
    other.reset();
    EXPECT_EQ(*across, item(2));
    across = p;
    EXPECT_EQ(*across, item(1));
    tree_ptr<std::string> moved = std::move(copy);
    EXPECT_FALSE(copy);
    EXPECT_EQ(*moved, item(1) + "!");
    moved = none;
    EXPECT_FALSE(moved);
  }
}

// A tree copied from one that an arena holds keeps nothing of the arena, whose
// memory the next trees take.
TEST(TreeArena, CopiesOfItsTreesLiveOnWithout) {
  const std::string text = "a $(b \"$(c d)\" | e) f && g <<E\nbody\nE\nh() { i; }\n";
  tree_arena arena;
  block copy = copied_out_of(arena, text);
  block expected = parse(text.c_str(), static_cast<uint32_t>(text.size()), {});
  ASSERT_EQ(copy.cls.size(), expected.cls.size());
  const block& sub = *copy.cls[0].pls[0].cmds[0].args.args[1].sa[1].sbsh;
  EXPECT_EQ(sub.cls[0].pls[0].cmds[0].args.args[1].raw, "\"$(c d)\"");
  EXPECT_EQ(copy.cls[0].heredocs, expected.cls[0].heredocs);
  EXPECT_EQ(copy.cls[1].pls[0].cmds[0].parts().shebang, "h");
}

}  // namespace
