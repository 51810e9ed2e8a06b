#pragma once
// The article view of a post: its cover, tag chip, date and author, title,
// summary and body blocks (headings, marked-up text, pictures with
// captions, callouts, lists, dividers and link buttons).

#include <optional>
#include <string>

#include "dori/core/json.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::news::news_ui {

// The whole article; a post that is no object renders with every key
// missing. The tree keeps no state of its own: asked again, it is built
// again.
dori_ui::node::NodeId article(dori_ui::ui::Ui& ui, const dori_core::Json& post);

// The node of one body block in the post's accent (already checked);
// none for a block that is no object or of no known type, and for a
// picture block without a picture name.
std::optional<dori_ui::node::NodeId> block(dori_ui::ui::Ui& ui, const dori_core::Json& block,
                                           const std::optional<std::string>& accent);

// Fits a body picture to its frame's width less 2, the frame taking the
// picture's height at that width and the clip both; a view without a
// picture clips to nothing and leaves the frame's sizes.
void fit_block_picture(dori_ui::ui::Ui& ui, dori_ui::node::NodeId frame, dori_ui::node::NodeId view,
                       dori_ui::node::NodeId clip);

}  // namespace dori_launcher::screens::news::news_ui
