#pragma once
// The staff's post editor page.

#include <optional>

#include "dori/core/json.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::news::editor {

// The editor's page for a copy of the post, or for a new post without one;
// the caller shows it. For now a page with the way back to News.
dori_ui::node::NodeId build(dori_ui::ui::Ui& ui, const std::optional<dori_core::Json>& post);

}  // namespace dori_launcher::screens::news::editor
