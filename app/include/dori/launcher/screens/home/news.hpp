#pragma once
// Home's news cover.

#include <vector>

#include "dori/core/json.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::home::news {

// The newest published posts of the feed (empty: none).
std::vector<dori_core::Json> latest_post(const dori_core::Json& feed);
// The cover card of a post.
dori_ui::node::NodeId cover(dori_ui::ui::Ui& ui, const dori_core::Json& post);

}  // namespace dori_launcher::screens::home::news
