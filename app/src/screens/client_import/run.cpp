// "Bring it over": the target profile, the progress view while the import
// runs on a background task, and the result card.

#include <algorithm>
#include <cmath>

#include "detail.hpp"
#include "dori/core/network/backend.hpp"
#include "dori/launcher/profiles/new_profile.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/reduced_motion.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/ui/anim/animation.hpp"
#include "dori/ui/anim/builders.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/node/node.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/ui/ui_motion/entrance.hpp"

namespace dori_launcher::screens::client_import {

using dori_ui::ui::Ui;

namespace {

// Strips the six ASCII blanks at both ends and compares bytes without a locale, so UTF-8
// characters stay whole. A text of blanks alone comes back empty, which target_name relies on.
std::string trimmed(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return std::string(text);
}

// The profile passed in lives inside the button's click handler. open_profile gets a fresh copy,
// so it does not depend on that handler staying alive while another page opens.
void open_imported_profile(Ui& ui, const StatePtr& state, const dori_core::instance::Instance& profile) {
  if (state->open_profile) state->open_profile(ui, dori_core::instance::Instance(profile));
}

void show_result(Ui& ui, const StatePtr& state, const dori_core::instance::Instance& profile,
                 const std::string& summary) {
  // The import goes on when the user leaves the page, so its result may arrive after the container
  // has gone.
  if (!ui.live(state->container)) return;
  const NodeId circle = ui.circle(30);
  ui.set_fill(circle, dori_ui::css::Paint{dori_ui::color::Color::parse("#3fbf6f")});
  const NodeId mark = ui.svg_path(kCheck);
  ui.set_fill(mark, dori_ui::css::Paint{dori_ui::color::Color::parse("#ffffff")});
  ui.set_transform_field(mark, &dori_ui::node::Node::scale_x, 1.6);
  ui.set_transform_field(mark, &dori_ui::node::Node::scale_y, 1.6);
  const NodeId badge = ui.stack_pane({circle, mark});
  const NodeId title = ui.label(dori_ui::node::kLabel, "Label", {"page-title"}, "All set!");
  const NodeId text = ui.label(dori_ui::node::kLabel, "Label", {"settings-row-hint"},
                               summary + " Into \"" + profile.name.value_or("") + "\".");
  ui.set_wrap_text(text, true);
  const NodeId open = ui.button("Open profile");
  ui.add_class(open, "primary-button");
  std::weak_ptr<PageState> weak = state;
  widgets::on_action(ui, open, [weak, profile](Ui& u) {
    if (const StatePtr s = weak.lock()) open_imported_profile(u, s, profile);
  });
  const NodeId card = ui.vbox({badge, title, text, open}, 12);
  ui.set_alignment(card, dori_ui::css::Pos::Center);
  ui.set_padding(card, {30, 30, 30, 30});
  ui.add_class(card, "settings-card");
  ui.add_class(card, "import-result");
  // The card takes the state along: it keeps "Open profile" working.
  ui.set_data(card, state);
  ui.replace_children(state->container, {card});
  // The card is already complete at full size and opacity here. The small and transparent starting
  // values are set only below this return, otherwise reduced motion would leave the card
  // invisible.
  if (widgets::reduced_motion()) return;
  ui.set_transform_field(badge, &dori_ui::node::Node::scale_x, 0.2);
  ui.set_transform_field(badge, &dori_ui::node::Node::scale_y, 0.2);
  ui.set_opacity(card, 0);
  const std::size_t grow = ui.scale_to(badge, {}, {1.0, 1.0}, 420);
  ui.animation(grow)->set_interpolator(dori_ui::anim::Interpolator::spline_of(0.3, 1.0, 0.5, 1.0));
  const std::size_t fade = ui.fade(card, 0.0, 1.0, 260);
  const std::size_t both = ui.animate_together({grow, fade});
  // The joint animation and its two parts hold a slot each, and all three are given back when it
  // ends.
  ui.animation(both)->set_on_finished(dori_ui::anim::make_action([both, grow, fade](Ui& u) {
    u.remove_animation(both);
    u.remove_animation(grow);
    u.remove_animation(fade);
  }));
  ui.play(both);
}

// The run's worker: status texts and forwarded fractions are posted to the
// UI thread, where the bar only moves forward.
void run(const app::AppPtr& app, Ui& ui, const StatePtr& state, const dori_core::instance::Instance& profile,
         NodeId bar, NodeId status) {
  // Shared, because the progress callback may be copied and all copies must compare with the same
  // last fraction.
  auto throttle = std::make_shared<Throttle>();
  // Taken here on the UI thread. The worker must not touch the Ui, so it hands its updates over
  // through this.
  const dori_ui::app::Wake wake = ui.waker();
  dori_core::world::importer::StatusFn on_status = [wake, status](std::string_view text) {
    (void)wake.post([status, text = std::string(text)](Ui& u) {
      // The label can be destroyed between the post and its turn on the UI thread, so it is
      // checked when the update runs.
      if (u.live(status)) u.set_text(status, text);
    });
  };
  dori_core::world::importer::ProgressFn on_progress = [wake, bar, throttle](double fraction) {
    // Filtering happens before the post, which keeps a fast import from filling the UI queue with
    // steps too small to see.
    if (!throttle->pass(fraction)) return;
    (void)wake.post([bar, fraction](Ui& u) {
      if (u.live(bar)) widgets::raise_progress(u, bar, fraction);
    });
  };
  std::weak_ptr<PageState> weak = state;
  widgets::background(
      ui,
      [env = app->env(), source = *state->selected, choices = import_choices(state->choices),
       id = profile.id.value_or(""), version = profile.mc_version.value_or(""), on_status, on_progress]() {
        return dori_core::world::importer::import(env, source, choices, id, version, on_status, on_progress);
      },
      [weak, profile](Ui& u, std::string summary) {
        if (const StatePtr s = weak.lock()) show_result(u, s, profile, summary);
      });
}

}  // namespace

// Lets a fraction through when it is at least 0.005 above the last one passed, and 1.0 always, so
// the bar can reach its end. After 0.10, a report of 0.102 is refused and 0.11 passes and becomes
// the new mark. The lock allows calls from several threads.
bool Throttle::pass(double fraction) {
  std::lock_guard lock(mutex_);
  if (fraction < 1.0 && !(fraction >= last_ + 0.005)) return false;
  last_ = fraction;
  return true;
}

// A name of blanks alone counts as no name and gives the default one.
std::string target_name(const Target& target) {
  std::string name = trimmed(target.name);
  return name.empty() ? target.default_name : name;
}

namespace {

// Card 3 becomes the progress view and the import runs into the profile.
void start_import(const app::AppPtr& app, Ui& ui, const StatePtr& state,
                  const dori_core::instance::Instance& profile) {
  if (!state->selected || !state->target_card) return;

  const NodeId bar = ui.progress_bar(0);
  ui.set_pref_width(bar, 420);
  const NodeId status = ui.label(dori_ui::node::kLabel, "Label", {"settings-row-hint"}, "Getting started...");
  ui.set_wrap_text(status, true);
  const NodeId view = ui.vbox({bar, status}, 12);
  ui.add_class(view, "import-progress");
  // Child 0, the heading, stays. All that follows it makes room for the bar and the status line.
  const std::vector<NodeId> parts = ui.children(*state->target_card);
  for (std::size_t i = 1; i < parts.size(); ++i) ui.destroy(parts[i]);
  ui.insert_child(*state->target_card, Ui::kEnd, view);
  if (!widgets::reduced_motion()) dori_ui::ui_motion::enter(ui, view);
  const std::vector<NodeId> cards = ui.children(state->container);
  // The launcher card and the choices are locked so that nothing can be picked anew while the
  // import runs. They are not unlocked here, because show_result replaces all the cards.
  if (!cards.empty()) ui.set_disable(cards.front(), true);
  if (state->choose_card) ui.set_disable(*state->choose_card, true);
  run(app, ui, state, profile, bar, status);
}

}  // namespace

// An existing profile is imported into at once, and with neither a new nor an existing one nothing
// happens. For a new profile the import waits until make_new has reported it.
void bring_it_over(const app::AppPtr& app, Ui& ui, const StatePtr& state, const Target& target) {
  if (!target.new_profile) {
    if (target.existing) start_import(app, ui, state, *target.existing);
    return;
  }
  // The card is held while the profile is made: a second click makes no
  // second one.
  if (state->target_card) ui.set_disable(*state->target_card, true);
  std::weak_ptr<PageState> weak = state;
  profiles::make_new(ui,
                     {target_name(target), target.version.value_or(std::string(kFallbackVersion)),
                      dori_core::instance::Icon::builtin("diamond")},
                     "Couldn't create the profile", [weak](Ui& u, std::optional<dori_core::instance::Instance> made) {
                       const StatePtr s = weak.lock();
                       if (!s) return;
                       // Released whether or not a profile was made: after a failure the user can
                       // try again, and after a success the progress view goes into this card.
                       if (s->target_card) u.set_disable(*s->target_card, false);
                       if (made) start_import(app::app(), u, s, *made);
                     });
}

}  // namespace dori_launcher::screens::client_import
