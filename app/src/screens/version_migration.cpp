/*
 * Fills the context's card with a title naming the profile, a note with its Minecraft version and
 * a Close button. A missing name or version becomes empty text.
 */
#include "dori/launcher/screens/version_migration.hpp"

#include "dori/launcher/widgets/small.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::version_migration {

using dori_ui::ui::Ui;

void show(Ui& ui, const std::shared_ptr<Context>& context) {
  const app::NodeId title = ui.label(dori_ui::node::kLabel, "Label", {"label", "t-title-sm"},
                                     "Move \"" + context->profile.name.value_or("") + "\" with its mods, packs and settings");
  ui.set_wrap_text(title, true);
  const app::NodeId note = ui.label(dori_ui::node::kLabel, "Label", {"label", "t-muted"},
                                    "Minecraft " + context->profile.mc_version.value_or(""));
  const app::NodeId close = ui.button("Close");
  // The handler shares ownership of the context, so it outlives this call; without a close
  // callback a press does nothing.
  widgets::on_action(ui, close, [context](Ui& u) {
    if (context->close) context->close(u);
  });
  ui.set_children(context->card, {title, note, close});
}

}  // namespace dori_launcher::screens::version_migration
