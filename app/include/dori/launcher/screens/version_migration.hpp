#pragma once
// The version change card of the profile settings: moving a profile with
// its mods, packs and settings to another Minecraft version. Until the
// migration itself comes, the card names the move and offers to close.

#include <functional>
#include <memory>

#include "dori/core/instance/instance.hpp"
#include "dori/launcher/app/app.hpp"

namespace dori_launcher::screens::version_migration {

struct Context {
  dori_core::instance::Instance profile;
  std::function<void(dori_ui::ui::Ui&)> close;  // the card's close action
  app::UiAction on_changed;                     // after a version change
  app::NodeId card;
};

// Fills the card.
void show(dori_ui::ui::Ui& ui, const std::shared_ptr<Context>& context);

}  // namespace dori_launcher::screens::version_migration
