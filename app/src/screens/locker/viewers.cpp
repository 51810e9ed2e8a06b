// The 3-D viewers of the Locker's stage: the player's own figure, the wings
// on the player, the whole outfit and the cloak, each found again by its key
// among the kept viewers or built once its parts have arrived; the wings'
// motion bar; and the glove and boot effects worn now.

#include <algorithm>
#include <array>

#include "cosmetics.hpp"
#include "dori/core/data/auras.hpp"
#include "dori/core/data/cape_library/library.hpp"
#include "dori/core/data/wings/wings.hpp"
#include "dori/core/settings/settings.hpp"
#include "dori/debug_text.hpp"
#include "dori/launcher/screens/cosmetics/stage_figure.hpp"
#include "dori/launcher/screens/locker/look_editing.hpp"
#include "dori/launcher/screens/locker/picks.hpp"
#include "dori/launcher/screens/locker/seams.hpp"
#include "dori/launcher/screens/locker/skins.hpp"
#include "dori/launcher/screens/locker/stage.hpp"
#include "dori/launcher/screens/store/card_art.hpp"
#include "dori/launcher/widgets/art_task.hpp"
#include "dori/launcher/widgets/skeleton.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/ui/aura_fx/attach.hpp"
#include "dori/ui/layout/area.hpp"
#include "dori/ui/skin3d/limb_fx.hpp"
#include "dori/ui/skin3d/viewer.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/ui/wings3d/rigs.hpp"
#include "dori/ui/wings3d/wings.hpp"

namespace dori_launcher::screens::locker::view {
namespace {

using dori_ui::ui::Ui;
namespace data = dori_core::data;
namespace store_art = dori_launcher::screens::store::art;
namespace item_pages = dori_launcher::screens::store::item_pages;
namespace limb_fx = dori_ui::skin3d::limb_fx;
namespace skin3d = dori_ui::skin3d;

// Starting yaws for the viewers: kFront for a figure with nothing on its back, kBack for one with
// wings or a cape, kCloakBack for the cloak's own viewer.
constexpr double kFront = 25;
constexpr double kBack = 155;
constexpr double kCloakBack = 150;
// The position in this list is the motion number that goes into chosen_motion and, as a byte, into
// the wings' mode: "Glide" is 3. Moving a name changes which motion its button starts; a new name
// also raises the clamp in picked_wings.
constexpr std::array<std::string_view, 6> kMotions = {"Idle", "Walk", "Fly", "Glide", "Sneak", "Swim"};

using WingLookCell = std::shared_ptr<data::wings::WingLook>;

// Puts the picked wings under the figure's model root with their saved
// look (read off the UI thread into the cell) and the chosen motion, and
// makes them the wings on show.
stage_figure::OnBuilt picked_wings(std::string wing_id, WingLookCell look) {
  // The first lambda copies the look out of the cell when it runs, not when picked_wings is
  // called: wings_stage calls this while the cell still holds a default look that the worker has
  // yet to fill.
  return stage_figure::wings_on_figure(
      [wing_id = std::move(wing_id), look = std::move(look)] {
        std::uint32_t motion = 0;
        {
          // The inner block ends the state handle as soon as the number is copied.
          auto s = state();
          motion = s->chosen_motion;
        }
        // The clamp keeps the motion inside kMotions: a stored 9 becomes 5, "Swim".
        return std::optional<stage_figure::FigureWings>(stage_figure::FigureWings{
            wing_id, static_cast<std::uint8_t>(std::min<std::uint32_t>(motion, kMotions.size() - 1)), *look});
      },
      [](Ui&, stage_figure::WornWings worn) {
        // choose_motion casts live_wings back to LiveWings without a check, so the type stored
        // here and the one named there must change together.
        state()->live_wings = std::make_shared<LiveWings>(LiveWings{std::move(worn.first), std::move(worn.second)});
      });
}

// The cloak's frames for the parts (none without a wearable cloak).
void ask_cloak(Ui& ui, const std::optional<data::cape_library::LibraryCape>& cloak, const ViewerParts::Cell& parts,
               const ViewerParts::Step& build) {
  // An empty inner optional in an engaged outer one means "answered, no cloak", which ready_skin
  // tells apart from "not answered yet". Assigning std::nullopt would leave the part unanswered
  // and the figure would wait forever. The build step isn't run on this path, so callers ask for
  // the cloak before they ask for the skin.
  if (!cloak) {
    parts->cape = std::optional<ViewerParts::FrameList>();
    return;
  }
  cosmetic_ui::viewer_frames_async(ui, *cloak, [parts, build](Ui& u, cosmetic_ui::FrameList frames) {
    ViewerParts::set_cape(parts, build, u, std::move(frames));
  });
}

// The signed-in player's own skin for the parts: the cached one at once,
// else when the one fetch for the account comes back.
void ask_own_skin(Ui& ui, const dori_net::auth::session::MinecraftSession& account, const ViewerParts::Cell& parts,
                  const ViewerParts::Step& build) {
  cosmetic_ui::skin(ui, account, [parts, build](Ui& u, std::optional<figure::Skin> skin) {
    ViewerParts::set_skin(parts, build, u, std::move(skin));
  });
}

// The frames of the cloak part, when it holds some.
stage_figure::CapeFrames cape_frames_of(const ViewerParts& parts) {
  // Checks from the outside in: not answered, no cloak, null list, empty list. Each of them gives
  // a null list, so the figure is built without a cape.
  if (!parts.cape || !*parts.cape || !**parts.cape || (**parts.cape)->empty()) return nullptr;
  return **parts.cape;
}

// Whether the parts are all there and the host still wants them; clears
// the host when there is no skin to build from.
const figure::Skin* ready_skin(Ui& ui, const ViewerParts& parts, NodeId host, bool need_wings) {
  // A step that runs before the last part is there ends here and leaves the host alone, so the
  // loading figure stays up. The wings count only for a caller that asks for them.
  if (!parts.cape || !parts.skin || (need_wings && !parts.wings_ready)) return nullptr;
  // The page may have been left while the parts were loading, and then there is nowhere to put a
  // figure.
  if (!ui.live(host)) return nullptr;
  if (!*parts.skin || !(*parts.skin)->png) {
    ui.replace_children(host, {});
    return nullptr;
  }
  // The pointer leads into parts and is not owned by the caller, so parts must outlive its use and
  // its skin must not be replaced meanwhile.
  return &**parts.skin;
}

// The built viewer in the host, kept under its key and faded in; no viewer
// clears the host.
void place_viewer(Ui& ui, NodeId host, const std::string& key, std::optional<NodeId> viewer) {
  // A failed build is not remembered under the key, so it leaves nothing behind for a later
  // reuse_viewer to find.
  if (!viewer) {
    ui.replace_children(host, {});
    return;
  }
  below_name_tag(ui, *viewer);
  show_viewer(ui, host, *viewer);
  remember_viewer(ui, key, *viewer);
  fade_in_viewer(ui, *viewer);
}

// The outfit's build step, in two halves: the call operator checks the parts and sends the model
// to the worker, and place puts the finished model on the page. Copies share the parts and
// wings_look cells, so what a loader writes reaches the copy held by the step.
struct OutfitBuild {
  std::string key;
  std::optional<std::string> wings;
  WingLookCell wings_look;
  std::optional<std::string> aura;
  ViewerParts::Cell parts;
  NodeId host;
  NodeId loading;

