#include "dori/launcher/widgets/alert.hpp"

#include "dori/launcher/widgets/icon_tile.hpp"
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
  spec.graphic = tinted_badge(ui, look.icon, look.colour, 40, 12, 20, 2.2);
  return spec;
}

}  // namespace dori_launcher::widgets
