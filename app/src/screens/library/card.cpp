/*
 * Builds the Profiles page's cards, together with their texts and the key the search field matches
 * against. A card starts with a status known at once, either a running game or the time of the
 * last launch. If no game of the profile runs, a worker pool then counts the profile's problems
 * and the result is shown on the same nodes. The last launch found here also decides the order in
 * which page.cpp places the cards.
 */
#include "dori/launcher/screens/library/card.hpp"

#include <algorithm>
#include <chrono>
#include <limits>
#include <memory>

#include "dori/clock.hpp"
#include "dori/core/unicode_case.hpp"
#include "dori/doctor/context.hpp"
#include "dori/doctor/diagnose.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/screens/profile/settings/card_menu.hpp"
#include "dori/launcher/widgets/icons.hpp"
#include "dori/launcher/widgets/pooled.hpp"
#include "dori/system/game/game.hpp"
#include "dori/ui/color.hpp"
#include "dori/ui/glass/glass.hpp"
#include "dori/ui/layout/area.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"
#include "screens/library/nodes.hpp"

namespace dori_launcher::screens::library {

namespace {

using dori_core::instance::Instance;
using dori_ui::ui::Ui;

using dori_ui::layout::kUnbounded;

constexpr std::int64_t kMinute = 60'000;
constexpr std::int64_t kHour = 60 * kMinute;
constexpr std::int64_t kDay = 24 * kHour;

// Made on the first call and shared by all cards, so a long list of profiles queues its checks on
// these threads instead of starting one thread a card.
dori_launcher::widgets::WorkerPool& doctor_pool() {
  static dori_launcher::widgets::WorkerPool pool("dori-doctor", kDoctorThreads);
  return pool;
}

// Wall time in milliseconds since the epoch, the scale launches are stored in; a clock set before
// 1970 counts as 0.
std::int64_t now_ms() {
  const auto since = std::chrono::duration_cast<std::chrono::milliseconds>(dori::clock::wall_now().time_since_epoch());
  return std::max<std::int64_t>(0, since.count());
}

// The card's status before the doctor answers; whether the doctor should look.
bool set_status(Ui& ui, const instance_settings::CardNodes& nodes, const Instance& profile,
                const std::vector<dori_core::settings::QuickLaunch>& launches) {
  const std::size_t running = dori_system::game::is_running(profile.id.value_or(""));
  if (running > 0) {
    ui.set_text(nodes.status, std::to_string(running) + " running");
    ui.add_class(nodes.status, "profile-card-status-run");
    ui.add_class(nodes.dot, "profile-card-dot-run");
    // A running profile keeps its running status: false means the doctor isn't queued, so no later
    // answer writes over it.
    return false;
  }
  const std::optional<std::int64_t> last = last_launch(profile, launches);
  ui.set_text(nodes.status, last ? "Played " + played_ago(*last, now_ms()) : std::string("Not played yet"));
  return true;
}

CardEntry one_card(Ui& ui, const Instance& profile, const std::vector<dori_core::settings::QuickLaunch>& launches,
                   std::size_t mods, const dori_core::Env& env) {
  const NodeId name = label(ui, "profile-card-name", profile.name.value_or(""));
  // A minimum of 0 here and on the boxes around it lets a long name shrink with its column instead
  // of widening the card.
  ui.set_min_width(name, 0);
  const NodeId meta = label(ui, "profile-card-meta", meta_text(profile, mods));
  const NodeId names = ui.vbox({name, meta}, 3);
  ui.set_min_width(names, 0);
  const NodeId top = ui.hbox({widgets::profile_icon(ui, profile, 48), names}, 12);
  ui.set_alignment(top, dori_ui::css::Pos::CenterLeft);

  const NodeId dot = ui.region();
  ui.add_class(dot, "profile-card-dot");
  const NodeId status = label(ui, "profile-card-status", "");
  const NodeId status_row = ui.hbox({dot, status}, 7);
  ui.set_alignment(status_row, dori_ui::css::Pos::CenterLeft);
  ui.set_min_height(status_row, 16);

  const NodeId play = ui.button("Play");
  ui.set_graphic(play, ui.icon("play", dori_ui::color::Color{1, 1, 1, 1}, 12, 1.9));
  ui.add_class(play, "profile-card-play");
  ui.set_max_width(play, kUnbounded);
  ui.set_hgrow(play, kGrowAlways);
  const NodeId manage = ui.button("Manage");
  ui.add_class(manage, "profile-card-manage");
  const NodeId buttons = ui.hbox({play, manage}, 8);

  const NodeId card = ui.vbox({top, status_row, buttons}, 14);
  ui.add_class(card, "profile-card");
  ui.set_padding(card, {16, 16, 16, 16});
  ui.set_min_width(card, 0);
  dori_ui::glass::glass_panel(ui, card, 22);

  const instance_settings::CardNodes nodes{card, play, manage, status, dot};
  instance_settings::register_card_handlers(ui, nodes, profile);
  // The job owns copies of the environment and the profile, as the caller's references may be gone
  // by the time a pool thread is free.
  if (set_status(ui, nodes, profile, launches)) {
    widgets::pooled(
        ui, doctor_pool(), [env, profile] { return count_problems(env, profile); },
        [nodes](Ui& u, std::uint64_t count) { instance_settings::show_fix_status(u, nodes, count); });
  }
  return {card, search_key(profile)};
}

}  // namespace

// The age is cut down to whole units, so 119 minutes read "1h ago". Each test relies on the ones
// above it having failed, so their order matters.
std::string played_ago(std::int64_t last_launch_ms, std::int64_t now) {
  const std::int64_t d = now - last_launch_ms;
  const std::int64_t minutes = std::max<std::int64_t>(0, d / kMinute);
  const std::int64_t hours = minutes / 60;
  const std::int64_t days = minutes / 1440;
  // A launch stamped in the future gives a negative `d` and ends here too.
  if (d < 2 * kMinute) return "just now";
  if (d < kHour) return std::to_string(minutes) + " min ago";
  if (d < kDay) return std::to_string(hours) + "h ago";
  // One whole day reads "yesterday": 24 to 47 full hours, whatever the calendar says. The days
  // below therefore start at 2.
  if (hours >= 24 && hours <= 47) return "yesterday";
  if (d < 7 * kDay) return std::to_string(days) + " days ago";
  if (d < 30 * kDay) {
    // 10080 minutes are a week: 13 days give 1 and the singular, 14 days give 2 and the plural.
    return std::to_string(minutes / 10080) + (d < 14 * kDay ? " week ago" : " weeks ago");
  }
  // A month is taken as 30 days, 43200 minutes: 59 days give "1 month ago", 60 days "2 months
  // ago".
  return std::to_string(minutes / 43200) + (d < 60 * kDay ? " month ago" : " months ago");
}

// The newest launch recorded for the profile, in whatever order the records come; none if no
// record names it.
std::optional<std::int64_t> last_launch(const Instance& profile,
                                        const std::vector<dori_core::settings::QuickLaunch>& launches) {
  std::optional<std::int64_t> last;
  for (const dori_core::settings::QuickLaunch& r : launches) {
    if (!r.instance_id || *r.instance_id != profile.id.value_or("")) continue;
    // The first match is compared with itself, so a stored time of 0 or less still counts as a
    // launch.
    last = std::max(last.value_or(r.last_launched_epoch_millis), r.last_launched_epoch_millis);
  }
  return last;
}

// The name is lowercased because the page lowercases what is typed. With the version behind it,
// "Sky" on 1.21.4 becomes "sky 1.21.4" and is found by either part.
std::string search_key(const Instance& profile) {
  return dori_core::unicode_case::lower(profile.name.value_or("")) + " " + profile.mc_version.value_or("");
}

std::string meta_text(const Instance& profile, std::size_t mods) {
  return profile.mc_version.value_or("") + " \u00b7 " + (mods == 1 ? std::string("1 mod") : std::to_string(mods) + " mods");
}

// Runs on a doctor thread, so it takes no Ui. Tips aren't counted, and a diagnosis that fails
// counts as 0 problems.
std::uint64_t count_problems(const dori_core::Env& env, const Instance& profile) {
  const dori_doctor::Context doctor = dori_doctor::launcher_context(env);
  const auto diagnosis = dori_doctor::diagnose(doctor, profile);
  if (!diagnosis) return 0;
  return static_cast<std::uint64_t>(
      std::count_if(diagnosis->issues.begin(), diagnosis->issues.end(),
                    [](const auto& issue) { return issue.severity != dori_doctor::diagnosis::Severity::Tip; }));
}

std::vector<CardEntry> profile_card(Ui& ui, const std::vector<Instance>& profiles,
                                    const std::vector<dori_core::settings::QuickLaunch>& launches,
                                    const std::map<std::string, std::size_t>& mods) {
  const dori_core::Env env = app::app()->env();
  std::vector<CardEntry> out;
  out.reserve(profiles.size());
  for (const Instance& profile : profiles) {
    // A profile missing from the map shows "0 mods".
    const auto counted = mods.find(profile.id.value_or(""));
    out.push_back(one_card(ui, profile, launches, counted == mods.end() ? 0 : counted->second, env));
  }
  return out;
}

std::size_t doctor_threads() { return doctor_pool().threads(); }

}  // namespace dori_launcher::screens::library
