#include "dori/launcher/widgets/play_once.hpp"

#include "dori/ui/anim/animation.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::widgets {

void play_together_once(dori_ui::ui::Ui& ui, std::vector<std::size_t> parts) {
  const std::size_t together = ui.animate_together(parts);
  ui.animation(together)->set_on_finished(dori_ui::anim::make_action([together, parts](dori_ui::ui::Ui& u) {
    for (const std::size_t part : parts) u.remove_animation(part);
    u.remove_animation(together);
  }));
  ui.play(together);
}

}  // namespace dori_launcher::widgets
