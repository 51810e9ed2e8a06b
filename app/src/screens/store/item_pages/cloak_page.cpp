// The store page of one cloak: the signed-in player's figure wearing it,
// animated from the cloak's frames (the cloak's card picture when nobody
// is signed in), and the purchase card with the page's own purchase job.

#include "dori/launcher/screens/store/item_pages/cloak_page.hpp"

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "card_state.hpp"
#include "dori/core/data/cape_library/library.hpp"
#include "dori/core/network/backend.hpp"
#include "dori/core/settings/json_file.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/screens/cosmetics/stage_figure.hpp"
#include "dori/launcher/screens/locker/view.hpp"
#include "dori/launcher/screens/store/item_pages.hpp"
#include "dori/launcher/screens/store/item_pages/frame.hpp"
#include "dori/launcher/screens/store/item_pages/purchase_card.hpp"
#include "dori/launcher/screens/store/pictures.hpp"
#include "dori/launcher/widgets/art_task.hpp"
#include "dori/launcher/widgets/badges.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::store::item_pages {

namespace {

using dori_ui::ui::Ui;
namespace data = dori_core::data;

constexpr double kCloakFigureYaw = 150;
constexpr double kSpinnerSize = 34;

// The card picture in an image view of the stage: at once when this thread
// has it, else rendered on the picture thread into the empty view.
NodeId card_picture(Ui& ui, const CloakStage& state) {
  const std::string memory = cosmetic_ui::memory_key(state.key, kCloakCardWidth, kCloakCardHeight);
  if (cosmetic_ui::cache().cards.contains(memory)) {
    return ui.image_view(cosmetic_ui::cached_card_picture(state.key, state.frames, kCloakCardWidth, kCloakCardHeight));
  }
  const NodeId view = ui.image_view(std::nullopt);
  ui.set_fit_width(view, kCloakCardWidth);
  ui.set_fit_height(view, kCloakCardHeight);
  widgets::art_task(
      ui,
      [frames = state.frames] { return cosmetic_ui::render_frame(frames->front(), kCloakCardWidth, kCloakCardHeight); },
      [view, memory](Ui& u, std::optional<dori_ui::image::Image> picture) {
        if (!picture) return;
        if (!cosmetic_ui::cache().cards.contains(memory)) cosmetic_ui::cache().cards.insert(memory, *picture);
        if (u.live(view)) u.set_image(view, std::move(picture));
      });
  return view;
}

// No figure: the card picture of the cloak, or nothing without frames.
void show_card(Ui& ui, CloakStage& state) {
  state.viewer.reset();
  state.picture.reset();
  if (state.frames->empty()) {
    ui.replace_children(state.stage, {});
    return;
  }
  const NodeId picture = card_picture(ui, state);
  ui.replace_children(state.stage, {picture});
  state.picture = picture;
}

// The cloak worn (none: taken off), the Locker's "cape" stamped when one
// goes on.
dori::Status wear_cape(const dori_core::Env& env, const std::optional<std::string>& id) {
  if (id) dori_core::settings::mark_locker_show(env.data_dir, "cape");
  return data::cape_library::set_equipped(env, id);
}

// Equips or takes off (none) the cloak as the other kinds are: the kept
// read at once, the file on the equip files' writer thread.
void wear(const std::optional<std::string>& id, WriteLanded landed) {
  write_equip(&locker::view::WornFiles::cloak_stored, &wear_cape, id, std::move(landed));
}

// The id of the last animated cloak named exactly `name` of the list, each
// entry's cloak as `cape_of` gives it.
template <class List, class CapeOf>
std::optional<std::string> last_named(const List& list, std::string_view name, const CapeOf& cape_of) {
  std::optional<std::string> id;
  for (const auto& entry : list) {
    const data::cape_library::LibraryCape& cape = cape_of(entry);
    if (cape.animated && cape.name == name) id = cape.id;
  }
  return id;
}

// Worn: in the kept read of the equip files, the worn cloak is the one the
// page chose (it only chooses its own), else the one of that name.
bool cloak_worn(const std::optional<std::string>& chosen, std::string_view name) {
  const locker::view::WornFiles& kept = locker::view::worn_kept();
  const std::optional<std::string> id =
      chosen ? chosen : last_named(kept.wearable, name, [](const auto& entry) -> const auto& { return entry.first; });
  return id && id == kept.cloak_stored;
}

}  // namespace

std::optional<std::string> wearable_cloak_id(const dori_core::Env& env, std::string_view name) {
  return last_named(data::cape_library::wearable(env), name, [](const auto& cape) -> const auto& { return cape; });
}

