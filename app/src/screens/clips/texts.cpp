// What a clip's side object gives the page: an item's title, its dates, the
// card's duration badge and the fight recap card.

#include <algorithm>
#include <cmath>
#include <limits>

#include "dori/core/files/text.hpp"
#include "dori/launcher/common/dates.hpp"
#include "dori/launcher/screens/clips/view.hpp"
#include "dori/launcher/screens/profile/tabs.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/utf8.hpp"

namespace dori_launcher::screens::media::view {
namespace {

using dori_core::Json;
using dori_ui::ui::Ui;

// A whole value within the 64-bit range; NaN gives 0.
std::int64_t saturating(double whole) {
  // NaN compares false with both limits below and would reach the cast, which is undefined for it.
  if (std::isnan(whole)) return 0;
  if (whole <= static_cast<double>(std::numeric_limits<std::int64_t>::min())) return std::numeric_limits<std::int64_t>::min();
  // As a double the upper limit rounds up to 2^63, one more than fits, so a value equal to it must
  // be caught here as well. 1e30 gives the largest integer.
  if (whole >= static_cast<double>(std::numeric_limits<std::int64_t>::max())) return std::numeric_limits<std::int64_t>::max();
  return static_cast<std::int64_t>(whole);
}

// The largest whole number not above the value.
std::int64_t floor_saturating(double value) { return saturating(std::floor(value)); }
// The value truncated toward zero.
std::int64_t truncate_saturating(double value) { return saturating(std::trunc(value)); }

// The recap's number at the key; none when the recap is no object or the
// value is no number.
std::optional<double> number_at(const Json& recap, const char* key) {
  if (!recap.is_object()) return std::nullopt;
  const auto it = recap.find(key);
  if (it == recap.end() || !it->is_number()) return std::nullopt;
  return it->get<double>();
}

// A missing or non-numeric value reads "0", and fractions are dropped: 7.9 gives "7".
std::string whole(const Json& recap, const char* key) {
  return std::to_string(truncate_saturating(number_at(recap, key).value_or(0)));
}

std::string accuracy(const Json& recap) {
  const std::int64_t attacks = truncate_saturating(number_at(recap, "attacks").value_or(0));
  // Also keeps the division below from dividing by zero when the count is missing.
  if (attacks < 1) return "-";
  const std::int64_t hits = truncate_saturating(number_at(recap, "hitsDealt").value_or(0));
  const float percent = static_cast<float>(hits) * 100.0f / static_cast<float>(attacks);
  // Adding 0.5 before the floor rounds to the nearest percent: 2 hits in 3 attacks are 66.67,
  // shown as "67%". The cap holds 5 hits in 4 attacks at "100%".
  return std::to_string(std::min<std::int64_t>(floor_saturating(static_cast<double>(percent) + 0.5), 100)) + "%";
}

// Zero counts as no measurement and shows a dash, just like a missing value.
std::string reach(const Json& recap, const char* key) {
  const std::optional<double> v = number_at(recap, key);
  return v && *v > 0 ? dori_core::files::format_decimal(*v, 2) : "-";
}

// The stored number is halved before the heart sign, so 7 reads as 3.5. Unlike reach, a missing
// value is shown as zero, not as a dash.
std::string damage(const Json& recap, const char* key) {
  return dori_core::files::format_decimal(number_at(recap, key).value_or(0) * 0.5, 1) + " \u2764";
}

// Only builds the row; recap_card puts it into the card.
NodeId stat_row(Ui& ui, std::string_view name, std::string_view value) {
  return ui.hbox({ui.label(dori_ui::node::kLabel, "Label", {"settings-row-hint"}, name), instance::spacer(ui),
                  ui.label(dori_ui::node::kLabel, "Label", {"settings-row-label"}, value)},
                 8);
}

}  // namespace

std::string json_text(const Json& value, std::string_view key) { return widgets::json_string_or(value, key, ""); }

// Tries the recap first, then the server, then the file name. Screenshots and clips without side
// data go straight to the file name.
std::string item_title(const Item& item) {
  if (item.is_clip && item.meta) {
    const Json& meta = *item.meta;
    // A recap that is present but no object is passed over, so such a clip can still be titled by
    // its server.
    if (const auto recap = meta.find("recap"); recap != meta.end() && recap->is_object()) {
      const std::string outcome = json_text(*recap, "outcome");
      // Any outcome other than the two exact, upper-case words gets the neutral wording, as in
      // recap_card.
      const char* prefix = outcome == "WON" ? "Won vs " : outcome == "LOST" ? "Lost vs " : "Fight vs ";
      return prefix + json_text(*recap, "opponent");
    }
    if (meta.contains("server")) return "Clip on " + json_text(meta, "server");
  }
  const std::string name = dori::utf8::lossy(item.path.filename().native());
  // Only the last ending is cut off: "a.b.mp4" gives "a.b". A name without a dot is kept whole.
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string format_time(std::int64_t millis, std::string_view pattern) { return dates::format_local(millis, pattern); }

std::string duration_badge(const Item& item) {
  if (item.meta && item.meta->is_object()) {
    // Only a real JSON number counts here; seconds stored as text, which side_seconds in the share
    // job accepts, give the plain "clip" badge.
    if (const auto seconds = item.meta->find("seconds"); seconds != item.meta->end() && seconds->is_number()) {
      // Rounded to the nearest second: 12.4 gives "12s", 12.5 gives "13s".
      return std::to_string(floor_saturating(seconds->get<double>() + 0.5)) + "s";
    }
  }
  return "clip";
}

NodeId recap_card(Ui& ui, const Json& recap) {
  const std::string outcome = json_text(recap, "outcome");
  // All three pairs hold pointers to string literals, so they share one type, as the conditional
  // needs, and stay valid after this statement.
  const auto [heading, colour] = outcome == "WON"    ? std::pair{"Victory", "#6FE39A"}
                                 : outcome == "LOST" ? std::pair{"Defeat", "#FF5555"}
                                                     : std::pair{"Fight", "#FFC53D"};
  const NodeId title = ui.label(dori_ui::node::kLabel, "Label", {"label"}, heading);
  ui.set_style(title, std::string("-fx-font-size: 18; -fx-font-weight: bold; -fx-text-fill: ") + colour + ";");
  const NodeId subtitle =
      ui.label(dori_ui::node::kLabel, "Label", {"settings-row-hint"}, "vs " + json_text(recap, "opponent"));
  const NodeId card = ui.vbox({title, subtitle}, 6);
  ui.add_class(card, "settings-card");
  ui.add_class(card, "recap-card");
  ui.set_min_width(card, 220);
  ui.set_pref_width(card, 220);
  // A missing duration counts as 0. The division by 1000 turns milliseconds into seconds, so 83400
  // reads "83.4s".
  const double millis = number_at(recap, "durationMillis").value_or(0);
  // The order here is the order in which the rows are added. Each pair owns its value text, so the
  // views handed to stat_row stay valid during the loop.
  const std::pair<const char*, std::string> rows[] = {
      {"Duration", dori_core::files::format_decimal(millis / 1000, 1) + "s"},
      {"Hits dealt", whole(recap, "hitsDealt")},
      {"Hits taken", whole(recap, "hitsTaken")},
      {"Best combo", whole(recap, "bestCombo")},
      {"Crits", whole(recap, "crits")},
      {"Accuracy", accuracy(recap)},
      {"Avg reach", reach(recap, "averageReach")},
      {"Max reach", reach(recap, "maxReach")},
      {"Damage dealt", damage(recap, "damageDealt")},
      {"Damage taken", damage(recap, "damageTaken")},
  };
  for (const auto& [name, value] : rows) ui.insert_child(card, std::numeric_limits<std::uint64_t>::max(), stat_row(ui, name, value));
  return card;
}

}  // namespace dori_launcher::screens::media::view