  void operator()(Ui& ui) const {
    // Asking for the wings also works for an outfit without any: outfit_viewer marks them ready
    // from the start in that case.
    const figure::Skin* skin = ready_skin(ui, *parts, host, true);
    if (!skin) return;
    // The aura's look is a file: the worker reads it beside the model.
    // So is the performance mode, which leaves the figure without its aura.
    auto aura_look = std::make_shared<std::optional<data::auras::AuraLook>>();
    // Both cells are shared because the worker fills them and the callback below reads them once
    // the model is back. The folder and the aura's id are copied into read_aura, so the worker
    // doesn't reach into this object.
    auto plain = std::make_shared<bool>(false);
    std::function<void()> read_aura;
    if (aura) {
      read_aura = [aura_look, plain, dir = cosmetics().data_dir, id = *aura] {
        *aura_look = data::auras::look(dir, id);
        *plain = dori_core::settings::Settings::load(dir).performance_mode;
      };
    }
    // This call returns before the model is built, so the callback takes its own copy of the build
    // instead of pointing at this one.
    stage_figure::model_on_worker(ui, figure_order(*skin, host, loading, cape_frames_of(*parts), std::move(read_aura)),
                                  [build = *this, aura_look, plain](Ui& u, std::optional<skin3d::PlayerModel> model) {
                                    // The look can be moved out although the lambda is const: that
                                    // makes the captured pointer const, not what it points to.
                                    build.place(u, std::move(model), std::move(*aura_look), *plain);
                                  });
  }

