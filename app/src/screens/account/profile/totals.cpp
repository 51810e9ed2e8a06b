// Totals over the statistics files of every world, and the tiles that show
// them.

#include <cmath>
#include <limits>
#include <system_error>

#include "dori/core/files/text.hpp"
#include "dori/core/folder_io.hpp"
#include "dori/launcher/screens/account/profile.hpp"
#include "dori/saturating.hpp"
#include "dori/launcher/widgets/reduced_motion.hpp"
#include "dori/launcher/widgets/shared_work.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/ui/ui_motion/entrance.hpp"

namespace dori_launcher::screens::account::profile {
namespace {

namespace fs = std::filesystem;
namespace folder_io = dori_core::folder_io;
using dori_core::Json;
using dori_ui::ui::Ui;

// Upper limit on tiles that get an entrance animation, which also bounds the longest delay.
constexpr std::size_t kEnteringTiles = 10;
// A world's statistics file larger than this is not one (a player's file
// stays far below it).
constexpr std::size_t kMaxStatsBytes = 4u << 20;

// Sums over many files go through here, so an absurd counter pins the total at the limit rather
// than wrapping it negative.
void add(std::int64_t& total, std::int64_t value) { total = dori::saturating_add(total, value); }

// A counter: a JSON integer within the signed 64-bit range, anything else 0.
std::int64_t counter(const Json& value) {
  // Unsigned values are tested first because one above the signed maximum would change its value
  // in the conversion. 9223372036854775808 therefore counts as 0, not as a negative number.
  if (value.is_number_unsigned()) {
    const auto n = value.get<std::uint64_t>();
    return n <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) ? static_cast<std::int64_t>(n) : 0;
  }
  // Negative integers pass through unchanged; fractions, strings and null give 0.
  return value.is_number_integer() ? value.get<std::int64_t>() : 0;
}

// Expects an object; a missing key counts as 0, the same as an unusable value.
std::int64_t member(const Json& object, const char* key) {
  const auto it = object.find(key);
  return it == object.end() ? 0 : counter(*it);
}

std::string one_decimal(double value) { return dori_core::files::format_decimal(value, 1); }

}  // namespace

// Adds one parsed file on top of what totals already holds, so it can be called file after file. A
// file without a "stats" object changes nothing, and wrong types inside it are skipped rather than
// reported.
void add_statistics(WorldTotals& totals, const Json& file) {
  if (!file.is_object()) return;
  const auto stats = file.find("stats");
  if (stats == file.end() || !stats->is_object()) return;
  // Stands in when the custom section is missing or not an object, so the lookups below all give 0
  // and the mined blocks further down are still counted.
  static const Json kNone = Json::object();
  const auto custom_at = stats->find("minecraft:custom");
  const Json& custom = custom_at != stats->end() && custom_at->is_object() ? *custom_at : kNone;
  // Minecraft renamed this statistic from play_one_minute to play_time. Both count ticks despite
  // the older name, so they feed the same total.
  add(totals.play_ticks, member(custom, "minecraft:play_time"));
  add(totals.play_ticks, member(custom, "minecraft:play_one_minute"));
  add(totals.deaths, member(custom, "minecraft:deaths"));
  add(totals.mob_kills, member(custom, "minecraft:mob_kills"));
  add(totals.jumps, member(custom, "minecraft:jump"));
  for (const auto& [key, value] : custom.items()) {
    // Sums the ways of moving by key pattern, so new ones need no change here:
    // "minecraft:walk_one_cm" counts, "minecraft:fall_one_cm" doesn't.
    if (key.ends_with("_one_cm") && key.find("fall") == std::string::npos) add(totals.distance_cm, counter(value));
  }
  const auto mined = stats->find("minecraft:mined");
  if (mined != stats->end() && mined->is_object()) {
    // One entry per block type; the sum over them is the number of blocks mined.
    for (const auto& [block, value] : mined->items()) add(totals.blocks_mined, counter(value));
  }
}

namespace {

// The statistics files of the opened world: regular files of at most
// kMaxStatsBytes in its own stats folder, nothing through a link.
void add_world(WorldTotals& totals, int world) {
  const auto stats = folder_io::open_subfolder(world, "stats", false);
  if (!stats) return;
  for (const std::string& name : folder_io::names(stats->get())) {
    if (fs::path(name).extension() != ".json") continue;
    // A file that can't be read, is over the limit or doesn't parse is passed over, and the
    // remaining files of the world still count.
    const dori::Result<std::string> bytes = folder_io::read_regular(stats->get(), name, kMaxStatsBytes);
    if (!bytes) continue;
    if (const dori::Result<Json> parsed = dori_core::parse_json(*bytes)) add_statistics(totals, *parsed);
  }
}

}  // namespace

