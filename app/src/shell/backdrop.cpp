#include "dori/launcher/shell/backdrop.hpp"

#include <algorithm>
#include <filesystem>
#include <typeindex>

#include "dori/core/theme/theme.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/app/setup.hpp"
#include "dori/ui/glass/backdrop.hpp"
#include "dori/ui/node/custom.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::shell {
namespace {

constexpr std::string_view kDefaultScene = "sunset";

// Lays nothing out: the style sheet paints its background.
class BackdropNode final : public dori_ui::node::Custom {
 public:
  std::type_index type_identity() const override { return typeid(BackdropNode); }
  void layout_children(dori_ui::ui::Ui&, NodeId) override {}
};

}  // namespace

void Backdrop::set_darkness(double value) { darkness = std::clamp(value, 0.15, 0.85); }

void Backdrop::add_change_hook(std::function<void(dori_ui::ui::Ui&)> hook) {
  change_hooks.push_back(std::make_shared<const std::function<void(dori_ui::ui::Ui&)>>(std::move(hook)));
}

void Backdrop::show(dori_ui::ui::Ui& ui, std::string name, std::optional<std::filesystem::path> custom, double blur,
                    double dim, bool animated) {
  scene = std::move(name);
  picture = custom.has_value();
  custom_picture = std::move(custom);
  custom_image.reset();
  custom_blur = blur;
  custom_dim = dim;
  animate = animated;
  const std::size_t shown = ++shows;
  if (custom_picture) {
    dori_ui::glass::backdrop::start_load_picture(
        ui.waker(), *custom_picture,
        [weak = weak_from_this(), shown](dori_ui::ui::Ui& u, dori_ui::glass::backdrop::LoadedPicture loaded) {
          const std::shared_ptr<Backdrop> self = weak.lock();
          if (!self || self->shows != shown) return;  // a later show replaced it
          if (loaded.image) {
            self->custom_image = std::move(loaded.image);
            return;
          }
          self->scene = kDefaultScene;
          self->picture = false;
          self->custom_picture.reset();
          self->run_change_hooks(u);
        });
  }
  run_change_hooks(ui);
}

void Backdrop::run_change_hooks(dori_ui::ui::Ui& ui) {
  // A hook may add another: run the ones there were.
  const std::vector<Hook> hooks = change_hooks;
  for (const Hook& hook : hooks) (*hook)(ui);
}

NodeId backdrop_node(dori_ui::ui::Ui& ui) {
  return ui.create(dori_ui::node::Kind(std::make_shared<BackdropNode>()), "Backdrop", {"backdrop"});
}

void apply_backdrop(const app::AppPtr& app, dori_ui::ui::Ui& ui) {
  if (!app->has_shell()) return;
  const std::shared_ptr<Backdrop> backdrop = app->shell_handles().backdrop;
  if (!backdrop) return;
  const dori_core::settings::Settings settings = app::load_launcher_settings(app->env().data_dir);
  std::string scene(kDefaultScene);
  std::optional<std::filesystem::path> picture;
  if (settings.backdrop_picked) {
    if (settings.backdrop == "custom") {
      picture = dori_core::theme::home_background_path(app->env().data_dir);
    } else {
      scene = settings.backdrop;
    }
  }
  backdrop->set_darkness(settings.glass_darkness);
  backdrop->show(ui, std::move(scene), std::move(picture), settings.custom_blur, settings.custom_dim,
                 !app->scripted() && settings.animate_home_background);
}

}  // namespace dori_launcher::shell
