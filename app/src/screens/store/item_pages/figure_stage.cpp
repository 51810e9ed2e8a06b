/*
 * Turns a skin into a 3-D player viewer for a stage: the model is built in a background job, and
 * the viewer is then made from it and handed to the caller's `place`. A skin without a picture, or
 * a model that could not be built, reaches `place` as nullopt.
 */
#include "dori/launcher/screens/store/item_pages/figure_stage.hpp"

#include <utility>

#include "dori/launcher/widgets/background.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::store::item_pages {

void figure_on_worker(dori_ui::ui::Ui& ui, NodeId stage, const figure::Skin& skin,
                      std::shared_ptr<const std::vector<dori_ui::skin3d::CapeFrame>> frames, double yaw,
                      decltype(dori_ui::skin3d::ViewerOptions::on_built) on_built,
                      std::function<void(dori_ui::ui::Ui&, std::optional<NodeId> viewer)> place) {
  if (!skin.png) return place(ui, std::nullopt);
  widgets::background(
      ui,
      [png = skin.png, slim = skin.slim, frames = std::move(frames)] {
        std::optional<std::vector<dori_ui::skin3d::CapeFrame>> cape;
        // An empty frame list counts as no cape, just like a null one; the shared list is const,
        // so the frames are copied.
        if (frames && !frames->empty()) cape = *frames;
        return dori_ui::skin3d::build_player_model(*png, slim, std::move(cape));
      },
      [stage, yaw, on_built = std::move(on_built), place = std::move(place)](
          dori_ui::ui::Ui& u, std::optional<dori_ui::skin3d::PlayerModel> model) mutable {
        // A stage that went meanwhile gets no call to `place` at all, not even with nullopt.
        if (!u.live(stage)) return;
        if (!model) return place(u, std::nullopt);
        dori_ui::skin3d::ViewerOptions options;
        options.yaw = yaw;
        options.drag = true;
        options.auto_rotate = true;
        options.on_built = std::move(on_built);
        place(u, dori_ui::skin3d::create_viewer_with(u, std::move(*model), std::move(options)));
      });
}

}  // namespace dori_launcher::screens::store::item_pages
