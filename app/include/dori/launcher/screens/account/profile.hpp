#pragma once
// The account page ("account"): the signed-in player's hero with figure,
// head, name, badges and buttons; play statistics and the most played
// profiles; what the player wears; the connections with the staff panel and
// sign-out; and totals over every world's statistics. Built at once on the
// UI thread from small files and the App's state; the figure, the Discord
// status, the staff panel and the world totals arrive from background tasks.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dori/launcher/screens/store/grid.hpp"
#include "dori/core/instance/instance.hpp"
#include "dori/core/json.hpp"
#include "dori/core/settings/playtime.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/net/auth/session_types.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::account::profile {

using dori_ui::node::NodeId;

// ---- The page ------------------------------------------------------------

// The page entry: Home instead while nobody is signed in.
void show(const app::AppPtr& app, dori_ui::ui::Ui& ui);
// The whole page for the account, its background work started; the root is
// a ScrollPane.
NodeId build(dori_ui::ui::Ui& ui, const dori_net::auth::session::MinecraftSession& account);

// ---- World totals --------------------------------------------------------

// Totals over every world of every profile; sums saturate at the 64-bit
// range.
struct WorldTotals {
  std::int64_t play_ticks = 0;
  std::int64_t deaths = 0;
  std::int64_t mob_kills = 0;
  std::int64_t distance_cm = 0;
  std::int64_t blocks_mined = 0;
  std::int64_t jumps = 0;
  std::int64_t worlds = 0;
  bool operator==(const WorldTotals&) const = default;
};

// Adds one statistics file (a parsed `stats/*.json`) to the totals.
void add_statistics(WorldTotals& totals, const dori_core::Json& file);
// Walks the saves folders: every folder in them is a world, every `json`
// file in its `stats` folder is read, beneath the opened world: a linked
// saves, world or stats folder is passed over, and so is a statistics file
// that is a link, no regular file or larger than a few MiB. Blocks: worker
// threads only.
WorldTotals gather_world_totals(const std::vector<std::filesystem::path>& saves_folders);
// Gathers the totals on a worker and shows them in `pane`: one read at a
// time, a request while one runs gets that read's totals.
void read_world_totals(dori_ui::ui::Ui& ui, NodeId pane, std::vector<std::filesystem::path> saves_folders);

// "59m", "1h 0m", "100h": whole minutes below an hour, hours and minutes
// below 100 hours, hours alone from then on.
std::string duration_text(std::int64_t millis);
// 9999 as it is, 10000 as "10.0K", 1000000 as "1.0M".
std::string compact_count(std::int64_t count);
// Centimetres as kilometres with one decimal: "1.5 km".
std::string distance_text(std::int64_t centimetres);

// The world tiles' columns in a pane of that width: as many as fit tiles of
// 150 with gaps of 12 (one at least), each floor((W - 12 (n - 1)) / n) - 0.5
// wide; none for a width of 0 or less.
using ColumnFit = store::view::ColumnFit;
inline constexpr double kTileGap = 12;
inline constexpr double kMinTileWidth = 150;
std::optional<ColumnFit> fit_columns(double width);

// A tile of a value over its label, with an optional tooltip.
NodeId stat_tile(dori_ui::ui::Ui& ui, std::string_view label, std::string_view value,
                 std::optional<std::string> tooltip);
// The seven tiles of the totals in place of the pane's children.
void show_world_totals(dori_ui::ui::Ui& ui, NodeId pane, const WorldTotals& totals);

// ---- Connections ---------------------------------------------------------

// A badge over a tinted square, the name over the status (green when ok).
NodeId connection_row(dori_ui::ui::Ui& ui, std::string_view badge, std::string_view colour, std::string_view name,
                      std::string_view status, bool ok);
// Epoch milliseconds in the local time zone with a strftime-style pattern
// ("%B %Y", "%b %-d, %H:%M") and English month names.
std::string local_date(std::int64_t epoch_millis, std::string_view pattern);
// The Microsoft row's status: "Session valid until {}" while the token has
// more than 30 s left, else "Refreshes on next launch".
std::string microsoft_status(std::int64_t expires_at, std::int64_t now_millis);
// Fills the Discord row's label from the service's answer (none: failed).
void show_discord_status(dori_ui::ui::Ui& ui, NodeId label, const std::optional<dori_core::Json>& answer);
// Builds the staff panel box from a launcher-status answer and shows it for
// staff; nothing for no answer or no team.
void fill_staff_panel(dori_ui::ui::Ui& ui, NodeId box, const std::optional<dori_core::Json>& answer);
// Starts the Discord and staff panel status tasks for the card's label and
// box.
void connections(dori_ui::ui::Ui& ui, NodeId discord_label, NodeId staff_box);

// ---- Play statistics -----------------------------------------------------

// A card of a caption over a value; the gold one is the coins'.
NodeId summary_tile(dori_ui::ui::Ui& ui, std::string_view caption, std::string_view value, bool gold);
// "Time played", "Sessions", "Longest session" and "Dori Coins" (the
// balance with thousands commas, "-" while unknown).
NodeId summary_row(dori_ui::ui::Ui& ui, const dori_core::settings::PlayTime& playtime, std::int32_t balance);

// A profile of the most played list with its play time.
struct Played {
  std::string name;
  std::int64_t millis = 0;
  bool operator==(const Played&) const = default;
};
// The four profiles played longest (at least 1 ms), longest first; equal
// times keep the list order.
std::vector<Played> most_played(const std::vector<dori_core::instance::Instance>& profiles,
                                const dori_core::settings::PlayTime& playtime);
// A bar's width for the time against the longest: 260 for the longest, 8
// at least.
double bar_width(std::int64_t millis, std::int64_t top);
NodeId most_played_card(dori_ui::ui::Ui& ui, const std::vector<dori_core::instance::Instance>& profiles,
                        const dori_core::settings::PlayTime& playtime);

// ---- What the player wears -----------------------------------------------

// The "Wearing" card: cloak, wings and aura, each a picture box with its
// caption ("No cloak", "No wings", "No aura" when nothing is worn).
NodeId showcase(dori_ui::ui::Ui& ui, const dori_core::Env& env);
// A 104 x 90 box holding the content over the caption.
NodeId slot_tile(dori_ui::ui::Ui& ui, NodeId content, std::string_view caption);

}  // namespace dori_launcher::screens::account::profile
