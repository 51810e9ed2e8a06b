// Items entering the inventory with their floating texts, the crafting
// stations and the 31 recipes with the rows the inventory panel shows, the
// crafting hint, and the rows of a trader's offers.

#include "dori/world/world_game/inventory.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "dori/world/arcade/ui/hit_test.hpp"
#include "dori/world/audio/audio.hpp"
#include "dori/world/gson.hpp"
#include "dori/world/items/table.hpp"
#include "dori/world/world_game/draw.hpp"

namespace dori_world::world_game {
namespace {

// The block ids near_station looks for; recipes() makes items with these same ids.
constexpr std::uint32_t kWorkbench = 10;
constexpr std::uint32_t kAnvil = 39;

std::string counted_name(std::uint32_t id, std::int32_t count) {
  std::string name(items::item(id).name);
  if (count >= 2) name += "  x" + gson::int_to_string(count);
  return name;
}

std::vector<arcade::ui::CostEntry> costs(const WorldGame& world, const std::vector<Slot>& list) {
  std::vector<arcade::ui::CostEntry> out;
  // Each entry is checked against the whole inventory on its own, so an item listed twice in one
  // cost would count the same stock twice.
  for (const auto& [id, n] : list) out.push_back({id, n, count_item(world, id) >= n});
  return out;
}

bool all_available(const std::vector<arcade::ui::CostEntry>& list) {
  return std::all_of(list.begin(), list.end(), [](const arcade::ui::CostEntry& c) { return c.available; });
}

}  // namespace

// Returns how many did not fit, which the caller still has to deal with; 0 means all were taken,
// or that there was nothing to take. The changed flag is set in either case.
std::int32_t WorldGame::pick_up(shared::Shared& shared, std::uint32_t item, std::int32_t count) {
  inventory_changed = true;
  if (item == 0 || count <= 0) return 0;
  const auto most = static_cast<std::int32_t>(items::item(item).max_stack);
  std::int32_t left = count;
  // Two passes: first the stacks of this item are topped up, then empty slots are used. With a
  // limit of 50, adding 30 to a stack of 40 moves 10 there and 20 into an empty slot.
  for (const bool empty : {false, true}) {
    for (auto& [id, n] : inventory) {
      if (left == 0) break;
      // A slot is empty when its count is 0 or less, whatever id is still in it.
      if (empty ? n > 0 : (id != item || n <= 0)) continue;
      const std::int32_t moved = std::min(left, most - (empty ? 0 : n));
      // A stack at or above its limit has no room, and a negative amount must not be moved.
      if (moved <= 0) continue;
      id = item;
      n = (empty ? 0 : n) + moved;
      left -= moved;
    }
  }
  const auto [hx, hy] = draw::screen_point(*this, px, py - 1.85 - 0.3);
  if (const std::int32_t added = count - left; added > 0) {
    popup("+" + gson::int_to_string(added) + " " + std::string(items::item(item).name), item, hx, hy);
    audio::play_sound(shared.audio, "pickup", 0.7F, 1);
  }
  // Both texts appear when only part of the items fitted.
  if (left > 0) popup("Inventory full", 0, hx, hy);
  return left;
}

std::size_t WorldGame::popup(std::string_view text, std::uint32_t item, double x, double y) {
  // The same text is not added again while one younger than 0.5 is showing, so repeated pick-ups
  // into a full inventory do not pile up messages.
  const bool fresh = std::any_of(popups.begin(), popups.end(), [&](const Popup& p) { return p.text == text && p.age < 0.5; });
  if (!fresh) {
    // Spreads texts over three heights, 0, 14 and 28 higher, so that ones made together do not
    // cover each other.
    const double k = static_cast<double>(popups.size() % 3);
    popups.push_back({std::string(text), x, y - 14 * k, 0, item});
  }
  return popups.size();
}

// Searches 9 columns by 8 rows around the player's cell, reaching 5 rows up but only 2 down.
bool WorldGame::near_station(std::uint32_t id) const {
  const Area& a = area();
  const std::int32_t cx = cell(px);
  const std::int32_t cy = cell(py);
  for (std::int32_t x = cx - 4; x <= cx + 4; ++x) {
    for (std::int32_t y = cy - 5; y <= cy + 2; ++y) {
      if (a.block_at(x, y) == id) return true;
    }
  }
  return false;
}

// Only the sideways distance counts, so a mob far above or below is near too. Kinds 11 and 12 are
// ignored, and a level without a running sim has no mobs.
bool WorldGame::mob_near(double tiles) const {
  const auto it = sims.find(level.key());
  if (it == sims.end()) return false;
  return std::any_of(it->second.mobs.begin(), it->second.mobs.end(), [&](const sim::Mob& m) {
    return m.kind != 11 && m.kind != 12 && std::abs(m.x - px) <= tiles;
  });
}

// Each entry holds the ingredients, the result and the station: 0 for none, 1 for a workbench or
// an anvil, 2 for an anvil only. Pairs are item id and count, so the first recipe turns one of
// item 4 into four of item 6. recipe_rows keeps this order.
const std::vector<Recipe>& recipes() {
  static const std::vector<Recipe> kRecipes = {
      {{{4, 1}}, {6, 4}, 0},
      {{{6, 2}}, {64, 4}, 0},
      {{{6, 6}}, {10, 1}, 0},
      {{{65, 1}, {64, 1}}, {11, 4}, 0},
      {{{68, 1}, {64, 1}}, {11, 2}, 0},
      {{{6, 1}}, {19, 4}, 0},
      {{{6, 3}, {64, 2}}, {96, 1}, 1},
      {{{6, 2}, {64, 1}}, {104, 1}, 1},
      {{{3, 3}, {64, 2}}, {97, 1}, 1},
      {{{3, 2}, {64, 1}}, {105, 1}, 1},
      {{{3, 4}}, {13, 4}, 1},
      {{{64, 3}, {68, 2}}, {116, 1}, 1},
      {{{64, 2}, {3, 1}}, {73, 10}, 1},
      {{{68, 3}, {65, 1}}, {80, 1}, 1},
      {{{66, 5}}, {39, 1}, 1},
      {{{66, 3}, {64, 2}}, {98, 1}, 2},
      {{{66, 2}, {64, 1}}, {106, 1}, 2},
      {{{66, 8}}, {120, 1}, 2},
      {{{67, 3}, {66, 2}}, {99, 1}, 2},
      {{{67, 3}, {66, 1}}, {107, 1}, 2},
      {{{67, 6}, {66, 4}}, {121, 1}, 2},
      {{{69, 4}, {66, 2}}, {100, 1}, 2},
      {{{69, 4}, {74, 1}}, {108, 1}, 2},
      {{{69, 8}, {74, 1}}, {122, 1}, 2},
      {{{70, 4}, {69, 2}}, {101, 1}, 2},
      {{{70, 4}, {75, 1}}, {109, 1}, 2},
      {{{70, 8}, {75, 1}}, {123, 1}, 2},
      {{{70, 3}, {72, 2}, {75, 1}}, {118, 1}, 2},
      {{{71, 5}, {76, 1}}, {110, 1}, 2},
      {{{71, 10}, {76, 1}}, {124, 1}, 2},
      {{{71, 4}, {72, 2}, {76, 1}}, {119, 1}, 2},
  };
  return kRecipes;
}

std::string_view hint_text(bool workbench_or_anvil, bool anvil) {
  // The anvil is asked first because the other flag is also true next to an anvil.
  if (anvil) return "Anvil nearby - everything can be forged";
  if (workbench_or_anvil) return "Workbench nearby \u00B7 metal gear needs an anvil (5 iron)";
  return "Tools need a workbench nearby (6 planks)";
}

std::vector<arcade::ui::RecipeRow> recipe_rows(const WorldGame& world) {
  // Looked up once for all rows, as each call searches the blocks around the player.
  const bool bench = world.near_station(kWorkbench);
  const bool anvil = world.near_station(kAnvil);
  std::vector<arcade::ui::RecipeRow> rows;
  for (const Recipe& r : recipes()) {
    arcade::ui::RecipeRow row;
    row.name = counted_name(r.result.first, r.result.second);
    row.ingredients = costs(world, r.ingredients);
    row.result = r.result.first;
    row.result_count = r.result.second;
    bool station_ok = true;
    if (r.station == 1) {
      row.station = kWorkbench;
      // An anvil also serves for workbench recipes, though the row still names the workbench.
      station_ok = bench || anvil;
    } else if (r.station == 2) {
      row.station = kAnvil;
      station_ok = anvil;
    }
    // 2 when no station is needed, 1 when a fitting one is in reach, 0 when it is missing.
    row.station_state = r.station == 0 ? 2 : station_ok ? 1 : 0;
    row.craftable = station_ok && all_available(row.ingredients);
    rows.push_back(std::move(row));
  }
  return rows;
}

// Returns the selected slot in both cases. The view is refreshed only while the inventory panel is
// in the stack, so at other times its rows are those of the last refresh.
std::uint64_t craft_hint(arcade::ui::UiState& view, const WorldGame& world) {
  if (std::find(view.panel_stack.begin(), view.panel_stack.end(), arcade::ui::kInventoryPanel) ==
      view.panel_stack.end()) {
    return world.selected;
  }
  view.recipes = recipe_rows(world);
  view.slots.assign(world.inventory.begin(), world.inventory.end());
  view.craft_hint = hint_text(world.near_station(kWorkbench) || world.near_station(kAnvil), world.near_station(kAnvil));
  view.selected_slot = world.selected;
  return world.selected;
}

void refresh_trader_view(arcade::ui::UiState& view, const WorldGame& world) {
  view.trader.title = world.trader_title;
  view.trader.description = world.trader_quote;
  // The rows are built anew on each call; without this the old offers would stay in front of the
  // new ones.
  view.trader.offers.clear();
  for (const TradeOffer& o : world.offers) {
    arcade::ui::Offer row;
    row.name = counted_name(o.result.first, o.result.second);
    row.price = costs(world, o.cost);
    row.note = o.lock;
    row.item = o.result.first;
    // A lock rules the offer out even when the price can be paid, and the same lock is shown as
    // the row's note.
    row.affordable = !o.lock && all_available(row.price);
    view.trader.offers.push_back(std::move(row));
  }
}

}  // namespace dori_world::world_game
