// Play statistics: the summary tiles and the most played profiles with a
// bar each.

#include <algorithm>
#include <limits>

#include "dori/launcher/app/coins.hpp"
#include "dori/launcher/screens/account/profile.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/saturating.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/ui/layout/area.hpp"

namespace dori_launcher::screens::account::profile {
namespace {

using dori_ui::ui::Ui;

using dori_ui::layout::kGrowAlways;
using dori_ui::layout::kUnbounded;
// Applied after sorting, so the cut drops the least played profiles.
constexpr std::size_t kShown = 4;
// Width of the bar for the top profile; the others scale against it.
constexpr double kFullBar = 260;
// Floor that keeps a bar visible for a profile with very little time.
constexpr double kShortestBar = 8;

using widgets::text_label;

// A profile without an id is looked up under the empty key. The lookup uses find, so an unknown
// profile gives 0 and the map stays untouched.
std::int64_t play_time(const dori_core::settings::PlayTime& playtime, const dori_core::instance::Instance& profile) {
  const auto it = playtime.millis_by_profile.find(profile.id.value_or(""));
  return it == playtime.millis_by_profile.end() ? 0 : it->second;
}

}  // namespace

NodeId summary_tile(Ui& ui, std::string_view caption, std::string_view value, bool gold) {
  const NodeId top = text_label(ui, "t-muted", caption);
  ui.set_style(top, gold ? "-fx-font-size: 13px; -fx-text-fill: #c9a657;" : "-fx-font-size: 13px;");
  const NodeId figure = text_label(ui, "t-title", value);
  if (gold) ui.set_style(figure, "-fx-text-fill: -dori-gold;");
  const NodeId tile = ui.vbox({top, figure}, 10);
  ui.add_class(tile, "card");
  ui.set_padding(tile, {18, 18, 18, 18});
  // Lifts the width limit so the tile can fill the share that summary_row's grow setting hands it.
  ui.set_max_width(tile, kUnbounded);
  if (gold) ui.set_style(tile, "-fx-background-color: rgba(247,192,74,0.06); -fx-border-color: rgba(247,192,74,0.22);");
  return tile;
}

// The play time sum saturates instead of wrapping. A negative balance means there is no figure to
// show and appears as "-", while a balance of 0 is still printed as coins.
NodeId summary_row(Ui& ui, const dori_core::settings::PlayTime& playtime, std::int32_t balance) {
  std::int64_t total = 0;
  for (const auto& [id, millis] : playtime.millis_by_profile) total = dori::saturating_add(total, millis);
  std::int64_t sessions = 0;
  for (const auto& [id, count] : playtime.sessions_by_profile) sessions += count;
  const std::vector<NodeId> tiles = {
      summary_tile(ui, "Time played", duration_text(total), false),
      summary_tile(ui, "Sessions", std::to_string(sessions), false),
      summary_tile(ui, "Longest session", duration_text(playtime.longest_session_millis), false),
      summary_tile(ui, "Dori Coins", balance < 0 ? std::string("-") : app::coin_text(balance), true),
  };
  for (const NodeId tile : tiles) ui.set_hgrow(tile, kGrowAlways);
  return ui.hbox(tiles, 14);
}

// Starts from the given profiles, not from the recorded times, so time stored under an id with no
// profile counts in summary_row's total but gets no bar here. Profiles below 1 ms are left out,
// which can make the result empty.
std::vector<Played> most_played(const std::vector<dori_core::instance::Instance>& profiles,
                                const dori_core::settings::PlayTime& playtime) {
  std::vector<Played> played;
  for (const auto& profile : profiles) {
    const std::int64_t millis = play_time(playtime, profile);
    if (millis >= 1) played.push_back({profile.name.value_or(""), millis});
  }
  // The stable sort keeps profiles with equal times in the order they were given, so ties don't
  // swap places between builds of the page.
  std::stable_sort(played.begin(), played.end(), [](const Played& a, const Played& b) { return a.millis > b.millis; });
  if (played.size() > kShown) played.resize(kShown);
  return played;
}

// Scales linearly against the top time. With a top of 7,200,000 ms, a profile at 1,800,000 ms gets
// 65, while one at 60,000 ms would get about 2.2 and is raised to 8. The product is formed in
// double, so large times can't overflow an integer, and a top of 0 is treated as 1 to avoid
// dividing by zero.
double bar_width(std::int64_t millis, std::int64_t top) {
  const double width = static_cast<double>(millis) * kFullBar / static_cast<double>(std::max<std::int64_t>(top, 1));
  return width > kShortestBar ? width : kShortestBar;
}

NodeId most_played_card(Ui& ui, const std::vector<dori_core::instance::Instance>& profiles,
                        const dori_core::settings::PlayTime& playtime) {
  const NodeId card = ui.vbox({text_label(ui, "t-heading", "Most played")}, 12);
  ui.add_class(card, "card");
  ui.set_padding(card, {18, 18, 18, 18});
  ui.set_min_width(card, 240);
  ui.set_hgrow(card, kGrowAlways);
  const std::vector<Played> played = most_played(profiles, playtime);
  if (played.empty()) {
    const NodeId empty = text_label(ui, "page-subtitle", "Play a profile and it shows up here.");
    ui.set_wrap_text(empty, true);
    ui.insert_child(card, Ui::kEnd, empty);
    return card;
  }
  for (const Played& entry : played) {
    const NodeId spacer = ui.region();
    ui.set_hgrow(spacer, kGrowAlways);
    const NodeId row = ui.hbox(
        {text_label(ui, "settings-row-label", entry.name), spacer, text_label(ui, "settings-row-hint", duration_text(entry.millis))},
        0);
    const NodeId fill = ui.region();
    ui.set_style(fill, "-fx-background-color: -dori-accent; -fx-background-radius: 3;");
    ui.set_min_height(fill, 5);
    ui.set_pref_height(fill, 5);
    // The list is sorted longest first, so front() is the largest time and its own bar comes out
    // at kFullBar.
    ui.set_pref_width(fill, bar_width(entry.millis, played.front().millis));
    // Negative infinity is a marker, not a width: as in JavaFX, it ties the maximum to the
    // preferred width, so the stack pane doesn't stretch the fill across the track.
    ui.set_max_width(fill, -std::numeric_limits<double>::infinity());
    const NodeId track = ui.stack_pane({fill});
    ui.set_alignment(track, dori_ui::css::Pos::CenterLeft);
    ui.set_style(track, "-fx-background-color: -dori-surface-3; -fx-background-radius: 3;");
    ui.set_max_height(track, 5);
    ui.insert_child(card, Ui::kEnd, ui.vbox({row, track}, 6));
  }
  return card;
}

}  // namespace dori_launcher::screens::account::profile
