/*
 * Tracks whether the launcher window is in use, so that the app can release resources when the
 * user is away and restore them on return, and installs the window's B key bindings. Focus and
 * minimise changes go through on_window_activity, which updates the shared idle tracker, applies
 * the resulting decision and arms the timer again. Input events only stamp the time of last use.
 * The install functions read the shell's handles, so they must run after the shell is built.
 */
#include "dori/launcher/app/activity.hpp"

#include <chrono>
#include <memory>
#include <string>

#include "dori/launcher/app/page.hpp"
#include "dori/launcher/app/root_input.hpp"
#include "dori/launcher/perf/perf.hpp"
#include "dori/net/core/context.hpp"
#include "dori/net/social/social.hpp"
#include "dori/system/game/game.hpp"
#include "dori/system/properties.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/event/key.hpp"
#include "dori/ui/ui/shortcut.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::app {
namespace {

using dori_ui::event::EventType;
using dori_ui::event::InputEvent;
using dori_ui::ui::Ui;
namespace idle = dori_system::idle;

// Also the tracker's starting delay, until the first focus or minimise change picks between this
// one and kAwayDelay.
constexpr auto kMinimizedDelay = std::chrono::seconds(4);
constexpr auto kAwayDelay = std::chrono::seconds(45);
constexpr auto kFirstCheck = std::chrono::seconds(6);

// Input that counts as use of the launcher, in the order registered.
constexpr EventType kInputTypes[] = {EventType::Pressed,    EventType::Released,    EventType::Moved,
                                     EventType::Dragged,    EventType::KeyPressed,  EventType::KeyReleased,
                                     EventType::KeyTyped,   EventType::Scroll};

// Works out from focus, minimise state and running games whether the user is present. A visible
// window without focus still counts as present while no game runs. With a game running, losing
// focus sets a deadline 45 seconds ahead; minimising sets one 4 seconds ahead, game or not. A
// window index that no longer exists reads as unfocused and not minimised.
void on_window_activity(const AppPtr& app, Ui& ui, std::uint8_t kind) {
  const shell::Shell handles = app->shell_handles();
  bool focused = false;
  bool minimized = false;
  if (handles.window < ui.windows().size()) {
    focused = ui.windows()[handles.window].system_focus;
    minimized = ui.windows()[handles.window].minimized;
  }
  const bool game_running = !dori_system::game::running_games().empty();
  // Stricter than the presence test below: the social side sees the window as active only with
  // real focus, whether or not a game runs.
  if (const auto& net = app->net(); net && net->social) net->social->set_window_active(focused && !minimized);
  if (focused && kind == dori_ui::event::kWindowFocusChanged) app->prefetch_own_skin(ui);

  std::uint8_t decision = idle::kNothing;
  {
    // The borrow ends with this block, so the two calls after it are free to borrow the tracker
    // themselves.
    auto tracker = app->idle().borrow_mut();
    // Without a delay the tracker is left alone and the decision stays kNothing.
    if (tracker->delay) {
      // Minimising starts the short deadline even when the focus went first.
      tracker->delay = minimized ? kMinimizedDelay : kAwayDelay;
      const bool present = !minimized && (focused || !game_running);
      if (present) {
        tracker->deadline.reset();
        // Restore is asked for once per release: the flag is cleared here, so further focus
        // changes while present decide nothing.
        if (tracker->released) {
          tracker->released = false;
          decision = idle::kRestore;
        }
      } else if (!tracker->released) {
        // Each change while away counts the delay again from now. Once resources are released no
        // new deadline is set, which the branch condition sees to.
        tracker->deadline = dori::clock::steady_now() + *tracker->delay;
        perf::mark_owned("idle_deadline " +
                         std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(*tracker->delay).count()));
      }
    }
  }
  app->apply_idle_decision(ui, decision);
  app->arm_idle_timer(ui);
}

