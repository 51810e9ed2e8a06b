// The catalogue tiles: one layout for every kind (the picture over the
// item's accent glow with its rarity bar and sale badge, then the rarity and
// kind, the name and the price or state), each kind supplying its checks,
// picture, label and page; and the grids of them.

#include "dori/launcher/screens/store/view/tiles.hpp"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "dori/core/data/wings/wings.hpp"
#include "dori/core/json.hpp"
#include "dori/core/network/backend.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/screens/kit/kit.hpp"
#include "dori/launcher/screens/locker/view.hpp"
#include "dori/launcher/screens/store/art.hpp"
#include "dori/launcher/screens/store/card_art.hpp"
#include "dori/launcher/screens/store/grid.hpp"
#include "dori/launcher/screens/store/item_pages.hpp"
#include "dori/launcher/screens/store/item_pages/frame.hpp"
#include "dori/launcher/screens/store/pictures.hpp"
#include "dori/launcher/screens/store/price.hpp"
#include "dori/launcher/screens/store/view/kind_lists.hpp"
#include "dori/launcher/screens/store/view/pictures.hpp"
#include "dori/launcher/screens/store/view/records.hpp"
#include "dori/launcher/screens/store/view/tile_actions.hpp"
#include "dori/launcher/screens/store/worn_state.hpp"
#include "dori/launcher/widgets/badges.hpp"
#include "dori/launcher/widgets/reduced_motion.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/ui/color.hpp"
#include "dori/ui/css/values.hpp"
#include "dori/ui/emote_figure/figure.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/glass/glass.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/node/node.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/ui/ui_motion/entrance.hpp"
#include "parts.hpp"

