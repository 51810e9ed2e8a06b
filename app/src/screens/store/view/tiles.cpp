// The stand-in catalogue tiles: the item's name and price on a card, with
// the closures the catalogue's own tiles keep; and the grids of them.

#include "dori/launcher/screens/store/view/tiles.hpp"

#include <cstdint>
#include <memory>
#include <utility>

#include "dori/core/data/wings/wings.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/screens/kit/kit.hpp"
#include "dori/launcher/screens/store/art.hpp"
#include "dori/launcher/screens/store/grid.hpp"
#include "dori/launcher/screens/store/item_pages.hpp"
#include "dori/launcher/screens/store/price.hpp"
#include "dori/launcher/screens/store/view/tile_actions.hpp"
#include "dori/launcher/widgets/reduced_motion.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/node/node.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/ui/ui_motion/entrance.hpp"
#include "parts.hpp"

namespace dori_launcher::screens::store::view {
namespace {

namespace data = dori_core::data;
using dori_ui::ui::Ui;

constexpr double kGridGap = 16;
// The tiles of an id grid that enter one after another, this many ms apart.
constexpr std::size_t kEntering = 24;
constexpr double kEnterStep = 25;

struct Card {
  NodeId card;
  NodeId stage;
};

// The card: the stage (the name where the item's picture will be) over the
// price, with the chip.
Card stand_in(Ui& ui, const std::string& name, const std::string& store_key, std::uint32_t own_price) {
  const NodeId stage = ui.stack_pane({widgets::text_label(ui, "t-strong", name)});
  ui.set_min_height(stage, 96);
  const NodeId card = ui.vbox({stage, price_label(ui, service_price(store_key, own_price), std::nullopt, 14)}, 8);
  ui.add_class(card, "card");
  ui.add_class(card, "store-stand-in-tile");
  ui.set_padding(card, {14, 14, 14, 14});
  attach_try_on_chip(ui, card, stage);
  return {card, stage};
}

// The stand-in card whose click opens the kind's item page with the tile's
// copy of the record.
template <class Record>
Card kind_tile(Ui& ui, const Record& record, const std::string& store_key,
               void (*page)(const app::AppPtr&, Ui&, const Record&)) {
  const Card c = stand_in(ui, record.name, store_key, record.price);
  ui.set_event_handler(c.card, dori_ui::event::EventType::Clicked,
                       [record, page](Ui& u, dori_ui::event::InputEvent&) { page(app::app(), u, record); });
  return c;
}

// The sheet plays while the pointer is on the card and stops when it leaves.
void plays_while_hovered(Ui& ui, NodeId card, art::PetSheet sheet) {
  ui.on(card, dori_ui::event::kHoverChanged, [sheet = std::move(sheet)](Ui& u, NodeId over) {
    const dori_ui::node::Node* n = u.node(over);
    sheet.play(u, n && (n->state & dori_ui::node::kHover) != 0);
  });
}

// Until the sheet's picture comes, the stage stands for its view.
art::PetSheet stand_in_sheet(const std::string& key, NodeId stage) {
  return art::PetSheet{key, std::make_shared<art::SheetState>(), stage, 0, std::nullopt, nullptr};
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

}  // namespace

NodeId tile(Ui& ui, const data::pets::Pet& pet) {
  const Card c = kind_tile(ui, pet, pet.id, &item_pages::show_pet);
  plays_while_hovered(ui, c.card, stand_in_sheet(pet.id, c.stage));
  return c.card;
}

NodeId tile(Ui& ui, const data::wear::WearItem& item) {
  return kind_tile(ui, item, "wear_" + item.key, &item_pages::show_wear).card;
}

NodeId tile(Ui& ui, const data::emotes::EmoteOffer& emote) {
  return kind_tile(ui, emote, "emote_" + emote.id, &item_pages::show_emote).card;
}

NodeId tile(Ui& ui, const data::kill_fx::KillEffect& effect) {
  return kind_tile(ui, effect, "killfx_" + effect.id, &item_pages::show_kill_fx).card;
}

NodeId tile(Ui& ui, const data::shields::Shield& shield) {
  const Card c = kind_tile(ui, shield, "shield_" + shield.id, &item_pages::show_shield);
  plays_while_hovered(ui, c.card, stand_in_sheet("shield_" + shield.id, c.stage));
  return c.card;
}

NodeId tile(Ui& ui, const data::auras::Aura& aura) {
  return kind_tile(ui, aura, "aura_" + aura.id, &item_pages::show_aura).card;
}

NodeId tile(Ui& ui, const data::catalog::CapeOffer& cape) {
  return kind_tile(ui, cape, cape.id, &item_pages::show_cape).card;
}

NodeId tile(Ui& ui, const data::wings::Wing& wing) {
  return kind_tile(ui, wing, "wings_" + wing.id, &item_pages::show_wings).card;
}

std::optional<NodeId> tile_for_id(Ui& ui, const std::string& item_id) {
  // Each kind's list is read only when the kinds before it had no match.
  const dori_core::Env& env = app::app()->env();
  if (const auto wings = data::wings::list(env)) {
    if (const auto* hit = match(*wings, "wings_", item_id)) return tile(ui, *hit);
  }
  const std::vector<data::auras::Aura> auras = data::auras::all(env);
  if (const auto* hit = match(auras, "aura_", item_id)) return tile(ui, *hit);
  const std::vector<data::emotes::EmoteOffer> emotes = data::emotes::catalog(env);
  if (const auto* hit = match(emotes, "emote_", item_id)) return tile(ui, *hit);
  const std::vector<data::kill_fx::KillEffect> effects = data::kill_fx::all(env);
  if (const auto* hit = match(effects, "killfx_", item_id)) return tile(ui, *hit);
  const std::vector<data::catalog::CapeOffer> capes = data::catalog::load(env);
  if (const auto* hit = match(capes, "", item_id)) return tile(ui, *hit);
  return std::nullopt;
}

template <class Record>
NodeId tile_grid(Ui& ui, std::vector<Record> records, double minimum) {
  const NodeId pane = ui.flow_pane({}, kGridGap, kGridGap);
  fit_columns(ui, pane, kGridGap, minimum);
  std::vector<kit::RowBuilder> builders;
  builders.reserve(records.size());
  for (Record& record : records) {
    builders.emplace_back([record = std::move(record)](Ui& u) -> std::optional<NodeId> { return tile(u, record); });
  }
  kit::fill(ui, pane, std::move(builders));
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

NodeId id_grid(Ui& ui, const std::vector<std::string>& item_ids, double minimum) {
  const NodeId pane = ui.flow_pane({}, kGridGap, kGridGap);
  fit_columns(ui, pane, kGridGap, minimum);
  const bool moving = !widgets::reduced_motion();
  std::size_t made = 0;
  for (const std::string& id : item_ids) {
    const std::optional<NodeId> tile = tile_for_id(ui, id);
    if (!tile) continue;
    ui.insert_child(pane, Ui::kEnd, *tile);
    if (moving && made < kEntering) dori_ui::ui_motion::enter_after(ui, *tile, kEnterStep * static_cast<double>(made));
    ++made;
  }
  return pane;
}

}  // namespace dori_launcher::screens::store::view