// Opens the emote wheel on a bare B press on the home page. It needs a signed-in account or the
// dori.tourSkin property, no focused text input and no overlay. A press that fails one of these
// checks is not consumed, so other handlers still get it.
void on_b_pressed(Ui& ui, InputEvent& event, std::size_t window, NodeId root) {
  const dori_ui::event::Modifiers& m = event.modifiers;
  // Refusing modifiers also keeps this apart from the bug report shortcut, which is B with Shift
  // and Command.
  if (event.key != dori_ui::event::key::kB || m.shift || m.control || m.alt || m.command) return;
  const AppPtr owner = app();
  if (owner->state().borrow()->page != "home") return;
  if (!owner->account() && !dori_system::properties::get("dori.tourSkin")) return;
  // B typed into a text input, empty or not, is a letter.
  if (focused_text_input(ui, window)) return;
  // While the wheel is open a further B press is swallowed without toggling, so a repeating key
  // does not close it again.
  if (pages::table().home.emote_wheel_open()) {
    event.consumed = true;
    return;
  }
  if (owner->overlay_open(ui)) return;
  event.consumed = true;
  pages::table().home.toggle_emote_wheel(ui, root);
}

}  // namespace

// Resets the tracker, then hooks up the window and input handlers, and arms the timer last, when
// the tracker holds its first check time.
void install_window_activity(const AppPtr& app, Ui& ui) {
  const shell::Shell handles = app->shell_handles();
  {
    const dori::clock::SteadyTime now = dori::clock::steady_now();
    *app->idle().borrow_mut() = idle::Idle{kMinimizedDelay, now, now + kFirstCheck, std::nullopt, false, true};
  }
  // The handlers hold the app weakly, so their being stored in the window does not keep it alive;
  // once it is gone they do nothing.
  std::weak_ptr<App> weak = app;
  for (const std::uint8_t kind : {dori_ui::event::kWindowFocusChanged, dori_ui::event::kWindowMinimizedChanged}) {
    // The callback is given only the window index, so the kind of change is captured, one handler
    // for each kind.
    auto handler = std::make_shared<const std::function<void(Ui&, std::size_t)>>([weak, kind](Ui& u, std::size_t) {
      if (const AppPtr owner = weak.lock()) on_window_activity(owner, u, kind);
    });
    ui.windows()[handles.window].handlers.push_back({kind, std::move(handler)});
  }
  for (const EventType type : kInputTypes) {
    ui.add_event_handler(
        handles.window_root, type,
        [weak](Ui&, InputEvent&) {
          const AppPtr owner = weak.lock();
          if (!owner) return;
          auto tracker = owner->idle().borrow_mut();
          // Only the time is stored here. Moves and drags arrive in great numbers, so this path
          // neither arms the timer nor asks for a decision.
          if (tracker->delay) tracker->last_input = dori::clock::steady_now();
        },
        true);
  }
  app->arm_idle_timer(ui);
}

// The press handler looks up the page table when a key arrives, but the release handler is fetched
// from it here, so the table must be filled before this call.
void install_home_key_bindings(const AppPtr& app, Ui& ui) {
  const shell::Shell handles = app->shell_handles();
  ui.add_event_handler(
      handles.window_root, EventType::KeyPressed,
      [window = handles.window, root = handles.window_root](Ui& u, InputEvent& event) {
        on_b_pressed(u, event, window, root);
      },
      true);
  ui.add_event_handler(handles.window_root, EventType::KeyReleased,
                       pages::table().home.emote_wheel_release(handles.window_root), true);
}

// Opens the report form with both optional arguments empty; offer_previous_crash uses the same
// form with a title and details.
void install_bug_report_shortcut(const AppPtr& app, Ui& ui) {
  dori_ui::ui::Shortcut shortcut;
  shortcut.window = app->shell_handles().window;
  shortcut.modifiers.shift = true;
  shortcut.modifiers.command = true;
  shortcut.key = dori_ui::event::key::kB;
  shortcut.action = std::make_shared<const std::function<void(Ui&)>>(
      [](Ui& u) { pages::table().report_bug(u, std::nullopt, std::nullopt); });
  ui.add_shortcut(std::move(shortcut));
}

}  // namespace dori_launcher::app