namespace dori_launcher::screens::store::view {
namespace {

namespace data = dori_core::data;
using dori_ui::ui::Ui;
using locker::view::WornFiles;

constexpr double kGridGap = 16;
// The tiles of an id grid that enter one after another, this many ms apart.
constexpr std::size_t kEntering = 24;
constexpr double kEnterStep = 25;
// The picture stage's heights and the pictures' sizes on it.
constexpr double kStageMin = 170;
constexpr double kStagePref = 190;
constexpr double kPicture = 170;
constexpr double kArtWidth = 220;
constexpr double kEmoteWidth = 200;
constexpr double kWearWidth = 210;
// A cloak's glow: cloaks carry no accent of their own.
constexpr const char* kCloakAccent = "#5aa9ff";

// What one kind hands to the shared layout.
struct TileSpec {
  std::string key;  // the store's id of the item
  std::string name;
  std::string accent;
  std::int32_t own_price = 0;
  bool in_store = false;
  bool owned = false;
  bool equipped = false;
  // Whether a read of the equip files has it equipped; none for a kind
  // never equipped.
  std::function<bool(const WornFiles&)> worn;
  std::string kind;
  NodeId picture;
  std::function<void(Ui&)> open;  // the item page, with the tile's copy of the record
};

struct Card {
  NodeId card;
  NodeId stage;
};

const std::filesystem::path& data_dir() { return app::app()->env().data_dir; }

// What the player wears is the kept read of the equip files: a tile's state
// is what it says as the tile is built, and again whenever a read the Store
// asked for lands changed.
void wears(TileSpec& spec, std::function<bool(const WornFiles&)> worn) {
  spec.equipped = worn(locker::view::worn_kept());
  spec.worn = std::move(worn);
}

// Equipped while the read holds `id` in that field.
void wears(TileSpec& spec, std::optional<std::string> WornFiles::*field, std::string id) {
  wears(spec, [field, id = std::move(id)](const WornFiles& files) { return files.*field == id; });
}

// A "pill" Label with a line icon of `icon` in `colour`.
NodeId pill(Ui& ui, std::string_view text, const char* tone, std::string_view icon, const char* colour) {
  const NodeId label = widgets::classed_label(ui, {"label", "pill", tone}, text);
  ui.set_graphic(label, ui.icon(icon, dori_ui::color::Color::parse(colour), 12, 2.6));
  return label;
}

// The pill a tile of that state shows in place of its price; none while the
// item can be bought.
struct Pill {
  std::string_view text;
  const char* tone;
  std::string_view icon;
  const char* colour;
};

std::optional<Pill> state_pill(const TileSpec& spec) {
  if (spec.equipped) return Pill{"Equipped", "pill-green", "check", "#3DDC97"};
  if (spec.owned) return Pill{"Owned", "pill-green", "check", "#3DDC97"};
  if (!spec.in_store) return Pill{"Not for sale", "pill-grey", "lock", "#A9A9B3"};
  return std::nullopt;
}

// The price row while the item can be bought, else the state's pill.
NodeId price_or_pill(Ui& ui, const TileSpec& spec, const StorePrice& price) {
  if (const std::optional<Pill> p = state_pill(spec)) return pill(ui, p->text, p->tone, p->icon, p->colour);
  return price_label(ui, price.price, price.full, 14);
}

// The tile's price row or pill as the state says, replaced only when it
// changes, so its picture and the rest stay.
void show_state(Ui& ui, NodeId tile, const TileSpec& spec) {
  // The price row is a box without text of its own.
  const std::optional<Pill> wanted = state_pill(spec);
  const std::vector<NodeId> parts = ui.children(tile);
  if (parts.size() < 2 || ui.children(parts[1]).empty()) return;
  const NodeId info = parts[1];
  const NodeId shown = ui.children(info).back();
  if (ui.text(shown) == (wanted ? wanted->text : std::string_view())) return;
  ui.destroy(shown);
  ui.insert_child(info, Ui::kEnd, price_or_pill(ui, spec, store_price(spec.key, spec.own_price)));
}

NodeId styled(Ui& ui, std::vector<std::string> classes, std::string_view text, std::string_view style) {
  const NodeId label = widgets::classed_label(ui, std::move(classes), text);
  ui.set_style(label, style);
  return label;
}

Card build(Ui& ui, TileSpec spec) {
  const StorePrice price = store_price(spec.key, spec.own_price);
  const item_pages::RarityBadge rarity = item_pages::rarity_badge(widgets::rarity_of(spec.key, price.price));

  const NodeId stage = ui.stack_pane({spec.picture});
  ui.add_class(stage, "tile-stage");
  ui.set_min_height(stage, kStageMin);
  ui.set_pref_height(stage, kStagePref);
  ui.set_style(stage, "-fx-background-color: radial-gradient(center 50% 72%, radius 70%, " + spec.accent +
                          "55 0%, transparent 100%), -dori-surface-2; -fx-background-radius: 14 14 0 0;");
  widgets::clip_to_bounds(ui, stage);

  const NodeId bar = ui.region();
  ui.set_min_height(bar, 3);
  ui.set_max_height(bar, 3);
  ui.set_style(bar, std::string("-fx-background-color: ") + rarity.colour + ";");
  ui.set_child_alignment(bar, dori_ui::css::Pos::BottomCenter);
  ui.insert_child(stage, Ui::kEnd, bar);

  if (price.full && *price.full != 0 && *price.full > price.price) {
    const NodeId badge = styled(ui, {"label", "badge", "badge-new"},
                                "\u2212" + std::to_string(saving_percent(price.price, *price.full)) + "%",
                                "-fx-font-size: 11px;");
    ui.set_child_alignment(badge, dori_ui::css::Pos::TopLeft);
    widgets::set_margin(ui, badge, 10, 10, 10, 10);
    ui.insert_child(stage, Ui::kEnd, badge);
  }

  const NodeId info = ui.vbox(
      {styled(ui, {"label"}, std::string(rarity.text) + "  \u00b7  " + spec.kind,
              std::string("-fx-text-fill: ") + rarity.colour +
                  "; -fx-font-family: 'Geist'; -fx-font-weight: bold; -fx-font-size: 10px;"),
       styled(ui, {"label", "t-strong"}, spec.name, "-fx-font-size: 15px;"), price_or_pill(ui, spec, price)},
      5);
  ui.set_padding(info, {12, 14, 14, 14});

  const NodeId card = ui.vbox({stage, info}, 0);
  ui.add_class(card, "tile");
  ui.add_class(card, "motion-card");
  widgets::clip_to_bounds(ui, card, 28);
  attach_try_on_hint(ui, card, stage);
  ui.set_event_handler(card, dori_ui::event::EventType::Clicked,
                       [open = std::move(spec.open)](Ui& u, dori_ui::event::InputEvent&) { open(u); });
  dori_ui::glass::glass_panel(ui, card, kTileRadius);
  if (spec.worn) {
    worn_state::follow(ui, card, [card, spec = std::move(spec)](Ui& u) mutable {
      spec.equipped = spec.worn(locker::view::worn_kept());
      show_state(u, card, spec);
    });
  }
  return {card, stage};
}

// The record's own fields every kind shares, and a click that opens its page
// with a copy of it.
template <class Record>
TileSpec spec_of(const Record& record, std::string key, std::string kind,
                 void (*page)(const app::AppPtr&, Ui&, const Record&)) {
  TileSpec spec;
  spec.key = std::move(key);
  spec.name = record.name;
  spec.accent = record.accent;
  spec.own_price = static_cast<std::int32_t>(record.price);
  spec.in_store = record.in_store;
  spec.kind = std::move(kind);
  spec.open = [record, page](Ui& u) { page(app::app(), u, record); };
  return spec;
}

// The sheet plays while the pointer is on the card and stops when it leaves.
void plays_while_hovered(Ui& ui, NodeId card, art::PetSheet sheet) {
  ui.on(card, dori_ui::event::kHoverChanged, [sheet = std::move(sheet)](Ui& u, NodeId over) {
    const dori_ui::node::Node* n = u.node(over);
    sheet.play(u, n && (n->state & dori_ui::node::kHover) != 0);
  });
}

NodeId sheet_tile(Ui& ui, TileSpec spec, art::PetSheet sheet) {
  spec.picture = sheet.view;
  const Card c = build(ui, std::move(spec));
  plays_while_hovered(ui, c.card, std::move(sheet));
  return c.card;
}

template <class List>
const auto* match(const List& list, std::string_view prefix, const std::string& item_id) {
  using Record = typename List::value_type;
  if (!item_id.starts_with(prefix)) return static_cast<const Record*>(nullptr);
  for (const Record& record : list) {
    if (item_id.size() == prefix.size() + record.id.size() && item_id.ends_with(record.id)) return &record;
  }
  return static_cast<const Record*>(nullptr);
}

// The record's fields and its state (owned, equipped) as a tile shows them,
// without its picture.
TileSpec state_with(const data::pets::Pet& pet) {
  TileSpec spec = spec_of(pet, pet.id, "Pet", &item_pages::show_pet);
  spec.owned = data::pets::is_owned(pet.key);
  wears(spec, &WornFiles::pet, pet.key);
  return spec;
}

TileSpec state_with(const data::wear::WearItem& item) {
  TileSpec spec = spec_of(item, "wear_" + item.key, data::wear::slot_category(item), &item_pages::show_wear);
  spec.owned = data::wear::is_owned(item.key);
  wears(spec, [slot = item.slot, key = item.key](const WornFiles& files) {
    return locker::view::worn_in_slot(files, slot) == key;
  });
  return spec;
}

TileSpec state_with(const data::emotes::EmoteOffer& emote) {
  TileSpec spec = spec_of(emote, "emote_" + emote.id, "Emote", &item_pages::show_emote);
  spec.owned = data::emotes::is_owned(emote.id);
  // On a slot of the wheel, once owned.
  wears(spec, [owned = spec.owned, id = emote.id](const WornFiles& files) {
    return owned && std::find(files.wheel_slots.begin(), files.wheel_slots.end(), id) != files.wheel_slots.end();
  });
  return spec;
}

TileSpec state_with(const data::kill_fx::KillEffect& effect) {
  TileSpec spec = spec_of(effect, "killfx_" + effect.id, "Kill effect", &item_pages::show_kill_fx);
  spec.owned = data::kill_fx::is_owned(effect.id);
  wears(spec, &WornFiles::kill_effect, effect.id);
  return spec;
}

TileSpec state_with(const data::shields::Shield& shield) {
  TileSpec spec = spec_of(shield, "shield_" + shield.id, "Shield", &item_pages::show_shield);
  spec.owned = data::shields::is_owned(shield.id);
  wears(spec, &WornFiles::shield, shield.id);
  return spec;
}

TileSpec state_with(const data::auras::Aura& aura) {
  TileSpec spec = spec_of(aura, "aura_" + aura.id, "Aura", &item_pages::show_aura);
  spec.owned = data::auras::is_owned(aura.id);
  wears(spec, &WornFiles::aura_stored, aura.id);
  return spec;
}

TileSpec state_with(const data::catalog::CapeOffer& cape) {
  TileSpec spec;
  spec.key = cape.id;
  spec.name = cape.name;
  spec.accent = kCloakAccent;
  spec.own_price = static_cast<std::int32_t>(cape.price);
  spec.in_store = cape.in_store;
  spec.kind = "Animated cloak";
  spec.open = [cape](Ui& u) { item_pages::show_cape(app::app(), u, cape); };
  spec.owned = dori_core::network::backend()->is_owned(cape.id);
  return spec;
}

TileSpec state_with(const data::wings::Wing& wing) {
  TileSpec spec = spec_of(wing, "wings_" + wing.id, "Wings", &item_pages::show_wings);
  spec.owned = dori_core::network::backend()->is_owned(spec.key);
  wears(spec, &WornFiles::wings_stored, wing.id);
  return spec;
}

// The tile of that state around a picture of its own (state_with reads no
// node, so the two may be made in either order).
NodeId picture_tile(Ui& ui, TileSpec spec, NodeId picture) {
  spec.picture = picture;
  return build(ui, std::move(spec)).card;
}

NodeId tile_with(Ui& ui, const data::pets::Pet& pet) {
  return sheet_tile(ui, state_with(pet), art::pet_picture(ui, pet, kPicture, false));
}

NodeId tile_with(Ui& ui, const data::wear::WearItem& item) {
  return picture_tile(ui, state_with(item), art::catalog_image_view(ui, item, kWearWidth));
}

NodeId tile_with(Ui& ui, const data::emotes::EmoteOffer& emote) {
  return picture_tile(ui, state_with(emote),
                      dori_ui::emote_figure::create_with(ui, data_dir(), emote, false, kEmoteWidth, kPicture));
}

NodeId tile_with(Ui& ui, const data::kill_fx::KillEffect& effect) {
  return picture_tile(ui, state_with(effect), art::kill_fx_art(ui, effect.id, kArtWidth, kPicture));
}

NodeId tile_with(Ui& ui, const data::shields::Shield& shield) {
  TileSpec spec = state_with(shield);
  art::PetSheet sheet = art::catalog_sheet(ui, spec.key, data::shields::file(shield, "preview"),
                                           data::shields::file(shield, "sheet"), kPicture, false, "shield");
  return sheet_tile(ui, std::move(spec), std::move(sheet));
}

NodeId tile_with(Ui& ui, const data::auras::Aura& aura) {
  return picture_tile(ui, state_with(aura), art::aura_art(ui, aura.id, kArtWidth, kPicture));
}

NodeId tile_with(Ui& ui, const data::catalog::CapeOffer& cape) {
  TileSpec spec = state_with(cape);
  const NodeId holder = ui.stack_pane({});
  ui.set_min_size(holder, kPicture, kPicture);
  spec.picture = holder;
  const Card c = build(ui, std::move(spec));
  ui.insert_child(holder, Ui::kEnd, card_picture(ui, dori_core::Json{{"id", cape.id}}, c.card, kPicture));
  return c.card;
}

NodeId tile_with(Ui& ui, const data::wings::Wing& wing) {
  TileSpec spec = state_with(wing);
  const NodeId still = wing_card_view(ui, wing.id, kPicture);
  spec.picture = ui.stack_pane({still});
  const NodeId holder = spec.picture;
  const Card c = build(ui, std::move(spec));
  art::wings_on_hover(ui, holder, still, c.card, wing.id);
  return c.card;
}

// What `act` gives for the record an id names: wings, aura, emote, kill
// effect or cloak, searched in that order. Each kind's list is read only when
// the kinds before it had no match; the tiles of one grid share the lists,
// so a grid reads each once.
template <class Act>
auto for_id(const std::string& item_id, KindLists& lists, const Act& act)
    -> std::optional<decltype(act(std::declval<const data::auras::Aura&>()))> {
  if (const auto* wings = lists.wings()) {
    if (const auto* hit = match(*wings, "wings_", item_id)) return act(*hit);
  }
  if (const auto* hit = match(lists.auras(), "aura_", item_id)) return act(*hit);
  if (const auto* hit = match(lists.emotes(), "emote_", item_id)) return act(*hit);
  if (const auto* hit = match(lists.effects(), "killfx_", item_id)) return act(*hit);
  if (const auto* hit = match(lists.capes(), "", item_id)) return act(*hit);
  return std::nullopt;
}

std::optional<NodeId> tile_for_id_with(Ui& ui, const std::string& item_id, KindLists& lists) {
  return for_id(item_id, lists, [&](const auto& record) { return tile_with(ui, record); });
}

// One row builder per record.
template <class Record>
std::vector<kit::RowBuilder> tile_builders(std::vector<Record> records) {
  std::vector<kit::RowBuilder> builders;
  builders.reserve(records.size());
  for (Record& record : records) {
    builders.emplace_back([record = std::move(record)](Ui& u) -> std::optional<NodeId> { return tile_with(u, record); });
  }
  return builders;
}

}  // namespace

NodeId tile(Ui& ui, const data::pets::Pet& pet) { return tile_with(ui, pet); }
NodeId tile(Ui& ui, const data::wear::WearItem& item) { return tile_with(ui, item); }
NodeId tile(Ui& ui, const data::emotes::EmoteOffer& emote) { return tile_with(ui, emote); }
NodeId tile(Ui& ui, const data::kill_fx::KillEffect& effect) { return tile_with(ui, effect); }
NodeId tile(Ui& ui, const data::shields::Shield& shield) { return tile_with(ui, shield); }
NodeId tile(Ui& ui, const data::auras::Aura& aura) { return tile_with(ui, aura); }
NodeId tile(Ui& ui, const data::catalog::CapeOffer& cape) { return tile_with(ui, cape); }
NodeId tile(Ui& ui, const data::wings::Wing& wing) { return tile_with(ui, wing); }

std::optional<NodeId> tile_for_id(Ui& ui, const std::string& item_id) {
  KindLists lists;
  return tile_for_id_with(ui, item_id, lists);
}

template <class Record>
NodeId tile_grid(Ui& ui, std::vector<Record> records, double minimum) {
  const NodeId pane = ui.flow_pane({}, kGridGap, kGridGap);
  fit_columns(ui, pane, kGridGap, minimum);
  // The first frame builds the tiles it shows; the rest come over the next.
  kit::fill(ui, pane, tile_builders(std::move(records)), kit::Entrance::staggered, kit::FirstRows::shown);
  return pane;
}

NodeId aura_grid(Ui& ui, std::vector<data::auras::Aura> auras, double minimum) {
  return tile_grid(ui, std::move(auras), minimum);
}

NodeId cloak_grid(Ui& ui, std::vector<data::catalog::CapeOffer> capes, double minimum) {
  return tile_grid(ui, std::move(capes), minimum);
}

NodeId emote_row(Ui& ui, std::vector<data::emotes::EmoteOffer> emotes, double minimum) {
  return tile_grid(ui, std::move(emotes), minimum);
}

NodeId wings_grid(Ui& ui, std::vector<data::wings::Wing> wings) { return tile_grid(ui, std::move(wings), 210); }

template NodeId tile_grid(Ui&, std::vector<data::pets::Pet>, double);
template NodeId tile_grid(Ui&, std::vector<data::wear::WearItem>, double);
template NodeId tile_grid(Ui&, std::vector<data::kill_fx::KillEffect>, double);
template NodeId tile_grid(Ui&, std::vector<data::shields::Shield>, double);

bool show_tile_states(Ui& ui, NodeId grid, const std::vector<std::string>& item_ids, KindLists& lists) {
  std::vector<TileSpec> specs;
  for (const std::string& id : item_ids) {
    if (auto spec = for_id(id, lists, [&](const auto& record) { return state_with(record); })) {
      specs.push_back(std::move(*spec));
    }
  }
  const std::vector<NodeId> tiles = ui.children(grid);
  if (tiles.size() != specs.size()) return false;
  for (std::size_t i = 0; i < tiles.size(); ++i) show_state(ui, tiles[i], specs[i]);
  return true;
}

NodeId id_grid(Ui& ui, const std::vector<std::string>& item_ids, double minimum, KindLists& lists) {
  const NodeId pane = ui.flow_pane({}, kGridGap, kGridGap);
  fit_columns(ui, pane, kGridGap, minimum);
  const bool moving = !widgets::reduced_motion();
  std::size_t made = 0;
  for (const std::string& id : item_ids) {
    const std::optional<NodeId> tile = tile_for_id_with(ui, id, lists);
    if (!tile) continue;
    ui.insert_child(pane, Ui::kEnd, *tile);
    if (moving && made < kEntering) dori_ui::ui_motion::enter_after(ui, *tile, kEnterStep * static_cast<double>(made));
    ++made;
  }
  return pane;
}

}  // namespace dori_launcher::screens::store::view
