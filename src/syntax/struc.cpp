// Tree operations that do not produce text.
#include "struc.hpp"

block::block() = default;
block::block(const block&) = default;
block::block(block&&) noexcept = default;
block& block::operator=(const block&) = default;
block& block::operator=(block&&) noexcept = default;
block::~block() = default;

const compound_parts& block::parts() const {
  static const compound_parts none;
  return more ? *more : none;
}

compound_parts& block::add_parts() { return more ? *more : more.make(); }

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
  for (size_t i = start; i < args.size(); i++) out.push_back(args[i].raw);
  return out;
}

void condlist::add(const pipeline& pl, bool or_op) { add(pipeline(pl), or_op); }

void condlist::add(pipeline&& pl, bool or_op) {
  if (!pls.empty()) or_ops.push_back(or_op);
  pls.push_back(std::move(pl));
}