// Does blocking file reads, which is why read_world_totals hands it to a worker. A saves folder or
// world that can't be opened is skipped without an error.
WorldTotals gather_world_totals(const std::vector<fs::path>& saves_folders) {
  WorldTotals totals;
  for (const fs::path& saves : saves_folders) {
    const auto folder = folder_io::open_last_step(saves, false);
    if (!folder) continue;
    for (const std::string& name : folder_io::names(folder->get())) {
      const auto world = folder_io::open_subfolder(folder->get(), name, false);
      if (!world) continue;
      // Counted before its statistics are read, so a world that has no stats folder yet still
      // shows up in the number of worlds.
      add(totals.worlds, 1);
      add_world(totals, world->get());
    }
  }
  return totals;
}

void read_world_totals(Ui& ui, NodeId pane, std::vector<fs::path> saves_folders) {
  // Static, so all calls go through the same reader and it outlives any single page.
  static widgets::SharedWork<WorldTotals> reader;
  // The work owns its list of folders and the callback keeps just the pane's id. The pane may be
  // gone by the time the totals arrive, which show_world_totals checks.
  reader.run(
      ui, [saves = std::move(saves_folders)] { return gather_world_totals(saves); },
      [pane](Ui& u, WorldTotals totals) { show_world_totals(u, pane, totals); });
}

// Each division drops the remainder: 59,000 ms gives "0m", 5,400,000 ms gives "1h 30m", and from
// 100 hours on the minutes are left out, so 360,000,000 ms gives "100h".
std::string duration_text(std::int64_t millis) {
  const std::int64_t hours = millis / 3'600'000;
  if (millis < 3'600'000) return std::to_string(millis / 60'000) + "m";
  if (millis < 360'000'000) return std::to_string(hours) + "h " + std::to_string((millis / 60'000) % 60) + "m";
  return std::to_string(hours) + "h";
}

// Counts up to 9,999 stay exact; 12,345 becomes "12.3K" and 1,500,000 becomes "1.5M".
std::string compact_count(std::int64_t count) {
  if (count > 999'999) return one_decimal(static_cast<double>(count) / 1'000'000) + "M";
  if (count > 9'999) return one_decimal(static_cast<double>(count) / 1'000) + "K";
  return std::to_string(count);
}

// A kilometre is 100,000 cm, so 123,456 cm reads "1.2 km".
std::string distance_text(std::int64_t centimetres) {
  return one_decimal(static_cast<double>(centimetres) / 100'000) + " km";
}

std::optional<ColumnFit> fit_columns(double width) {
  return store::view::column_fit(width, kTileGap, kMinTileWidth);
}

NodeId stat_tile(Ui& ui, std::string_view label, std::string_view value, std::optional<std::string> tooltip) {
  const NodeId tile = ui.vbox({ui.label(dori_ui::node::kLabel, "Label", {"label", "stat-value"}, value),
                               ui.label(dori_ui::node::kLabel, "Label", {"label", "stat-label"}, label)},
                              2);
  ui.add_class(tile, "stat-tile");
  ui.add_class(tile, "motion-card");
  ui.set_pref_width(tile, 150);
  if (tooltip) ui.set_tooltip(tile, dori_ui::ui::Tooltip::make(std::move(*tooltip)));
  return tile;
}

// Replaces the pane's children as a whole, so showing new totals doesn't pile tiles onto the old
// ones.
void show_world_totals(Ui& ui, NodeId pane, const WorldTotals& totals) {
  if (!ui.live(pane)) return;
  // 50 ms per tick; the tick count saturates long before the product could.
  const std::int64_t play_ms =
      totals.play_ticks > std::numeric_limits<std::int64_t>::max() / 50 ? std::numeric_limits<std::int64_t>::max()
                                                                         : totals.play_ticks * 50;
  const std::vector<NodeId> tiles = {
      stat_tile(ui, "Play time", duration_text(play_ms), "In-game time across all your worlds"),
      stat_tile(ui, "Worlds", std::to_string(totals.worlds), std::nullopt),
      stat_tile(ui, "Mobs killed", compact_count(totals.mob_kills), std::nullopt),
      stat_tile(ui, "Deaths", compact_count(totals.deaths), std::nullopt),
      stat_tile(ui, "Distance", distance_text(totals.distance_cm), "Walked, sprinted, swum, flown and ridden"),
      stat_tile(ui, "Blocks mined", compact_count(totals.blocks_mined), std::nullopt),
      stat_tile(ui, "Jumps", compact_count(totals.jumps), std::nullopt),
  };
  ui.replace_children(pane, tiles);
  // The tiles are already in place here, so leaving early skips the animation and nothing else.
  if (widgets::reduced_motion()) return;
  for (std::size_t i = 0; i < tiles.size() && i < kEnteringTiles; ++i) {
    // Staggers the tiles by 25 ms each: the first starts at once, the seventh after 150 ms.
    dori_ui::ui_motion::enter_after(ui, tiles[i], 25.0 * static_cast<double>(i));
  }
}

}  // namespace dori_launcher::screens::account::profile
