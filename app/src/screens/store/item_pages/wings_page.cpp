// The store page of one pair of wings: their picture on the stage, then the
// signed-in player's figure wearing them with the motion bar underneath,
// and the purchase card for the pair.

#include "dori/launcher/screens/store/item_pages/wings_page.hpp"

#include <memory>
#include <string>
#include <utility>

#include "dori/core/data/wings/wings.hpp"
#include "dori/core/network/backend.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/screens/cosmetics/cosmetic_ui.hpp"
#include "dori/launcher/screens/cosmetics/stage_figure.hpp"
#include "dori/launcher/screens/locker/view.hpp"
#include "dori/launcher/screens/locker/seams.hpp"
#include "dori/launcher/screens/store/card_art.hpp"
#include "dori/launcher/screens/store/item_pages.hpp"
#include "dori/launcher/screens/store/item_pages/frame.hpp"
#include "dori/launcher/screens/store/pictures.hpp"
#include "dori/launcher/widgets/badges.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/ui/css/values.hpp"
#include "dori/ui/layout/area.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::store::item_pages {

namespace {

using dori_ui::ui::Ui;
namespace data = dori_core::data;

constexpr double kPictureHeight = 360;
// The yaw handed to `viewer_on_worker` when the figure is built.
constexpr double kWingsFigureYaw = 155;

// The figure stands: the wings go under its root, flying, with the pair's
// look, and become the stage's wings.
stage_figure::OnBuilt attach_wings(const std::weak_ptr<WingsStage>& weak) {
  // Both callbacks hold the state weakly, so a figure still being built doesn't keep the state of
  // a page that has gone. The first names the wings to build, the second receives them once they
  // are worn.
  return stage_figure::wings_on_figure(
      [weak]() -> std::optional<stage_figure::FigureWings> {
        const std::shared_ptr<WingsStage> state = weak.lock();
        if (!state) return std::nullopt;
        // The motion at the start is `kFlyMotion`, the same one whose button `wings_motion_bar`
        // marks as active.
        return stage_figure::FigureWings{state->wing_id, kFlyMotion, std::nullopt};
      },
      [weak](Ui&, stage_figure::WornWings worn) {
        if (const std::shared_ptr<WingsStage> state = weak.lock()) state->wings = std::move(worn);
      });
}

void choose_motion(Ui& ui, WingsStage& state, std::uint8_t motion, NodeId pressed) {
  // The active class comes off every button before the pressed one gets it, so one press leaves a
  // single button marked.
  for (const NodeId b : state.buttons) ui.remove_class(b, "segmented-button-active");
  ui.add_class(pressed, "segmented-button-active");
  // `wings` is empty until the figure has been built, and wings that are borrowed at this moment
  // are left alone; only otherwise is the mode written.
  if (state.wings && !state.wings->second->borrowed()) state.wings->second->borrow()->mode = motion;
}

}  // namespace

std::string_view wing_style_line(std::string_view style) {
  if (style == "tentacle") return "Writhing tentacles that curl and whip one by one";
  if (style == "crystal") return "Stiff, slow and heavy wingbeats";
  if (style == "bat") return "Leathery, snappy wingbeats";
  // Any style not named above, an empty one included, reads as feathers. `show_wings` appends to
  // the line, so "bat" gives "Leathery, snappy wingbeats, animated with how you move".
  return "Soft, flowing feathers";
}

std::string wings_kicker(const dori_core::Env& env, const data::wings::Wing& wing) {
  std::string kicker = "Wings";
  if (wing.collection.empty()) return kicker;
  // A collection that can't be found leaves the plain "Wings", just as an empty id does.
  if (const auto collection = data::wings::collection(env, wing.collection)) kicker += "  \u00b7  " + collection->name;
  return kicker;
}

void wings_on_skin(Ui& ui, NodeId stage, const std::optional<figure::Skin>& skin) {
  // The state is found through the stage node, so `show_wings` has to attach it before it asks for
  // the skin. Without a skin or a state the picture stays up.
  const std::shared_ptr<WingsStage> state = ui.data_of<WingsStage>(stage);
  if (!skin || !state) return;
  stage_figure::viewer_on_worker(ui, {.skin = *skin, .host = stage}, kWingsFigureYaw, attach_wings(state),
                                 [stage](Ui& u, std::optional<NodeId> viewer) {
                                   // Looked up again rather than captured: the stage may have gone
                                   // while the worker built the figure.
                                   const std::shared_ptr<WingsStage> s = u.data_of<WingsStage>(stage);
                                   if (!s || !viewer) return;  // the picture stays
                                   // The viewer takes the place of the picture, which was the
                                   // stage's child until now.
                                   u.replace_children(stage, {*viewer});
                                   s->viewer = viewer;
                                 });
}

