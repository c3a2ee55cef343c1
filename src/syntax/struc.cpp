// Tree operations that do not produce text.
#include "struc.hpp"

block::block() = default;
block::block(const block& other)
    : type(other.type),
      keyword(other.keyword),
      pos(other.pos),
      heredocs(other.heredocs),
      cls(other.cls),
      args(other.args),
      shebang(other.shebang),
      more(other.more ? std::make_unique<compound_parts>(*other.more) : nullptr) {}
block::block(block&&) noexcept = default;
block& block::operator=(const block& other) {
  if (this != &other) *this = block(other);
  return *this;
}
block& block::operator=(block&&) noexcept = default;
block::~block() = default;

const compound_parts& block::parts() const {
  static const compound_parts none;
  return more ? *more : none;
}

compound_parts& block::add_parts() {
  if (!more) more = std::make_unique<compound_parts>();
  return *more;
}

subarg::subarg(const subarg& other)
    : type(other.type),
      val(other.val),
      sbsh(other.sbsh ? std::make_unique<block>(*other.sbsh) : nullptr) {}

subarg& subarg::operator=(const subarg& other) {
  if (this != &other) *this = subarg(other);
  return *this;
}

piece_list::piece_list(const piece_list& other) {
  if (other.pieces_ != nullptr)
    pieces_ = std::pmr::polymorphic_allocator<>().new_object<tree_vector<subarg>>(*other.pieces_);
}

piece_list& piece_list::operator=(const piece_list& other) {
  if (this != &other) *this = piece_list(other);
  return *this;
}

piece_list& piece_list::operator=(piece_list&& other) noexcept {
  std::swap(pieces_, other.pieces_);
  return *this;
}

// The vector goes back to the resource it was made from, which it holds.
void piece_list::drop() { pieces_->get_allocator().delete_object(pieces_); }

arg::arg(const arg& other) : raw(other.raw), sa(other.sa) {
  if (!other.own) return;
  own = std::make_unique<std::string>(*other.own);
  // The views into the other's text move to the same places in this one's.
  const char* from = other.own->data();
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
  if (!pls.empty()) or_ops.push_back(or_op);
  pls.push_back(std::move(pl));
}
