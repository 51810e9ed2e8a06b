#pragma once
// A profile card of the Profiles page: icon, name, version and mod count, a
// status line (running, things to fix, when it was last played), Play and
// Manage. The doctor's count arrives later from a small pool of workers.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "dori/core/env.hpp"
#include "dori/core/instance/instance.hpp"
#include "dori/core/settings/servers.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::library {

using dori_ui::node::NodeId;

// A built card and the text the page's filter searches.
struct CardEntry {
  NodeId card;
  std::string key;
};

// "just now", "{} min ago", "{}h ago", "yesterday", "{} days ago", weeks,
// then months; from a last launch and the wall-clock now (epoch ms).
std::string played_ago(std::int64_t last_launch_ms, std::int64_t now_ms);

// The largest launch time of the records naming the profile's id; none
// without a matching record.
std::optional<std::int64_t> last_launch(const dori_core::instance::Instance& profile,
                                        const std::vector<dori_core::settings::QuickLaunch>& launches);

// "{name lower-cased} {version}".
std::string search_key(const dori_core::instance::Instance& profile);
// "{version} · 1 mod" or "{version} · {n} mods".
std::string meta_text(const dori_core::instance::Instance& profile, std::size_t mods);

// The doctor's issues of the profile that are not tips; 0 when it cannot
// diagnose. Blocks.
std::uint64_t count_problems(const dori_core::Env& env, const dori_core::instance::Instance& profile);

// How many doctor checks run at once.
inline constexpr std::size_t kDoctorThreads = 4;

// The cards of the profiles in their order; `mods` holds each profile's mod
// count by id. Cards of profiles with no running game queue their doctor check.
std::vector<CardEntry> profile_card(dori_ui::ui::Ui& ui, const std::vector<dori_core::instance::Instance>& profiles,
                                    const std::vector<dori_core::settings::QuickLaunch>& launches,
                                    const std::map<std::string, std::size_t>& mods);

// The doctor workers' pool (threads started so far, for the figures).
std::size_t doctor_threads();

}  // namespace dori_launcher::screens::library
