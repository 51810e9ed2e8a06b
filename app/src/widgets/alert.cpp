#include "dori/launcher/widgets/alert.hpp"

#include "dori/ui/color.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::widgets {

dori_ui::dialog::DialogSpec alert(dori_ui::ui::Ui& ui, dori_ui::dialog::AlertKind kind) {
  struct Look {
    const char* icon;
    const char* colour;
  };
  const Look look = kind == 2   ? Look{"warning", "#F7C04A"}
                    : kind == 3 ? Look{"info", "#A9A9B3"}
                    : kind == 4 ? Look{"warning", "#FF7A7E"}
                                : Look{"info", "#5AA9FF"};
  dori_ui::dialog::DialogSpec spec;
  spec.kind = kind;
  spec.buttons.push_back({"OK", 'O'});
  if (kind == 3) spec.buttons.push_back({"Cancel", 'C'});
  const dori_ui::node::NodeId icon = ui.icon(look.icon, dori_ui::color::Color::parse(look.colour), 20, 2.2);
  const dori_ui::node::NodeId tile = ui.stack_pane({icon});
  ui.set_min_size(tile, 40, 40);
  ui.set_pref_size(tile, 40, 40);
  ui.set_max_size(tile, 40, 40);
  ui.set_style(tile, std::string("-fx-background-color: ") + look.colour + "22; -fx-background-radius: 12;");
  spec.graphic = tile;
  return spec;
}

}  // namespace dori_launcher::widgets
