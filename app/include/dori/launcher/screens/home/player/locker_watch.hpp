#pragma once
// The watch on the locker's files: another program changing the equipped
// cosmetics (or the capes folder) shows on Home within a second.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "dori/launcher/app/app.hpp"

namespace dori_launcher::screens::home_player {

// The per-account files watched, in the order they are checked.
inline constexpr std::array<std::string_view, 9> kWatchedFiles = {
    "cosmetics-cape.json",   "cosmetics-wings.json",  "cosmetics-aura.json",
    "cosmetics-wear.json",   "cosmetics-killfx.json", "cosmetics-shield.json",
    "cosmetics-emotes.json", "name-style.json",       "loadout-active.txt"};

// What the watch keeps from one round to the next.
struct WatchState {
  // The account seen last round (none or an id); unset before the first.
  std::optional<std::optional<std::string>> account;
  std::uint64_t library_signature = 0;
};

struct WatchReport {
  bool library_changed = false;
  bool equip_changed = false;
  bool any() const { return library_changed || equip_changed; }
  bool operator==(const WatchReport&) const = default;
};

// One round: compares the watched files with the process's stamp table
// (recording what it reads) and the capes folder with the last signature.
// The first round and a round that sees another account only record.
WatchReport watch_round(WatchState& state, const std::filesystem::path& data_dir);

// The signature of the folder's entries (names, lengths, times); 0 when the
// folder cannot be listed.
std::uint64_t library_signature(const std::filesystem::path& capes);

// The UI thread's part of a reported change: the locker page is shown again,
// Home refreshes its figure, any other page stays as it is.
void on_locker_changed(const app::AppPtr& app, dori_ui::ui::Ui& ui);

// Starts the "dori-locker-watch" thread, once per run.
void install_locker_watch(const app::AppPtr& app, dori_ui::ui::Ui& ui);

}  // namespace dori_launcher::screens::home_player