std::function<PurchaseJob()> buy_cloak(data::catalog::CapeOffer cape, dori_core::Env env) {
  return [cape = std::move(cape), env = std::move(env)]() -> PurchaseJob {
    return [id = cape.id, env]() -> std::optional<std::string> {
      const auto backend = dori_core::network::backend();
      if (backend->is_owned(id)) return std::string("You already own this cloak.");
      if (std::optional<std::string> failure = backend->buy(id)) return shown_failure(std::move(*failure));
      data::cape_library::entries(env);
      return std::nullopt;
    };
  };
}

void cloak_frames_arrived(Ui& ui, const std::shared_ptr<CloakStage>& state, cosmetic_ui::FrameList frames) {
  state->frames = frames ? std::move(frames) : std::make_shared<const std::vector<cosmetic_ui::Frame>>();
  render_cloak_stage(ui, state);
}

void cloak_skin_arrived(Ui& ui, const std::shared_ptr<CloakStage>& state, std::optional<figure::Skin> skin) {
  state->skin = std::move(skin);
  render_cloak_stage(ui, state);
}

void render_cloak_stage(Ui& ui, const std::shared_ptr<CloakStage>& state) {
  if (!ui.live(state->stage) || !state->frames || !state->skin) return;
  const std::uint64_t draw = ++state->draws;
  if (!*state->skin || !(*state->skin)->png) return show_card(ui, *state);
  stage_figure::viewer_on_worker(ui, {.skin = **state->skin, .host = state->stage, .cape = state->frames}, kCloakFigureYaw,
                                 nullptr,
                                 [weak = std::weak_ptr(state), draw](Ui& u, std::optional<NodeId> viewer) {
                                   const std::shared_ptr<CloakStage> s = weak.lock();
                                   if (!s || s->draws != draw) return;  // a later draw decides
                                   if (!viewer) return show_card(u, *s);
                                   u.replace_children(s->stage, {*viewer});
                                   s->picture.reset();
                                   s->viewer = viewer;
                                 });
}

void show_cape(const app::AppPtr& app, Ui& ui, const data::catalog::CapeOffer& cape) {
  last_shown() = Shown{"cape", cape.id};
  const auto account = app->account();
  const NodeId placeholder =
      account ? widgets::spinner(ui, kSpinnerSize)
              : widgets::classed_label(ui, {"label", "t-muted"}, "Sign in to preview this on your own skin");
  const NodeId stage = ui.stack_pane({placeholder});
  ui.set_min_width(stage, 320);
  ui.set_min_height(stage, 400);
  auto state = std::make_shared<CloakStage>();
  state->key = "store:" + cape.id;
  state->stage = stage;
  ui.set_data(stage, state);

  const std::string full_id = cape.id;
  const std::int32_t price = view::store_price(full_id, static_cast<std::int32_t>(cape.price)).price;
  PageSpec spec;
  spec.features = {"Animated, with real cloth physics in-game", "Seen by every Dori Client player",
                   "Works with elytra and wings"};
  spec.accent = "#5aa9ff";
  spec.category = "Cloaks";
  spec.name = cape.name;
  spec.description = cape.description;
  spec.stage = stage;
  if (account) spec.hint = "Drag to rotate  \u00b7  scroll to zoom";
  spec.rarity = widgets::rarity_of(full_id, price);

  PurchaseSpec purchase;
  purchase.full_id = full_id;
  purchase.price = price;
  purchase.in_store = cape.in_store;
  purchase.kind_key = "cape";
  purchase.purchase = buy_cloak(cape, app->env());
  purchase.is_owned = [full_id] { return dori_core::network::backend()->is_owned(full_id); };
  // The wearable cloak the page last chose, once it did.
  const auto chosen = std::make_shared<std::optional<std::string>>();
  purchase.is_equipped = [name = cape.name, chosen] { return cloak_worn(*chosen, name); };
  purchase.equip = [name = cape.name, chosen](WriteLanded landed) {
    if (const std::optional<std::string> id = wearable_cloak_id(app::app()->env(), name)) {
      *chosen = id;
      wear(id, std::move(landed));
    } else if (landed) {
      landed(true);  // nothing to write
    }
  };
  purchase.remove = [](WriteLanded landed) { wear(std::nullopt, std::move(landed)); };
  const NodeId frame = page_frame(ui, std::move(spec), purchase);

  // The frames and the skin are asked for once the page is built: either
  // may answer at once and draw.
  cosmetic_ui::item_viewer_frames_async(
      ui, cape.id, [state](Ui& u, cosmetic_ui::FrameList frames) { cloak_frames_arrived(u, state, std::move(frames)); });
  if (account) {
    cosmetic_ui::skin(ui, *account,
                      [state](Ui& u, std::optional<figure::Skin> skin) { cloak_skin_arrived(u, state, std::move(skin)); });
  } else {
    cloak_skin_arrived(ui, state, std::nullopt);
  }

  show_page(app, ui, frame, [cape](Ui& u) { show_cape(app::app(), u, cape); });
}

}  // namespace dori_launcher::screens::store::item_pages
