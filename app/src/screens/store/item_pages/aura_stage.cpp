// The aura stage: the aura's card on three canvases while the player's
// skin is not known, then the player's figure wearing the aura. The figure
// is built on a worker, never on the UI thread.

#include "dori/launcher/screens/store/item_pages/aura_stage.hpp"

#include <utility>

#include "dori/core/settings/settings.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/screens/cosmetics/cosmetic_ui.hpp"
#include "dori/launcher/screens/cosmetics/stage_figure.hpp"
#include "dori/launcher/screens/store/item_pages/frame.hpp"
#include "dori/ui/aura_fx/attach.hpp"
#include "dori/ui/aura_fx/aura_card.hpp"
#include "dori/ui/effects/aura.hpp"
#include "dori/ui/node/node.hpp"
#include "dori/ui/skin3d/viewer.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::store::item_pages {

namespace {

using dori_ui::ui::Ui;

constexpr double kViewerYaw = 150;
constexpr double kCardInset = 20;

// The figure in place of the card, wearing the aura unless `plain`.
void place_figure(Ui& ui, NodeId stage, std::optional<dori_ui::skin3d::PlayerModel> model, bool plain) {
  // Without the stage's state or a model, whatever the stage shows stays up.
  const auto state = ui.data_of<AuraStageState>(stage);
  if (!state || !model) return;
  const NodeId viewer = stage_figure::turning_viewer(ui, std::move(*model), kViewerYaw);
  if (!plain) {
    // The lambda shares the look cell and reads it at each call, so a look changed after the
    // figure is placed is still picked up.
    const AuraLookCell look = state->look;
    state->aura_on_figure =
        dori_ui::aura_fx::attach(ui, viewer,
                                 {state->aura_id, [look] { return dori_ui::aura_fx::settings_of(*look); },
                                  app::app()->env(), false}) != nullptr;
  }
  ui.replace_children(stage, {viewer});
  // The card has just left the stage, so its node id must not be kept beside the viewer's.
  state->card.reset();
  state->viewer = viewer;
}

void attach_figure(Ui& ui, NodeId stage, const std::optional<figure::Skin>& skin) {
  // The skin may arrive after the page is gone, hence the check that the stage is live. With no
  // skin, or one without a picture, the card remains.
  if (!skin || !skin->png || !ui.live(stage)) return;
  // Whether the performance mode is on is read on the worker beside the model.
  auto plain = std::make_shared<bool>(false);
  // The shared flag carries the answer from the worker to the callback that places the figure. The
  // data directory is copied here, so the worker need not reach through app::app() for it.
  const auto read_mode = [plain, data_dir = app::app()->env().data_dir] {
    *plain = dori_core::settings::Settings::load(data_dir).performance_mode;
  };
  stage_figure::model_on_worker(ui, {.skin = *skin, .host = stage, .prepare = read_mode},
                                [stage, plain](Ui& u, std::optional<dori_ui::skin3d::PlayerModel> model) {
                                  place_figure(u, stage, std::move(model), *plain);
                                });
}

}  // namespace

// The camera is worked out for the stage less the inset: a 420 by 480 stage gives a 400 by 460
// area. The scale is focal length over distance, the size on screen of one unit at the camera's
// distance.
AuraFraming aura_framing(std::uint32_t kind, double stage_width, double stage_height) {
  AuraFraming f;
  f.width = stage_width - kCardInset;
  f.height = stage_height - kCardInset;
  const dori_ui::effects::DrawList camera = dori_ui::effects::card_draw_list(kind, f.width, f.height);
  f.distance = camera.distance;
  f.floor_y = camera.centre_y;
  f.scale = camera.focal / camera.distance;
  f.centre_x = camera.centre_x;
  return f;
}

// Builds the stage with the card first and lets the figure replace it once the skin and model are
// there. Signed out, no skin is asked for and the card is all there is.
NodeId aura_stage(Ui& ui, const Account& account, std::string_view aura_id, AuraLookCell look, double width,
                  double height) {
  const NodeId stage = framed_stage(ui, width, height);

  auto state = std::make_shared<AuraStageState>();
  state->aura_id = std::string(aura_id);
  state->look = look;
  state->kind = dori_ui::effects::effect_index(aura_id);
  // An aura id with no known effect gets neither framing nor card, but the figure is still asked
  // for.
  if (state->kind) {
    state->framing = aura_framing(*state->kind, width, height);
    const auto card = dori_ui::aura_fx::card(
        ui, stage,
        {width, height, state->aura_id, [look] { return dori_ui::aura_fx::settings_of(*look); }, app::app()->env()});
    if (card) state->card = card->card_node;
  }
  // The state must be on the stage before the skin is requested: place_figure() finds it only
  // through the node, and would give up if the answer came first.
  ui.set_data(stage, state);

  if (account) {
    cosmetic_ui::skin(ui, *account,
                      [stage](Ui& u, std::optional<figure::Skin> skin) { attach_figure(u, stage, skin); });
  }
  return stage;
}

}  // namespace dori_launcher::screens::store::item_pages
