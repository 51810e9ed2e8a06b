// What a world card shows of a world: its name without formatting codes,
// its icon, its mode and when it was last played; and the name filter.

#include <array>
#include <chrono>
#include <cstdio>
#include <string>

#include "dori/core/unicode_case.hpp"
#include "dori/core/unicode_space.hpp"
#include "dori/launcher/common/dates.hpp"
#include "dori/launcher/common/res.hpp"
#include "dori/launcher/screens/profile/worlds_tab/worlds_tab.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::instance::worlds_tab {

namespace {

constexpr double kIconSize = 64;
// Indexed by the world's game mode number, so the order matters: 0 is Survival and 3 is Spectator.
constexpr std::array<const char*, 4> kModes = {"Survival", "Creative", "Adventure", "Spectator"};
// Two bytes in UTF-8, which is why strip_formatting compares whole characters and not single
// bytes.
constexpr std::string_view kSection = "\u00a7";

// The length of the UTF-8 character starting with `lead` (1 for a stray
// continuation byte, so that a walk always moves on).
std::size_t char_length(unsigned char lead) {
  if (lead >= 0xf0 && lead < 0xf8) return 4;
  if (lead >= 0xe0 && lead < 0xf0) return 3;
  if (lead >= 0xc0 && lead < 0xe0) return 2;
  return 1;
}

}  // namespace

// Drops every section sign together with the character after it, whatever that is: "§aMy §lWorld"
// becomes "My World". Of two signs in a row the second counts as the code, so "§§a" leaves "a".
std::string strip_formatting(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t at = 0;
  while (at < text.size()) {
    // The length is capped at the bytes left, so a character cut off at the end of the text cannot
    // carry the walk past it.
    const std::size_t length = std::min(char_length(static_cast<unsigned char>(text[at])), text.size() - at);
    if (text.substr(at, length) == kSection) {
      at += length;
      // A sign at the very end has no code after it and is dropped alone.
      if (at < text.size()) at += std::min(char_length(static_cast<unsigned char>(text[at])), text.size() - at);
      continue;
    }
    out.append(text.substr(at, length));
    at += length;
  }
  return out;
}

NodeId world_icon(dori_ui::ui::Ui& ui, const WorldSummary& world) {
  const NodeId view = ui.image_view(std::nullopt);
  ui.set_fit_width(view, kIconSize);
  ui.set_fit_height(view, kIconSize);
  ui.set_preserve_ratio(view, true);
  if (world.icon) {
    res::file_into(ui, view, *world.icon, kIconSize, kIconSize, "logo.png");
  } else {
    ui.set_image(view, res::image("logo.png", kIconSize, kIconSize));
  }
  const NodeId holder = ui.stack_pane({view});
  ui.set_min_width(holder, kIconSize);
  ui.set_min_height(holder, kIconSize);
  ui.add_class(holder, "instance-icon-custom");
  return holder;
}

std::string mode_tag(const WorldSummary& world) {
  // A mode number outside the table falls back to Survival: 7 reads index 0. The hardcore mark is
  // added independently of the mode.
  return std::string(kModes[world.game_mode < kModes.size() ? world.game_mode : 0]) +
         (world.hardcore ? " (Hardcore)" : "");
}

std::string played_text(std::int64_t last_played) {
  // Zero and negative times count as never played.
  if (last_played <= 0) return "Never played";
  const std::optional<std::tm> local = dates::local_time(last_played);
  // tm_year counts from 1900, so 124 means 2024. It is widened before the addition so that an
  // extreme year cannot overflow an int.
  const long long year = local ? static_cast<long long>(local->tm_year) + 1900 : 0;
  // A time that cannot be converted, or a year outside what std::chrono::year holds, is shown like
  // a world without a date.
  if (!local || year < static_cast<int>(std::chrono::year::min()) || year > static_cast<int>(std::chrono::year::max()))
    return "Never played";
  // "09:07" and its terminator need 6 bytes, and snprintf never writes past the 8 given.
  char time[8];
  std::snprintf(time, sizeof time, "%02d:%02d", local->tm_hour, local->tm_min);
  return "Played " + std::to_string(local->tm_mday) + " " + std::string(dates::month_abbreviation(local->tm_mon)) +
         " " + std::to_string(year) + ", " + time;
}

std::string count_text(std::size_t count) { return std::to_string(count) + (count == 1 ? " world" : " worlds"); }

// The pointers lead into worlds and keep its order; they hold only until that vector is changed or
// replaced.
std::vector<const WorldSummary*> matching(const std::vector<WorldSummary>& worlds, std::string_view query) {
  // Query and names are both lowercased, so case does not matter. A query of nothing but spaces
  // trims to empty and keeps every world.
  const std::string wanted = dori_core::unicode_case::lower(dori_core::unicode_space::trim(query));
  std::vector<const WorldSummary*> kept;
  for (const WorldSummary& world : worlds) {
    if (wanted.empty() || dori_core::unicode_case::lower(world.name).find(wanted) != std::string::npos) {
      kept.push_back(&world);
    }
  }
  return kept;
}

}  // namespace dori_launcher::screens::instance::worlds_tab
