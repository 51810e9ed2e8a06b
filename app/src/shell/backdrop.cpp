/*
 * Creates the window's backdrop and applies the stored launcher settings to it. create_backdrop
 * needs only the Ui, so it can run before the shell exists. apply_backdrop takes the backdrop from
 * the App's shell handles and does nothing until they are set.
 */
#include "dori/launcher/shell/backdrop.hpp"

#include <filesystem>

#include "dori/core/theme/theme.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/app/setup.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/glass/backdrop.hpp"
#include "dori/ui/glass/pixel_scenes.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::shell {
namespace {

constexpr std::string_view kDefaultScene = "sunset";

}  // namespace

std::shared_ptr<dori_ui::glass::backdrop::Backdrop> create_backdrop(dori_ui::ui::Ui& ui) {
  std::shared_ptr<dori_ui::glass::backdrop::Backdrop> backdrop = dori_ui::glass::backdrop::Backdrop::create(ui);
  const NodeId root = backdrop->root();
  // Everything the backdrop paints stays inside the window.
  ui.set_clip(root, ui.rectangle(0, 0));
  // The Ui keeps these handlers; a shared pointer in them would keep the backdrop alive for as
  // long as they stay registered.
  const std::weak_ptr<dori_ui::glass::backdrop::Backdrop> weak = backdrop;
  for (const std::uint8_t kind : {dori_ui::event::kWidthChanged, dori_ui::event::kHeightChanged}) {
    ui.on(root, kind, [weak](dori_ui::ui::Ui& u, NodeId) {
      if (const auto b = weak.lock()) b->layout_layers(u);
    });
  }
  return backdrop;
}

void apply_backdrop(const app::AppPtr& app, dori_ui::ui::Ui& ui) {
  if (!app->has_shell()) return;
  const std::shared_ptr<dori_ui::glass::backdrop::Backdrop> backdrop = app->shell_handles().backdrop;
  if (!backdrop) return;
  const dori_core::settings::Settings settings = app::load_launcher_settings(app->env().data_dir);
  std::string scene(kDefaultScene);
  std::optional<std::filesystem::path> picture;
  // Without a pick the stored name is ignored and "sunset" is used. "custom" leaves the scene at
  // "sunset" and adds a picture path, while another value, say "night", becomes the scene's name.
  if (settings.backdrop_picked) {
    if (settings.backdrop == "custom") {
      picture = dori_core::theme::home_background_path(app->env().data_dir);
    } else {
      scene = settings.backdrop;
    }
  }
  backdrop->set_shade(ui, settings.glass_darkness);
  if (app->scripted()) {
    // A still picture, there at once, for the smoke test's screenshots.
    backdrop->note_scene(scene);
    backdrop->apply_scene(ui, dori_ui::glass::backdrop::prepare_scene(scene));
    backdrop->set_animated(ui, false);
    return;
  }
  backdrop->show(ui, std::move(scene), std::move(picture), settings.custom_blur, settings.custom_dim,
                 settings.animate_home_background);
}

}  // namespace dori_launcher::shell
