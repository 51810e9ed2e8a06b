// The store page of one headwear or bodywear item: the player's figure
// wearing it as a try-on (shown, not saved) or, for gloves and boots, with
// its effect playing; the recolour and height editors the item allows; and
// the purchase card. Leaving the page takes every try-on off.

#include <memory>
#include <string>
#include <utility>

#include "dori/core/data/wear.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/screens/cosmetics/cosmetic_ui.hpp"
#include "dori/launcher/screens/cosmetics/stage_figure.hpp"
#include "dori/launcher/screens/locker/view.hpp"
#include "dori/launcher/screens/locker/worn_write.hpp"
#include "dori/launcher/screens/store/item_pages.hpp"
#include "dori/launcher/screens/store/item_pages/frame.hpp"
#include "dori/launcher/screens/store/item_pages/look_panels.hpp"
#include "dori/launcher/screens/store/item_pages/wear_figure.hpp"
#include "dori/launcher/screens/store/pictures.hpp"
#include "dori/launcher/widgets/badges.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/layout/fixed_size.hpp"
#include "dori/ui/skin3d/limb_fx.hpp"
#include "dori/ui/skin3d/viewer.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::store::item_pages {

namespace {

using dori_ui::ui::Ui;
namespace wear = dori_core::data::wear;

constexpr double kWearStageWidth = 420;
constexpr double kWearStageHeight = 480;
constexpr std::string_view kEffectPrefix = "fx_";

bool has_wear_file(const wear::WearItem& item, std::string_view role) {
  for (const auto& [r, id] : item.files) {
    if (r == role) return true;
  }
  return false;
}

bool is_limb_effect(const wear::WearItem& item) { return item.key.starts_with(kEffectPrefix); }

// The stage takes every try-on off when it leaves the window it was shown in.
void clear_try_on_when_left(Ui& ui, NodeId stage) {
  auto shown = std::make_shared<bool>(false);
  ui.on(stage, dori_ui::event::kSceneChanged, [shown](Ui& u, NodeId node) {
    if (u.window_of(node)) {
      *shown = true;
    } else if (*shown) {
      wear::clear_try_on();
    }
  });
}

NodeId wear_editor_column(Ui& ui, const wear::WearItem& item) {
  const NodeId column = ui.vbox({}, 8);
  if (has_wear_file(item, "mask") || is_limb_effect(item)) ui.insert_child(column, Ui::kEnd, wear_color_panel(ui, item.key));
  if (item.slot == "face" || item.slot == "mask" || item.slot == "back") {
    ui.insert_child(column, Ui::kEnd, wear_height_panel(ui, item));
  }
  return column;
}

std::string wear_second_feature(const wear::WearItem& item) {
  if (is_limb_effect(item)) return "Drawn live by the game - it moves with you, recolour it to any colour";
  if (has_wear_file(item, "mask")) return "Recolour it to any colour";
  return "Modelled in full 3D";
}

// Puts the item into the slot (none: empties it) on the equip files'
// writer thread, which tells `landed`; the kept read shows it at once. An
// item not owned is not put there.
void wear_in_slot(const std::string& slot, const std::optional<std::string>& key, WriteLanded landed) {
  const bool put = !key || wear::is_owned(*key);
  const auto note = put ? locker::view::wear_note(slot, key) : nullptr;
  const std::filesystem::path dir = app::app()->env().data_dir;
  locker::view::write_worn(
      dir, note, [dir, slot, key] { return static_cast<bool>(wear::equip(dir, slot, key)); }, std::move(landed));
  if (put) locker::view::note_written(note);
}

PurchaseSpec wear_purchase(const wear::WearItem& item, std::string full_id, std::int64_t price) {
  PurchaseSpec spec;
  spec.purchase = buy_item(full_id);
  spec.full_id = std::move(full_id);
  spec.price = price;
  spec.in_store = item.in_store;
  spec.kind_key = wear::is_head_slot(item.slot) ? "headwear" : "bodywear";
  spec.is_owned = [key = item.key] { return wear::is_owned(key); };
  spec.is_equipped = [key = item.key, slot = item.slot] {
    return locker::view::worn_in_slot(locker::view::worn_kept(), slot) == key;
  };
  spec.equip = [key = item.key, slot = item.slot](WriteLanded landed) { wear_in_slot(slot, key, std::move(landed)); };
  // Emptying the slot keeps the other slots in their order.
  spec.remove = [slot = item.slot](WriteLanded landed) { wear_in_slot(slot, std::nullopt, std::move(landed)); };
  return spec;
}

}  // namespace

