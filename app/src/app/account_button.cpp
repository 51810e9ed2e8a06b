// The rail's account button picture.

#include "dori/launcher/app/app.hpp"
#include "dori/launcher/widgets/head.hpp"
#include "dori/ui/color.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::app {

namespace {

constexpr double kFace = 32;

// The signed-out picture: the "user" icon on an accent disc.
NodeId signed_out_picture(dori_ui::ui::Ui& ui) {
  const NodeId disc = ui.stack_pane({ui.icon("user", dori_ui::color::Color{1, 1, 1, 1}, 16, 1.9)});
  ui.add_class(disc, "on-accent-icon");
  ui.set_style(disc, "-fx-background-color: -dori-accent;");
  return disc;
}

}  // namespace

// Does nothing until the shell is built. The new picture is made first, then the slot's old
// children are destroyed and the new one goes in, so repeated calls leave a single picture there.
// With no account the slot shows the accent disc instead of a head.
void App::refresh_account_button(dori_ui::ui::Ui& ui) {
  if (!shell_) return;
  const NodeId slot = shell_->account_slot;
  const std::optional<dori_net::auth::session::MinecraftSession> signed_in = account();
  const NodeId picture =
      signed_in ? widgets::head(ui, signed_in->uuid, signed_in->username, kFace) : signed_out_picture(ui);
  for (const NodeId old : ui.children(slot)) ui.destroy(old);
  ui.replace_children(slot, {picture});
  prefetch_own_skin(ui);
}

}  // namespace dori_launcher::app
