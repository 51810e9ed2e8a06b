/*
 * Launches a profile given by name shortly after start, waiting for sign-in if needed.
 * schedule_auto_launch sets a timer whose end calls check; check loads the profiles in the
 * background, finds the match and either plays it or schedules the next attempt. The attempt
 * number travels through the captures and is the only state. Profiles are read from disk again on
 * each attempt.
 */
#include "dori/launcher/app/auto_launch.hpp"

#include <algorithm>
#include <utility>

#include "dori/ascii.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/common/log.hpp"
#include "dori/launcher/launch/launch.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/ui/anim/animation.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::app {
namespace {

constexpr double kFirstDelayMs = 4000;
// The gap before each later attempt, so the third check comes roughly 8 seconds after scheduling:
// 4 + 2 + 2, plus loading time.
constexpr double kRetryDelayMs = 2000;

// app() is read here, on the UI thread, and only the folder is captured, because app() would throw
// inside the background job.
void check(dori_ui::ui::Ui& ui, std::string name, std::uint32_t attempt) {
  widgets::background(
      ui, [data_dir = app()->env().data_dir] { return dori_core::instance::load_all(data_dir); },
      [name = std::move(name), attempt](dori_ui::ui::Ui& u, std::vector<dori_core::instance::Instance> profiles) {
        const auto profile = auto_launch_match(profiles, name);
        // A missing profile ends the attempts at once; only a missing account leads to another
        // try.
        if (!profile) {
          log_info("Auto-launch: no profile called " + name);
          return;
        }
        const AppPtr owner = app();
        if (owner->account()) {
          log_info("Auto-launch: " + profile->name.value_or(""));
          // A missing account is the sole reason to wait, up to kAutoLaunchLastAttempt inclusive:
          // attempts count from 0, so a limit of 5 would allow six checks.
          launch::play_selected(owner, u, *profile, std::nullopt);
        } else if (attempt >= kAutoLaunchLastAttempt) {
          log_info("Auto-launch: not signed in");
        } else {
          schedule_auto_launch(u, name, attempt + 1);
        }
      });
}

}  // namespace

// An id must match exactly, a name may differ in ASCII case. The first match in list order wins,
// even if a later profile matches by id. The profile is returned as a copy, so it outlives the
// list.
std::optional<dori_core::instance::Instance> auto_launch_match(
    const std::vector<dori_core::instance::Instance>& profiles, std::string_view name) {
  const auto it = std::find_if(profiles.begin(), profiles.end(), [&](const dori_core::instance::Instance& p) {
    return p.id.value_or("") == name || dori::ascii::equal_ignoring_case(p.name.value_or(""), name);
  });
  if (it == profiles.end()) return std::nullopt;
  return *it;
}

void schedule_auto_launch(dori_ui::ui::Ui& ui, std::string name, std::uint32_t attempt) {
  // A plain timer: the render gate holds animations back once the window
  // has been idle a while, and this one must run regardless.
  const std::size_t timer = ui.add_animation(dori_ui::anim::AnimationKind::Pause, {}, {},
                                             attempt == 0 ? kFirstDelayMs : kRetryDelayMs);
  // The action is set before play, so it is in place when the timer ends.
  ui.animation(timer)->set_on_finished(dori_ui::anim::make_action(
      [name = std::move(name), attempt](dori_ui::ui::Ui& u) { check(u, name, attempt); }));
  ui.play(timer);
}

}  // namespace dori_launcher::app
