#pragma once
// Scroll positions carried over when content is rebuilt: measured before the
// swap, put back once the new scroll panes are laid out, and held while the
// content grows (`widgets::hold_scroll`).

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dori/launcher/widgets/scroll_hold.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::shell {

// Each scroll pane's (vertical, horizontal) offset in pixels, in walk order.
using ScrollOffsets = std::vector<widgets::ScrollOffset>;

namespace scroll_keeper {

using dori_ui::node::NodeId;

// The host's record of a keep, and its seq.
using Key = std::pair<NodeId, std::uint64_t>;

// Replaces the host's children with `content`, keeping the scroll positions
// of the panes under the host. A second keep within 3 s reuses the first
// positions.
void keep(dori_ui::ui::Ui& ui, NodeId host, NodeId content);
// Puts the offsets back on the panes under `node` on the next pulse, then
// forgets the key's record.
void restore_for(dori_ui::ui::Ui& ui, NodeId node, ScrollOffsets offsets, std::optional<Key> key = std::nullopt);
// Forgets the host's record and scrolls its panes to the top-left.
void restore(dori_ui::ui::Ui& ui, NodeId host);
ScrollOffsets measure(dori_ui::ui::Ui& ui, NodeId node);
// The ScrollPanes under the node, pre-order, their contents walked too.
std::vector<NodeId> scroll_panes(const dori_ui::ui::Ui& ui, NodeId node);
// The first non-blank Label text met breadth first within 400 nodes.
std::optional<std::string> page_key(const dori_ui::ui::Ui& ui, NodeId node);
// Removes the host's record when its seq is still `seq`.
void forget(NodeId host, std::uint64_t seq);

}  // namespace scroll_keeper
}  // namespace dori_launcher::shell
