#pragma once
// The small node builders the Profiles page's parts share.

#include <string>
#include <string_view>

#include "dori/ui/css/values.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/ui/layout/area.hpp"

namespace dori_launcher::screens::library {

using dori_ui::layout::kGrowAlways;

// A Label with the class "label" and `cls`.
inline dori_ui::node::NodeId label(dori_ui::ui::Ui& ui, std::string_view cls, std::string_view text) {
  return ui.label(dori_ui::node::kLabel, "Label", {"label", std::string(cls)}, text);
}

// An empty Region that takes the spare width.
inline dori_ui::node::NodeId spacer(dori_ui::ui::Ui& ui) {
  const dori_ui::node::NodeId gap = ui.region();
  ui.set_hgrow(gap, kGrowAlways);
  return gap;
}

}  // namespace dori_launcher::screens::library
