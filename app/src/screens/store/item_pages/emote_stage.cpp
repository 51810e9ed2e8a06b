// The emote stage: the flat figure while the player's skin is not known,
// then the player's 3-D figure performing the emote from the stage's cell.

#include "dori/launcher/screens/store/item_pages/emote_stage.hpp"

#include <utility>

#include "dori/launcher/app/app.hpp"
#include "dori/launcher/screens/cosmetics/cosmetic_ui.hpp"
#include "dori/launcher/screens/cosmetics/stage_figure.hpp"
#include "dori/launcher/screens/store/item_pages/frame.hpp"
#include "dori/ui/skin3d/emote.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::store::item_pages {

namespace {

using dori_ui::ui::Ui;
namespace emotes = dori_core::data::emotes;

constexpr double kFigureInset = 40;

// The 3-D figure in place of the flat one; a stage that went meanwhile
// takes the figure with it.
void place_viewer(Ui& ui, NodeId stage, NodeId viewer) {
  const auto state = ui.data_of<EmoteStageState>(stage);
  if (!state) {
    ui.remove(viewer);
    return;
  }
  ui.replace_children(stage, {viewer});
  state->viewer = viewer;
}

// With a skin and a live stage, the 3-D figure playing the stage's cell,
// its model built on a worker; otherwise the flat figure stays.
void build_viewer(Ui& ui, NodeId stage, const std::optional<figure::Skin>& skin) {
  if (!ui.data_of<EmoteStageState>(stage) || !skin || !skin->png) return;
  stage_figure::emote_model_on_worker(
      ui, *skin, stage, [stage](Ui& u, std::optional<dori_ui::skin3d::emote::EmoteModel> model) {
        const auto state = u.data_of<EmoteStageState>(stage);
        if (!state || !model) return;
        dori_ui::skin3d::emote::create_emote_viewer(stage, state->cell, &place_viewer)(u, std::move(*model));
      });
}

}  // namespace

void set_stage_animation(const EmoteAnimationCell& cell, std::shared_ptr<const emotes::Emote> emote) {
  dori_ui::emote_figure::fill_slot(cell, std::move(emote));
}

NodeId emote_stage(Ui& ui, const Account& account, const emotes::EmoteOffer& emote, double width, double height) {
  const NodeId stage = framed_stage(ui, width, height);

  const std::filesystem::path& data_dir = app::app()->env().data_dir;
  auto state = std::make_shared<EmoteStageState>();
  state->flat = dori_ui::emote_figure::create_with(ui, data_dir, emote, false, width - kFigureInset,
                                                   height - kFigureInset);
  ui.insert_child(stage, Ui::kEnd, state->flat);
  state->cell = std::make_shared<dori_ui::emote_figure::EmoteCell>();
  std::shared_ptr<const emotes::Emote> loaded = emotes::cached(emote);
  const bool waiting = emote.anim && !loaded;
  set_stage_animation(state->cell, std::move(loaded));
  if (waiting) {
    emotes::request_animation(data_dir, emote, [cell = state->cell](const std::shared_ptr<const emotes::Emote>& e) {
      set_stage_animation(cell, e);
    });
  }
  ui.set_data(stage, state);

  if (account) {
    cosmetic_ui::skin(ui, *account,
                      [stage](Ui& u, std::optional<figure::Skin> skin) { build_viewer(u, stage, skin); });
  }
  return stage;
}

}  // namespace dori_launcher::screens::store::item_pages
