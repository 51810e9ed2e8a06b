#pragma once
// A Ui dressed as the launcher dresses its window: the base and launcher
// sheets, the bundled fonts and one window of the size over an empty root.

#include <string_view>

#include "dori/launcher/common/res.hpp"
#include "dori/ui/css/sheets.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"
#include "shown_window.hpp"

namespace dori_bench {

// The window's root ("root" class, of the kind and type name), laid out.
// The node keeps a view of the type name: static text, such as a literal.
inline dori_ui::node::NodeId launcher_window(dori_ui::ui::Ui& ui, dori_ui::node::KindTag kind, std::string_view type,
                                             int width, int height) {
  ui.set_base_sheet(dori_ui::css::default_stylesheet());
  ui.add_stylesheet("launcher.css", dori_ui::css::embedded::launcher_css());
  dori_launcher::res::register_fonts();
  const dori_ui::node::NodeId root = ui.create(dori_ui::node::Kind::plain(kind), type, {"root"});
  show_in_window(ui, root, width, height);
  return root;
}

}  // namespace dori_bench
