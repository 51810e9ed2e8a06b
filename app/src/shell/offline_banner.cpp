/*
 * Builds a strip that tells the user the launcher is offline, and slides it open or shut by
 * animating the preferred height of the clipped holder around it. The listener and the first task
 * both end in show_state, which runs on the UI thread and reads the connectivity itself, so a late
 * or repeated task still ends at the present state. The button's retry runs apart from this and
 * leaves the slide alone.
 */
#include "dori/launcher/shell/offline_banner.hpp"

#include <algorithm>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>

#include "dori/launcher/app/app.hpp"
#include "dori/system/connectivity.hpp"
#include "dori/ui/anim/animation.hpp"
#include "dori/ui/app/mailbox.hpp"
#include "dori/ui/color.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::shell::offline_banner {
namespace {

using dori_ui::ui::Ui;
namespace anim = dori_ui::anim;

constexpr double kOpenMs = 340;
constexpr double kCloseMs = 240;
// A floor for the open height: a banner measured at 31 opens to 40, one measured at 52 opens to
// 52.
constexpr double kMinOpenHeight = 40;

// The slide of the holder still running, kept on the holder: a new state
// stops it, or the old slide's last frames would undo the new one.
struct Slide {
  // The animation id of the current slide, empty once it has finished.
  std::optional<std::size_t> running;
};

NodeId label(Ui& ui, const char* cls, const char* text) {
  return ui.label(dori_ui::node::kLabel, "Label", {cls}, text);
}

// Posts show_state to the UI thread on every change, from whichever thread
// made it; touches no node.
struct Listener {
  Listener(dori_ui::app::Wake w, NodeId b, NodeId h) : wake(std::move(w)), banner(b), holder(h) {}

  // Calls may come from several threads at once; the lock lets one at a time use the wake handle.
  std::mutex lock;
  dori_ui::app::Wake wake;
  NodeId banner;
  NodeId holder;

  void operator()() {
    const std::lock_guard guard(lock);
    wake.post(dori_ui::app::Task{[banner = banner, holder = holder](Ui& u) { show_state(u, banner, holder); },
                                 "dori_launcher::shell::offline_banner::build::{{closure}}"});
  }
};

}  // namespace

std::pair<NodeId, NodeId> build(Ui& ui) {
  const NodeId globe = ui.icon("globe", dori_ui::color::Color::parse("#f7c04a"), 15, 2.2);
  const NodeId title = label(ui, "offline-title", kTitle);
  const NodeId text = label(ui, "offline-text", kText);
  // The text takes the spare width, which pushes the button to the far end, and with no minimum it
  // can shrink in a narrow window.
  ui.set_min_width(text, 0);
  ui.set_hgrow(text, static_cast<std::uint8_t>(dori_ui::css::Priority::Always));
  const NodeId button = ui.button(kRetry);
  ui.add_class(button, "offline-retry");
  ui.set_event_handler(button, dori_ui::event::EventType::Action,
                       [button](Ui& u, dori_ui::event::InputEvent&) { retry(u, button); });
  const NodeId banner = ui.hbox({globe, title, text, button}, 10);
  ui.add_class(banner, "offline-banner");
  ui.set_alignment(banner, dori_ui::css::Pos::CenterLeft);

  const NodeId holder = ui.stack_pane({banner});
  ui.set_min_height(holder, 0);
  ui.set_pref_height(holder, 0);
  // As with JavaFX's USE_PREF_SIZE, negative infinity ties the maximum to the preferred height, so
  // a parent can't stretch the holder past the height being animated.
  ui.set_max_height(holder, -std::numeric_limits<double>::infinity());
  // The banner is taller than the holder during a slide; the clip follows the holder's size and
  // cuts off what sticks out.
  const NodeId clip = ui.rectangle(0, 0);
  ui.set_clip(holder, clip);
  ui.bind_size_to(holder, dori_ui::event::kWidthChanged, clip);
  ui.bind_size_to(holder, dori_ui::event::kHeightChanged, clip);

  auto listener = std::make_shared<Listener>(ui.waker(), banner, holder);
  // Registered before the first state is posted, so a change that falls between the two is not
  // missed.
  dori_system::connectivity::on_change([listener] { (*listener)(); });
  ui.post_task([banner, holder](Ui& u) { show_state(u, banner, holder); },
               "dori_launcher::shell::offline_banner::build");
  ui.wake();
  return {banner, holder};
}

void show_state(Ui& ui, NodeId banner, NodeId holder) {
  const bool offline = dori_system::connectivity::is_offline();
  const double target = offline ? std::max(ui.compute_size(banner, 1, 1, -1), kMinOpenHeight) : 0;
  const anim::Interpolator easing =
      offline ? anim::Interpolator::spline_of(0.2, 0.8, 0.25, 1.0) : anim::Interpolator::ease_in();
  // Only the end height is given, so the same frame serves a closed holder and one caught halfway
  // through an earlier slide.
  anim::KeyFrame end{offline ? kOpenMs : kCloseMs,
                     {{target, easing, anim::Target::of(anim::Target::Kind::PrefHeight, holder)}},
                     {}};
  auto state = ui.data_of<Slide>(holder);
  if (!state) {
    state = std::make_shared<Slide>();
    ui.set_data(holder, state);
  }
  if (state->running) ui.remove_animation(*state->running);
  const std::size_t slide = ui.timeline({std::move(end)});
  state->running = slide;
  // The weak pointer keeps this action from prolonging the record's life, and the id check keeps
  // an old slide from clearing the entry of a newer one.
  ui.animation(slide)->set_on_finished(anim::make_action([slide, weak = std::weak_ptr<Slide>(state)](Ui& u) {
    u.remove_animation(slide);
    if (const auto s = weak.lock(); s && s->running == slide) s->running.reset();
  }));
  ui.play(slide);
}

// The button comes back after kCheckingMs whatever the check finds; the result shows through the
// banner's own state.
void retry(Ui& ui, NodeId button) {
  ui.set_disable(button, true);
  ui.set_text(button, kChecking);
  app::app()->retry_online(ui);
  const std::size_t pause = ui.add_animation(anim::AnimationKind::Pause, {}, {}, kCheckingMs);
  ui.animation(pause)->set_on_finished(anim::make_action([button, pause](Ui& u) {
    u.remove_animation(pause);
    if (const dori_ui::node::Node* n = u.node(button); n && n->disabled) u.set_disable(button, false);
    u.set_text(button, kRetry);
  }));
  ui.play(pause);
}

}  // namespace dori_launcher::shell::offline_banner