  void place(Ui& ui, std::optional<skin3d::PlayerModel> model, std::optional<data::auras::AuraLook> aura_look,
             bool plain) const {
    if (!model) return place_viewer(ui, host, key, std::nullopt);
    // The view starts from behind when there is something to see there: wings without a cloak give
    // 155, neither of them gives 25. Yaw and slim are read here because the model is moved away in
    // the next call.
    const double yaw = model->cape || wings ? kBack : kFront;
    const bool slim = model->slim;
    const NodeId viewer = stage_figure::turning_viewer(ui, std::move(*model), yaw,
                                                       wings ? picked_wings(*wings, wings_look) : nullptr);
    const dori_core::Env& env = cosmetics();
    if (aura && aura_look) {
      // The state and the drawing callback share this one object, so a change made through
      // live_aura shows on the next frame without building the figure again.
      const auto live = std::make_shared<LiveAura>(std::move(*aura_look));
      state()->live_aura = live;
      // The look the sliders change, read on every drawn frame.
      dori_ui::aura_fx::attach(ui, viewer, {aura, [live] { return dori_ui::aura_fx::settings_of(*live); }, env, plain});
    }
    limb_fx::attach_effects(ui, viewer, slim, env, limb_fx::OutfitPage{yaw, env.data_dir});
    place_viewer(ui, host, key, viewer);
  }
};

// The cloak's build step. It goes straight from the parts to a finished viewer, since no wings or
// aura have to be added to the model on the way.
struct CloakBuild {
  std::string key;
  ViewerParts::Cell parts;
  NodeId host;
  NodeId loading;

