#pragma once
// How an icon and a toast look in the node tree: an icon's outline and
// stroke colour, and the icon of the toast that shows a line of text.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "dori/launcher/widgets/color_field.hpp"
#include "dori/ui/color.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::testing {

// The outline and the stroke colour ("#RRGGBB") of the one icon under a
// node; empty when there is not exactly one.
inline std::pair<std::string, std::string> icon_under(dori_ui::ui::Ui& ui, dori_ui::node::NodeId node) {
  const auto paths = ui.lookup_all(node, "SVGPath");
  if (paths.size() != 1) return {};
  const dori_ui::node::Node* path = ui.node(paths[0]);
  const auto* shape = path->kind.get<dori_ui::node::Shape>();
  const auto* outline = shape ? std::get_if<dori_ui::node::SvgPath>(&shape->geometry) : nullptr;
  const auto& stroke = path->style.get().stroke;
  const auto* colour = stroke && *stroke ? std::get_if<dori_ui::color::Color>(&**stroke) : nullptr;
  return {outline && outline->path ? std::string(*outline->path) : "",
          colour ? screens::dori_color_picker::hex_text(*colour) : ""};
}

// The icon (outline, colour) of the toast under `root` whose line reads
// `text`; none while no such toast shows.
inline std::optional<std::pair<std::string, std::string>> toast_icon(dori_ui::ui::Ui& ui, dori_ui::node::NodeId root,
                                                                     std::string_view text) {
  for (const dori_ui::node::NodeId row : ui.lookup_all(root, ".toast")) {
    const auto parts = ui.children(row);
    if (parts.size() == 2 && ui.text(parts[1]) == text) return icon_under(ui, parts[0]);
  }
  return std::nullopt;
}

// The icon a toast of `icon` in `colour` ("#RRGGBB") shows.
inline std::pair<std::string, std::string> toast_icon_of(dori_ui::ui::Ui& ui, std::string_view icon,
                                                         const std::string& colour) {
  const dori_ui::node::NodeId reference = ui.icon(icon, dori_ui::color::Color::parse(colour), 15, 2);
  auto look = icon_under(ui, reference);
  ui.destroy(reference);
  return look;
}

}  // namespace dori_launcher::testing
