// Tree operations that do not produce text.
#include "struc.hpp"

// Copies, reads and extends the nodes of the tree without producing text. A block's parts are made
// on the first call of `add_parts`, and a copied arg that owns its text gets views into its own
// copy.
block::block() = default;
block::block(const block&) = default;
block::block(block&&) noexcept = default;
block& block::operator=(const block&) = default;
block& block::operator=(block&&) noexcept = default;
block::~block() = default;

const compound_parts& block::parts() const {
  // Blocks without parts share this one empty value, so reading allocates nothing.
  static const compound_parts none;
  return more ? *more : none;
}

compound_parts& block::add_parts() { return more ? *more : more.make(); }

arg::arg(const arg& other) : raw(other.raw), sa(other.sa) {
  if (!other.own) return;
  own = std::make_unique<std::string>(*other.own);
  // The views into the other's text move to the same places in this one's.
  const char* from = other.own->data();
  // A view 3 bytes into the other's string lands 3 bytes into the copy; left alone, it would
  // dangle once the other is freed.
  auto moved = [&](std::string_view text) {
    return std::string_view(own->data() + (text.data() - from), text.size());
  };
  raw = moved(raw);
  for (subarg& piece : sa)
    if (piece.type == subarg::string) piece.val = moved(piece.val);
}

arg& arg::operator=(const arg& other) {
  if (this != &other) *this = arg(other);
  return *this;
}

block* block::single_cmd() {
  if (type != subshell || cls.size() != 1) return nullptr;
  condlist& list = cls[0];
  if (list.pls.size() != 1 || list.pls[0].cmds.size() != 1) return nullptr;
  block& only = list.pls[0].cmds[0];
  return only.type == cmd ? &only : nullptr;
}

const block* block::single_cmd() const { return const_cast<block*>(this)->single_cmd(); }

std::vector<std::string> arglist::strargs(uint32_t start) const {
  std::vector<std::string> out;
  for (size_t i = start; i < args.size(); i++) out.emplace_back(args[i].raw);
  return out;
}

void condlist::add(const pipeline& pl, bool or_op) { add(pipeline(pl), or_op); }

void condlist::add(pipeline&& pl, bool or_op) {
  // The first pipeline has none before it, so its `or_op` is dropped: three pipelines add two
  // entries.
  if (!pls.empty()) or_ops.push_back(or_op);
  pls.push_back(std::move(pl));
}
