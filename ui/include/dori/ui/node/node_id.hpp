#pragma once
// The handle of a node: a slot index and the generation of the node that
// lives in it. A handle whose slot is free or holds a later generation is
// stale; every operation of the Ui ignores stale handles.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>

namespace dori_ui::node {

struct NodeId {
  std::uint32_t index = 0;
  // Slots start at generation 1, so a default handle is never live.
  std::uint32_t generation = 0;

  friend bool operator==(const NodeId&, const NodeId&) = default;
};

// "NodeId { index: 3, generation: 1 }"
std::ostream& operator<<(std::ostream& out, const NodeId& id);

}  // namespace dori_ui::node

template <>
struct std::hash<dori_ui::node::NodeId> {
  std::size_t operator()(const dori_ui::node::NodeId& id) const noexcept {
    return std::hash<std::uint64_t>{}((std::uint64_t{id.generation} << 32) | id.index);
  }
};
