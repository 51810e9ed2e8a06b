#include "dori/launcher/widgets/fade_out.hpp"

#include "dori/ui/anim/animation.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::widgets {

void fade_out_and_destroy(dori_ui::ui::Ui& ui, dori_ui::node::NodeId node) {
  if (!ui.live(node)) return;
  const std::size_t fade = ui.fade(node, std::nullopt, 0, 160);
  ui.animation(fade)->set_on_finished(dori_ui::anim::make_action([node, fade](dori_ui::ui::Ui& u) {
    u.remove_animation(fade);
    if (u.live(node)) u.destroy(node);  // detaches from a parent first
  }));
  ui.play(fade);
}

}  // namespace dori_launcher::widgets