  void operator()(Ui& ui) const {
    // The wings are left out of the check because cape_viewer never marks them ready.
    const figure::Skin* skin = ready_skin(ui, *parts, host, false);
    if (!skin) return;
    stage_figure::viewer_on_worker(ui, figure_order(*skin, host, loading, cape_frames_of(*parts)), kCloakBack, nullptr,
                                   [build = *this](Ui& u, std::optional<NodeId> viewer) {
                                     place_viewer(u, build.host, build.key, viewer);
                                   });
  }
};

// The motion switch of the bar: remembers the motion, moves the wings on
// show and marks the pressed button.
void choose_motion(Ui& ui, const std::shared_ptr<std::vector<NodeId>>& buttons, std::uint32_t motion, NodeId pressed) {
  // The wings are copied out as a shared pointer, so they stay alive after the state handle is
  // gone, even if the state drops them.
  std::shared_ptr<LiveWings> live;
  {
    auto s = state();
    s->chosen_motion = motion;
    live = std::static_pointer_cast<LiveWings>(s->live_wings);
  }
  // While the viewer is borrowed elsewhere its mode is left as it is; chosen_motion already holds
  // the new motion, and the next figure built with wings starts with it.
  if (live && live->viewer && !live->viewer->borrowed()) live->viewer->borrow()->mode = static_cast<std::uint8_t>(motion);
  for (const NodeId b : *buttons) ui.toggle_class(b, "segmented-button-active", b == pressed);
}

}  // namespace

NodeId loading_figure(Ui& ui) {
  const NodeId box = ui.vbox({skeleton::under(ui, 64, 64, 14), skeleton::under(ui, 96, 150, 18)}, 8);
  ui.set_alignment(box, dori_ui::css::Pos::Center);
  // The placeholder lets the mouse through to what lies under it.
  if (dori_ui::node::Node* n = ui.node(box)) n->mouse_transparent = true;
  return box;
}

stage_figure::FigureOrder figure_order(const figure::Skin& skin, NodeId host, NodeId placeholder,
                                       stage_figure::CapeFrames cape, std::function<void()> prepare) {
  return {.skin = skin,
          .host = host,
          .placeholder = placeholder,
          .cape = std::move(cape),
          .prepare = std::move(prepare),
          .reuse = true};
}

// The key stands for what the figure is built from. A new choice that changes the build must be
// added here, or reuse_viewer would bring back a figure made without it. For no effects and no
// previewed skin the key ends in ":[]::" and the account's id.
std::string outfit_key(const OutfitKey& look) {
  using cosmetic_ui::optional_id;
  std::string key = "outfit:" + optional_id(look.cloak) + ':' + optional_id(look.wings) + ':' + optional_id(look.aura) + ":[";
  for (std::size_t i = 0; i < look.effects.size(); ++i) {
    if (i) key += ", ";
    key += '(' + dori::debug_quoted(look.effects[i].first) + ", " + std::to_string(look.effects[i].second) + ')';
  }
  key += "]:" + look.skin_stem + ':' + look.account;
  return key;
}

// Without a cloak this gives "cape:null:" and the account. The prefix keeps these keys apart from
// the outfit keys among the same kept viewers.
std::string cape_key(const std::optional<std::string>& cloak, std::string_view account) {
  return "cape:" + cloak.value_or("null") + ":" + std::string(account);
}

std::vector<LimbEffect> worn_limb_effects(const dori_core::Env& env) {
  std::vector<LimbEffect> list;
  for (const limb_fx::WornEffect& effect : limb_fx::equipped_effects(env.data_dir)) {
    // The tint travels with the name, so recolouring an effect changes the outfit key and leads to
    // a new figure.
    list.emplace_back(effect.name, static_cast<std::uint32_t>(effect.tint));
  }
  return list;
}

void skin_viewer(Ui& ui, NodeId host, double yaw) {
  const NodeId loading = loading_figure(ui);
  ui.replace_children(host, {loading});
  const auto account = app::app()->account();
  if (!account) return;
  cosmetic_ui::skin(ui, *account, [host, yaw, loading](Ui& u, std::optional<figure::Skin> skin) {
    // The skin may arrive after the page is gone, so the host is checked again here.
    if (!skin || !skin->png || !u.live(host)) return;
    stage_figure::model_on_worker(u, figure_order(*skin, host, loading),
                                  [host, yaw](Ui& v, std::optional<skin3d::PlayerModel> model) {
                                    if (!model) return;
                                    const std::optional<NodeId> viewer =
                                        limb_fx::attach(v, host, std::move(*model), cosmetics(), limb_fx::SkinPage{yaw});
                                    if (viewer) below_name_tag(v, *viewer);
                                  });
  });
}

void wings_stage(Ui& ui, NodeId host, NodeId caption) {
  // Dropped first, so that the motion bar can't go on moving the wings of the previous pick, even
  // when this call ends early.
  state()->live_wings.reset();
  const std::string pick = wings_pick();
  const std::optional<data::wings::Wing> wing = pick.empty() ? std::nullopt : data::wings::find(cosmetics(), pick);
  if (!wing) return;
  const NodeId picture = store_art::wing_image_view(ui, wing->id, 300);
  // The flat picture fills the host at once and is also the placeholder of the order below. It
  // remains when nobody is signed in, no skin comes or no viewer can be built.
  ui.replace_children(host, {picture});
  if (const auto account = app::app()->account()) {
    cosmetic_ui::skin(ui, *account, [host, picture, id = wing->id](Ui& u, std::optional<figure::Skin> skin) {
      if (!skin || !skin->png || !u.live(host)) return;
      // The wings' model and saved look are read on the worker too.
      auto look = std::make_shared<data::wings::WingLook>();
      // Handed over as the order's prepare step, which fills the look cell that picked_wings reads
      // when the wings go on the figure.
      const auto read_wings = [env = cosmetics(), id, look] {
        dori_ui::wings3d::load_wing_model(env, id);
        *look = data::wings::look(env.data_dir, id);
      };
      stage_figure::viewer_on_worker(u, figure_order(*skin, host, picture, nullptr, read_wings), kBack,
                                     picked_wings(id, look), [host](Ui& v, std::optional<NodeId> viewer) {
                                       if (!viewer) return;
                                       below_name_tag(v, *viewer);
                                       v.replace_children(host, {*viewer});
                                     });
    });
  }
  // The bar is added without looking for an older one, so the caption passed in should not hold
  // one yet.
  ui.insert_child(caption, Ui::kEnd, segment_bar(ui));
}

NodeId segment_bar(Ui& ui) {
  const NodeId bar = ui.hbox({}, 2);
  ui.add_class(bar, "segment-bar");
  std::uint32_t chosen = 0;
  {
    auto s = state();
    chosen = s->chosen_motion;
  }
  auto buttons = std::make_shared<std::vector<NodeId>>();
  for (std::uint32_t motion = 0; motion < kMotions.size(); ++motion) {
    const NodeId button = ui.button(kMotions[motion]);
    std::vector<std::string> classes{"button", "segmented-button"};
    if (motion == chosen) classes.emplace_back("segmented-button-active");
    ui.set_classes(button, std::move(classes));
    ui.set_min_width(button, dori_ui::layout::kUsePref);
    ui.set_style(button, "-fx-padding: 6 10 6 10;");
    // The bar's list is held weakly: the buttons own their actions.
    widgets::on_action(ui, button, [weak = std::weak_ptr(buttons), motion, button](Ui& u) {
      // Once the bar and its list are gone, the lock fails and the press does nothing.
      if (const auto list = weak.lock()) choose_motion(u, list, motion, button);
    });
    buttons->push_back(button);
    ui.insert_child(bar, Ui::kEnd, button);
  }
  // The list lives as long as the bar.
  ui.set_data(bar, buttons);
  return bar;
}

void outfit_viewer(Ui& ui, NodeId host, NodeId bar_host) {
  const dori_core::Env& env = cosmetics();
  const auto& dir = env.data_dir;
  std::optional<std::string> picked;
  std::uint8_t kind = kSkin;
  {
    auto s = state();
    picked = s->picked_skin;
    kind = s->selected_kind;
  }
  // What is worn comes from the last read of the equip files.
  const WornFiles& worn = worn_kept();
  OutfitKey look;
  // The stored id goes into the key, while the cloak record taken below is what the frames are
  // loaded from.
  look.cloak = worn.cloak_stored;
  look.wings = worn.wings_id;
  look.aura = worn.aura_id;
  const auto cloak = worn.cloak;
  std::optional<data::skin_library::Skin> previewed;
  // A picked skin is previewed only while the Skins kind is selected; for the other kinds the
  // figure wears the account's own skin.
  if (picked && kind == kSkin) previewed = library_skin(env, *picked);
  const auto account = app::app()->account();
  look.effects = worn.limb_effects;
  if (previewed) look.skin_stem = data::skin_library::skin_file(dir, *previewed).stem().string();
  if (account) look.account = account->uuid;
  const std::string key = outfit_key(look);

  // The bar is renewed before the reuse check, because a kept figure still needs a bar that
  // matches the wings worn and the motion chosen now.
  for (const NodeId child : ui.children(bar_host)) {
    if (ui.has_class(child, "segment-bar")) ui.destroy(child);
  }
  if (look.wings) ui.insert_child(bar_host, Ui::kEnd, segment_bar(ui));
  if (reuse_viewer(ui, host, key)) return;
  {
    // A new figure is on its way, so the sliders and the motion bar must let go of the old one;
    // place and picked_wings set these again.
    auto s = state();
    s->live_wings.reset();
    s->live_aura.reset();
  }
  const NodeId loading = loading_figure(ui);
  show_viewer(ui, host, loading);

  auto parts = std::make_shared<ViewerParts>();
  parts->wings_ready = !look.wings;
  // The wings' saved look is read with their model, before the build.
  auto wings_look = std::make_shared<data::wings::WingLook>();
  // One step is shared by the loaders below. They finish in any order, and ready_skin turns away a
  // run that comes before the last part.
  const ViewerParts::Step build = std::make_shared<const std::function<void(Ui&)>>(
      OutfitBuild{key, look.wings, wings_look, look.aura, parts, host, loading});
  if (look.wings) {
    widgets::art_task(
        ui,
        [env, id = *look.wings, wings_look]() -> std::optional<dori_ui::image::Image> {
          dori_ui::wings3d::load_wing_model(env, id);
          *wings_look = data::wings::look(env.data_dir, id);
          // The task is used for its worker alone: there is no picture to return, and its end is
          // the sign that the wings' model and look are loaded.
          return std::nullopt;
        },
        [parts, build](Ui& u, std::optional<dori_ui::image::Image>) { ViewerParts::set_wings_ready(parts, build, u); });
  }
  ask_cloak(ui, cloak, parts, build);
  if (previewed) {
    saved_skin_figure(ui, *previewed, [parts, build](Ui& u, std::optional<figure::Skin> skin) {
      ViewerParts::set_skin(parts, build, u, std::move(skin));
    });
  } else if (account) {
    ask_own_skin(ui, *account, parts, build);
  } else {
    // No skin is an answer too: with the other parts there, ready_skin clears the loading figure
    // from the host.
    ViewerParts::set_skin(parts, build, ui, std::nullopt);
  }
}

void cape_viewer(Ui& ui, NodeId host) {
  const std::optional<std::string> id = worn_kept().cloak_stored;
  const auto cloak = worn_kept().cloak;
  const auto account = app::app()->account();
  // Signed out, the host keeps what it shows, since this comes before anything is changed.
  if (!account) return;
  const std::string key = cape_key(id, account->uuid);
  if (reuse_viewer(ui, host, key)) return;
  const NodeId loading = loading_figure(ui);
  show_viewer(ui, host, loading);
  auto parts = std::make_shared<ViewerParts>();
  const ViewerParts::Step build = std::make_shared<const std::function<void(Ui&)>>(CloakBuild{key, parts, host, loading});
  // The cloak is asked for before the skin: with no cloak worn, ask_cloak just marks the part and
  // leaves it to the skin to set off the build.
  ask_cloak(ui, cloak, parts, build);
  ask_own_skin(ui, *account, parts, build);
}

}  // namespace dori_launcher::screens::locker::view