NodeId wings_motion_bar(Ui& ui, const std::shared_ptr<WingsStage>& stage) {
  const NodeId bar = ui.hbox({}, 2);
  ui.add_class(bar, "segment-bar");
  ui.set_alignment(bar, dori_ui::css::Pos::Center);
  ui.set_max_width(bar, dori_ui::layout::kUsePref);
  // Ids from an earlier bar are dropped, so `choose_motion` touches only the buttons made below.
  stage->buttons.clear();
  // The index is also the motion number that `choose_motion` writes as the mode, so the order of
  // `kWingMotions` decides what each button does.
  for (std::size_t i = 0; i < kWingMotions.size(); ++i) {
    const NodeId button = ui.button(kWingMotions[i]);
    std::vector<std::string> classes{"button", "segmented-button"};
    if (i == kFlyMotion) classes.emplace_back("segmented-button-active");
    ui.set_classes(button, std::move(classes));
    // The handler holds the state weakly and does nothing once it has gone. It carries its own
    // button id, which `choose_motion` needs to mark the pressed one.
    widgets::on_action(ui, button, [weak = std::weak_ptr(stage), motion = static_cast<std::uint8_t>(i), button](Ui& u) {
      if (const auto state = weak.lock()) choose_motion(u, *state, motion, button);
    });
    stage->buttons.push_back(button);
    ui.insert_child(bar, Ui::kEnd, button);
  }
  return bar;
}

void show_wings(const app::AppPtr& app, Ui& ui, const data::wings::Wing& wing) {
  last_shown() = Shown{"wings", wing.id};
  const auto account = app->account();
  // The picture goes up at once and is all a signed-out player sees; for an account it stands in
  // until the figure is ready.
  const NodeId stage = ui.stack_pane({art::wing_image_view(ui, wing.id, kPictureHeight)});
  ui.set_min_width(stage, 320);
  ui.set_min_height(stage, 380);
  auto state = std::make_shared<WingsStage>();
  state->wing_id = wing.id;
  // The stage node now owns the state. The callbacks hold it weakly, so without this it would end
  // with this function and the motion buttons would do nothing.
  ui.set_data(stage, state);
  const NodeId bar = wings_motion_bar(ui, state);
  if (account) {
    // Only the node id is captured; `wings_on_skin` finds the state from it when the skin arrives.
    cosmetic_ui::skin(ui, *account,
                      [stage](Ui& u, std::optional<figure::Skin> skin) { wings_on_skin(u, stage, skin); });
  }

  const std::string full_id = "wings_" + wing.id;
  const std::int32_t price = view::store_price(full_id, static_cast<std::int32_t>(wing.price)).price;
  PageSpec spec;
  spec.features = {std::string(wing_style_line(wing.style)) + ", animated with how you move",
                   "Seen by every Dori Client player", "Size, height, spread and flap speed adjustable in-game"};
  spec.accent = wing.accent;
  spec.category = wings_kicker(app->env(), wing);
  spec.name = wing.name;
  spec.description = wing.description;
  spec.stage = stage;
  spec.hint = account ? "Drag to rotate  \u00b7  scroll to zoom" : "Sign in to see them on your own skin";
  spec.extras = bar;
  spec.rarity = widgets::rarity_of(full_id, price);
  // Owning is asked with the prefixed id, so the bare id handed in gets "wings_" put in front
  // first. The other two entries say which worn field to compare and how to equip the pair.
  const EquipSetting setting{
      [](std::string_view id) { return dori_core::network::backend()->is_owned("wings_" + std::string(id)); },
      &locker::view::WornFiles::wings_stored, &data::wings::set_equipped};
  const NodeId frame = page_frame(ui, std::move(spec), equip_purchase(wing.id, full_id, price, wing.in_store, "wings", setting));

  // The pair is copied into the callback, which may run long after the caller's reference has
  // ended.
  show_page(app, ui, frame, [wing](Ui& u) { show_wings(app::app(), u, wing); });
}

}  // namespace dori_launcher::screens::store::item_pages