std::optional<std::string> limb_effect_of(std::string_view item_id) {
  if (!item_id.starts_with(kEffectPrefix)) return std::nullopt;
  while (item_id.starts_with(kEffectPrefix)) item_id.remove_prefix(kEffectPrefix.size());
  const std::optional<std::string_view> kind = dori_ui::skin3d::limb_fx::kind_from_name("fx_" + std::string(item_id));
  return kind ? std::optional<std::string>(*kind) : std::nullopt;
}

void wear_figure(Ui& ui, const std::string& item_id, NodeId stage, const std::optional<std::string>& effect,
                 bool back, const std::optional<figure::Skin>& skin) {
  if (!skin || !skin->png || !ui.live(stage)) return;
  // The skin is read on a worker; the UI thread only puts the figure up.
  stage_figure::model_on_worker(
      ui, {.skin = *skin, .host = stage}, [item_id, stage, effect, back](Ui& u, std::optional<dori_ui::skin3d::PlayerModel> model) {
        if (!model) return;
        // The effect reads the performance mode before it starts.
        (void)dori_ui::skin3d::limb_fx::attach(u, stage, std::move(*model), app::app()->env(),
                                               dori_ui::skin3d::limb_fx::StorePage{item_id, effect, back});
      });
}

void show_wear(const app::AppPtr& app, Ui& ui, const wear::WearItem& item) {
  last_shown() = Shown{"wear", item.key};

  const NodeId stage = ui.stack_pane({});
  ui.add_class(stage, "cape-stage");
  ui.add_class(stage, "showcase-stage");
  dori_ui::layout::set_fixed_size(ui, stage, kWearStageWidth, kWearStageHeight);
  ui.set_style(stage, "-fx-background-color: transparent; -fx-border-color: transparent;");
  clear_try_on_when_left(ui, stage);

  const std::optional<std::string> effect = limb_effect_of(item.key);
  const bool back = item.slot == "back";
  if (const auto account = app->account()) {
    cosmetic_ui::skin(ui, *account, [key = item.key, stage, effect, back](Ui& u, std::optional<figure::Skin> skin) {
      wear_figure(u, key, stage, effect, back, skin);
    });
  }

  const std::string full_id = "wear_" + item.key;
  const std::int32_t price = view::store_price(full_id, static_cast<std::int32_t>(item.price)).price;
  const bool head = wear::is_head_slot(item.slot);

  PageSpec spec;
  spec.features = {"One per slot - wear a hat, glasses, a chain, a watch, shoes and a backpack at once",
                   wear_second_feature(item), "Seen by every Dori Client player"};
  spec.accent = item.accent;
  spec.category = std::string(head ? "Headwear" : "Bodywear") + " \u00b7 " + wear::slot_category(item);
  spec.name = item.name;
  spec.description = item.description;
  spec.stage = stage;
  spec.hint = "Drag to turn it";
  spec.editor = wear_editor_column(ui, item);
  spec.rarity = widgets::rarity_of(full_id, price);
  const NodeId frame = page_frame(ui, std::move(spec), wear_purchase(item, full_id, price));

  show_page(app, ui, frame, [item](Ui& u) { show_wear(app::app(), u, item); });
  // Put on once the page it replaces has left, whose stage takes every
  // try-on off; the figure is built later, wearing it.
  if (!is_limb_effect(item)) wear::set_try_on(item.slot, item.key);
}

}  // namespace dori_launcher::screens::store::item_pages
