// The item and block table, filled once.

#include "dori/world/items/table.hpp"

#include <mutex>

#include "dori/immortal.hpp"

namespace dori_world::items {

namespace {

// Marks a tile that drops its own item. The -1 is stored as it stands, so whoever reads a drop has
// to turn it into the tile's id. Snow names its own id, 34, instead.
constexpr std::int32_t kItself = -1;
// Equal to the id of Air, so a drop of nothing and a drop of Air are the same number.
constexpr std::int32_t kNothing = 0;

// The rows below fill this struct by position, so a field added or moved here shifts the values of
// the whole list. Stack size, pick tier, damage and tooltip have no field and stay at the defaults
// of Item.
struct TileRow {
  std::uint32_t id;
  std::string_view name;
  // The value -1 is a marker and not a small hardness, so test for it before calculating with the
  // number. Each row that holds it drops kNothing, apart from Air, which has kItself.
  double hardness;
  double glow;
  std::uint32_t required_tier;
  // Signed to make room for kItself. A positive number is an id from either list: Coal Ore gives
  // 65, a carried thing, while Grass gives 2, the Dirt tile.
  std::int32_t drop;
  std::uint32_t color;
  bool solid;
  bool transparent;
};

// Every tile stacks to 99, is no tool and has no tooltip.
constexpr TileRow kTiles[] = {
    {0, "Air", -1, 0, 0, kItself, 0xFF57515C, false, true},
    {1, "Grass", 0.45, 0, 0, 2, 0xFF4E5D33, true, false},
    {2, "Dirt", 0.45, 0, 0, kItself, 0xFF543627, true, false},
    {3, "Stone", 1.4, 0, 1, kItself, 0xFF57515C, true, false},
    {4, "Log", 1.1, 0, 0, kItself, 0xFF7E5234, true, false},
    {5, "Leaves", 0.15, 0, 0, kItself, 0xFF7A1F26, false, true},
    {6, "Planks", 0.8, 0, 0, kItself, 0xFF8A5A3A, true, false},
    {7, "Coal Ore", 1.7, 0, 1, 65, 0xFF3A3540, true, false},
    {8, "Iron Ore", 2.1, 0, 2, 66, 0xFFC9A27E, true, false},
    {9, "Ruby Ore", 2.6, 0.55, 3, 67, 0xFFD7262D, true, false},
    {10, "Workbench", 0.8, 0, 0, kItself, 0xFF7E5234, false, true},
    {11, "Torch", 0.05, 1, 0, kItself, 0xFFFFB347, false, true},
    {12, "Bedrock", -1, 0, 0, kNothing, 0xFF1B1719, true, false},
    {13, "Stone Bricks", 1.4, 0, 1, kItself, 0xFF5C5560, true, false},
    {14, "Log", 1.1, 0, 0, 4, 0xFF7E5234, false, true},
    {15, "Key Fragment", -1, 0.8, 0, kNothing, 0xFF57515C, false, true},
    {16, "Crypt Brick", -1, 0, 0, kNothing, 0xFF6B6266, true, false},
    {17, "Foundry Plate", -1, 0, 0, kNothing, 0xFF5A3A30, true, false},
    {18, "Spire Stone", -1, 0, 0, kNothing, 0xFF2E2440, true, false},
    {19, "Platform", 0.6, 0, 0, kItself, 0xFF8A5A3A, false, true},
    {20, "Spikes", -1, 0, 0, kNothing, 0xFF57515C, false, true},
    {21, "Lava", -1, 0.9, 0, kNothing, 0xFFFF6A2A, false, true},
    {22, "Sealed Door", -1, 0, 0, kNothing, 0xFF3A3540, true, false},
    {23, "Lever", -1, 0, 0, kNothing, 0xFF57515C, false, true},
    {24, "Lever", -1, 0, 0, kNothing, 0xFF57515C, false, true},
    {25, "Rune", -1, 0, 0, kNothing, 0xFF57515C, false, true},
    {26, "Rune", -1, 0.6, 0, kNothing, 0xFF57515C, false, true},
    {27, "Chest", -1, 0, 0, kNothing, 0xFF57515C, false, true},
    {28, "Chest", -1, 0, 0, kNothing, 0xFF57515C, false, true},
    {29, "Crumbling Stone", -1, 0, 0, kNothing, 0xFF57515C, true, false},
    {30, "Gate", -1, 0.9, 0, kNothing, 0xFF57515C, false, true},
    {31, "Trap", -1, 0, 0, kNothing, 0xFF3A3540, true, false},
    {32, "Sand", 0.4, 0, 0, kItself, 0xFFC9A46A, true, false},
    {33, "Sandstone", 1.2, 0, 1, kItself, 0xFFB08A55, true, false},
    {34, "Snow", 0.35, 0, 0, 34, 0xFFE8EEF2, true, false},
    {35, "Ice", 0.9, 0, 1, kItself, 0xFF9CC7E0, true, false},
    {36, "Bloodstone Ore", 3, 0.4, 4, 69, 0xFF8E1B3A, true, false},
    {37, "Emberite Ore", 3.4, 0.7, 5, 70, 0xFFFF7A2E, true, false},
    {38, "Aetherite Ore", 3.8, 0.75, 6, 71, 0xFFB48CFF, true, false},
    {39, "Anvil", 1.5, 0, 0, kItself, 0xFF5C5560, false, true},
    {40, "Shale", 2, 0, 1, 3, 0xFF34303A, true, false},
    {41, "Thornstalk", 0.6, 0, 0, 64, 0xFF5F7A3A, false, true},
    {42, "Roof Tiles", 1, 0, 0, kItself, 0xFF8A2A22, true, false},
    {43, "Cloth", 0.3, 0, 0, kItself, 0xFF8E1A26, false, true},
    {44, "Brazier", -1, 0, 0, kNothing, 0xFF5C5560, false, true},
    {45, "Brazier", -1, 1, 0, kNothing, 0xFFFF8A2E, false, true},
    {46, "Crate", -1, 0, 0, kNothing, 0xFF8A5A3A, true, false},
    {47, "Pressure Plate", -1, 0, 0, kNothing, 0xFF6E6772, true, false},
    {48, "Tablet", -1, 0, 0, kNothing, 0xFF5C5560, false, true},
    {49, "Tablet", -1, 0, 0, kNothing, 0xFF5C5560, false, true},
    {50, "Tablet", -1, 0, 0, kNothing, 0xFF5C5560, false, true},
    {51, "Tablet", -1, 0, 0, kNothing, 0xFF5C5560, false, true},
    {52, "Water", -1, 0, 0, kNothing, 0xFF3A7BD5, false, true},
};

// Holds just what differs between carried things. Hardness, glow, required tier, drop, colour and
// the two flags come from the defaults of Item, so a change to those defaults reaches each of
// these rows.
struct ThingRow {
  std::uint32_t id;
  std::string_view name;
  std::uint32_t max_stack;
  std::uint32_t pick_tier;
  std::uint32_t damage;
  std::uint32_t bow_damage;
  std::uint32_t defense;
  std::string_view tooltip;  // bows and armour form theirs from their numbers
};

constexpr std::string_view kMapText = "Carry it: the way to the dungeon shows at the top";

// Carried things cannot be mined, do not glow, drop themselves and are
// neither solid nor transparent.
constexpr ThingRow kThings[] = {
    {64, "Stick", 99, 0, 1, 0, 0, ""},
    {65, "Coal", 99, 0, 1, 0, 0, ""},
    {66, "Iron", 99, 0, 1, 0, 0, ""},
    {67, "Ruby", 99, 0, 1, 0, 0, ""},
    {68, "Gel", 99, 0, 1, 0, 0, ""},
    {69, "Bloodstone", 99, 0, 1, 0, 0, "Deep ore that appears once the Crypt Warden fell"},
    {70, "Emberite", 99, 0, 1, 0, 0, "Still warm. Appears once the Furnace Golem fell"},
    {71, "Aetherite", 99, 0, 1, 0, 0, "Hums quietly. Appears once the Void Herald fell"},
    {72, "Sinew", 99, 0, 1, 0, 0, ""},
    {73, "Arrow", 99, 0, 1, 0, 0, ""},
    {74, "Warden Sigil", 99, 0, 1, 0, 0, "From the Crypt Warden - Bloodstone gear needs it"},
    {75, "Golem Core", 99, 0, 1, 0, 0, "From the Furnace Golem - Emberite gear needs it"},
    {76, "Herald Eye", 99, 0, 1, 0, 0, "From the Void Herald - Aetherite gear needs it"},
    {77, "Map: Crimson Crypt", 1, 0, 1, 0, 0, kMapText},
    {78, "Map: Sunken Foundry", 1, 0, 1, 0, 0, kMapText},
    {79, "Map: Void Spire", 1, 0, 1, 0, 0, kMapText},
    {80, "Healing Potion", 9, 0, 1, 0, 0, "Right click: +8 health"},
    {81, "Swift Elixir", 9, 0, 1, 0, 0, "Right click: faster for 60 s"},
    {82, "Strength Tonic", 9, 0, 1, 0, 0, "Right click: hit harder for 60 s"},
    {83, "Heart Crystal", 9, 0, 1, 0, 0, "Right click: +2 max health (up to 30)"},
    {84, "Feather Charm", 1, 0, 1, 0, 0, "Carry it: jump again in the air"},
    {96, "Wooden Pickaxe", 1, 1, 2, 0, 0, ""},
    {97, "Stone Pickaxe", 1, 2, 3, 0, 0, ""},
    {98, "Iron Pickaxe", 1, 3, 4, 0, 0, ""},
    {99, "Ruby Pickaxe", 1, 4, 5, 0, 0, ""},
    {100, "Bloodstone Pickaxe", 1, 5, 6, 0, 0, ""},
    {101, "Emberite Pickaxe", 1, 6, 7, 0, 0, ""},
    {104, "Wooden Sword", 1, 0, 2, 0, 0, ""},
    {105, "Stone Sword", 1, 0, 3, 0, 0, ""},
    {106, "Iron Sword", 1, 0, 5, 0, 0, ""},
    {107, "Ruby Sword", 1, 0, 7, 0, 0, ""},
    {108, "Bloodstone Sword", 1, 0, 11, 0, 0, ""},
    {109, "Emberite Sword", 1, 0, 15, 0, 0, ""},
    {110, "Aetherite Sword", 1, 0, 21, 0, 0, ""},
    {111, "Crypt Blade", 1, 0, 9, 0, 0, ""},
    {112, "Magma Maul", 1, 0, 14, 0, 0, ""},
    {113, "Void Edge", 1, 0, 18, 0, 0, ""},
    {116, "Wooden Bow", 1, 0, 1, 3, 0, ""},
    {117, "Bone Bow", 1, 0, 1, 7, 0, ""},
    {118, "Emberite Bow", 1, 0, 1, 11, 0, ""},
    {119, "Void Bow", 1, 0, 1, 16, 0, ""},
    {120, "Iron Armor", 1, 0, 1, 0, 2, ""},
    {121, "Ruby Armor", 1, 0, 1, 0, 3, ""},
    {122, "Bloodstone Armor", 1, 0, 1, 0, 5, ""},
    {123, "Emberite Armor", 1, 0, 1, 0, 7, ""},
    {124, "Aetherite Armor", 1, 0, 1, 0, 9, ""},
};

// The bow test comes first, then armour, then the text of the row, so a row with bow damage or
// defense never shows its own tooltip. Row 117 with bow damage 7 ends in "7 damage", row 122 with
// defense 5 ends in "5 defense", and the Healing Potion returns its text unchanged.
std::string thing_tooltip(const ThingRow& row) {
  if (row.bow_damage > 0) return "Left click shoots an arrow \u00B7 " + std::to_string(row.bow_damage) + " damage";
  if (row.defense > 0) return "Right click to wear \u00B7 " + std::to_string(row.defense) + " defense";
  return std::string(row.tooltip);
}

}  // namespace

// Copies both lists into one table, with the id as the index. Tiles use 0 to 52 and carried things
// 64 to 124, so the lists do not overlap; were an id used twice, the later row would silently
// replace the earlier. Ids in the gaps, such as 53 to 63, are not written here.
Table build_table() {
  Table table;
  for (const TileRow& row : kTiles) {
    Item entry;
    entry.name = row.name;
    entry.hardness = row.hardness;
    entry.glow = row.glow;
    entry.required_tier = row.required_tier;
    entry.drop = row.drop;
    entry.color = row.color;
    entry.solid = row.solid;
    entry.transparent = row.transparent;
    table[row.id] = std::move(entry);
  }
  for (const ThingRow& row : kThings) {
    Item entry;
    // Formed here from the same row as the numbers below, so the text and the damage or defense it
    // quotes cannot drift apart.
    entry.tooltip = thing_tooltip(row);
    entry.name = row.name;
    entry.max_stack = row.max_stack;
    entry.pick_tier = row.pick_tier;
    entry.damage = row.damage;
    entry.bow_damage = row.bow_damage;
    entry.defense = row.defense;
    table[row.id] = std::move(entry);
  }
  return table;
}

namespace detail {

// Null until install_table has run, then set for the rest of the process. It gives later readers a
// way to the table that skips the once flag.
std::atomic<const Table*> g_table{nullptr};

// The first caller builds the table while callers on other threads wait in call_once; each gets
// the same reference. Should building throw, the flag stays unset and the next call tries again.
const Table& install_table() {
  // Never freed: a thread still drawing while the process exits may read it.
  static std::once_flag once;
  static const Table* built = nullptr;
  std::call_once(once, [] {
    static const dori::Immortal<Table> storage(build_table());
    built = &*storage;
    // Comes last, after the table is complete. Release order means that a thread which loads this
    // pointer with acquire and finds it set also sees the filled entries.
    g_table.store(built, std::memory_order_release);
  });
  return *built;
}

}  // namespace detail

}  // namespace dori_world::items
