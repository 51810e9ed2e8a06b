// The version change card's plan screen and its outcome: what moves, what
// stays behind, the copy or change choice, then the done view or the
// failure.

#include <algorithm>
#include <utility>
#include <vector>

#include "dori/launcher/app/splash.hpp"
#include "dori/launcher/screens/settings/version_migration.hpp"
#include "dori/launcher/widgets/reduced_motion.hpp"
#include "dori/launcher/widgets/selected.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/ui/anim/builders.hpp"
#include "dori/ui/anim/release.hpp"
#include "dori/ui/color.hpp"
#include "dori/ui/dialog/dialog.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/ui/ui_motion/entrance.hpp"
#include "screens/settings/version_migration/card_parts.hpp"

namespace dori_launcher::screens::version_migration {
namespace {

using app::NodeId;
using dori_ui::ui::Ui;
using namespace card_parts;
using widgets::text_label;

// plan_groups makes at most four groups, so this cap leaves none of them without an entrance.
constexpr std::size_t kAnimatedGroups = 6;
constexpr const char* kGreen = "#7dd3a0";

std::string kept_note(const PlanItem& item) { return item.kind == 0 ? "kept, disabled" : "kept as is"; }

// Needs target_version to be set. An item on 0.5.3 with a build 0.6.0 shows both versions with an
// arrow between them; without a record only the new one is shown.
std::string moving_note(const PlanItem& item) {
  const std::string old = item.asset ? "v" + item.asset->version_number.value_or("") + "  \u2192  " : "";
  return old + "v" + item.target_version->version_number.value_or("");
}

// Splits the plan into up to four groups, with the mods that can't move on top and the items that
// do move last. Empty groups are left out.
std::vector<NodeId> plan_groups(Ui& ui, const Plan& plan) {
  std::vector<PlanItem> missing, unknown, packs, moving;
  for (const PlanItem& item : plan.items) {
    // The order of these tests matters: a pack with a build for the target counts as moving, any
    // other pack comes along as it is, and only mods are told apart by checked.
    if (item.target_version) {
      moving.push_back(item);
    } else if (item.kind != 0) {
      packs.push_back(item);
    } else {
      (item.checked ? missing : unknown).push_back(item);
    }
  }
  std::vector<NodeId> groups;
  if (!missing.empty()) {
    groups.push_back(group(ui, "Not available for " + plan.target + " yet", "migrate-missing", "warning", "#f7c04a",
                           missing, kept_note));
  }
  if (!unknown.empty()) {
    groups.push_back(
        group(ui, "Can't be checked (not on Modrinth)", "migrate-unknown", "info", "#A9A9B3", unknown, kept_note));
  }
  if (!packs.empty()) {
    // The lambda may hold plan by reference because group calls it before returning.
    groups.push_back(group(ui, "Coming along as they are", "migrate-ok", "check", kGreen, packs,
                           [&plan](const PlanItem&) { return "pack works on " + plan.target; }));
  }
  if (!moving.empty()) groups.push_back(group(ui, "Moving", "migrate-ok", "check", kGreen, moving, moving_note));
  return groups;
}

// Counts mods only; packs and shaders don't enter the numbers. With 12 mods, 10 of them with a
// build, and 2 dependencies for 1.21.4 it reads "10 of 12 mods are available for 1.21.4, plus 2
// new dependencies they need."
std::string summary(const Plan& plan) {
  const auto mods = std::count_if(plan.items.begin(), plan.items.end(), [](const PlanItem& i) { return i.kind == 0; });
  if (mods == 0) return "No mods to move - packs and settings come along.";
  const auto found = std::count_if(plan.items.begin(), plan.items.end(),
                                   [](const PlanItem& i) { return i.kind == 0 && i.target_version; });
  const std::string needed =
      plan.dependencies.empty() ? "" : ", plus " + std::to_string(plan.dependencies.size()) + " new dependencies they need";
  return std::to_string(found) + " of " + std::to_string(mods) + " mods are available for " + plan.target + needed + ".";
}

// The mods the move switches off: those without a build for the target.
std::size_t disabled_mods(const Plan& plan) {
  // Mods that couldn't be checked count too, since they have no target_version either.
  return static_cast<std::size_t>(std::count_if(plan.items.begin(), plan.items.end(),
                                                [](const PlanItem& i) { return i.kind == 0 && !i.target_version; }));
}

std::string done_note(std::size_t disabled) {
  if (disabled == 0) return "Everything came along.";
  if (disabled == 1) return "1 mod is disabled until it's updated - you'll find them in the Mods list.";
  return std::to_string(disabled) + " mods are disabled until they're updated - you'll find them in the Mods list.";
}

// The badge grows in with an overshoot while the box slides up into place.
void play_done_entrance(Ui& ui, NodeId badge, NodeId box) {
  const std::size_t grow = ui.scale_to(badge, {0.0, 0.0}, {1.0, 1.0}, 420);
  ui.animation(grow)->set_interpolator(app::back_out(1.70158));
  // The empty optionals leave the horizontal position alone; the box moves from an offset of 12 to
  // 0.
  const std::size_t slide = ui.translate_to(box, {std::nullopt, 12.0}, {std::nullopt, 0.0}, 360);
  for (const std::size_t a : {grow, slide}) {
    ui.animation(a)->set_on_finished(dori_ui::anim::remove_animation_action(ui, a));
    ui.play(a);
  }
}

// Back to the target tiles; Escape presses it.
NodeId back_button(Ui& ui, const StatePtr& state) {
  const NodeId back = ui.button("Back");
  widgets::on_action(ui, back, [state](Ui& u) { show(u, state); });
  dori_ui::dialog::mark_cancel(ui, back);
  return back;
}

}  // namespace

// Takes over when the background check ends. On success it builds the choice screen, whose move
// button leads to run_step; on failure it reuses the title and status nodes of the progress screen
// and offers only Back.
void show_plan(Ui& ui, const StatePtr& state, NodeId title, NodeId status, dori::Result<Plan> result) {
  state->busy = false;
  // The card may have been closed during the check. busy is cleared before this test, so it
  // doesn't stay set in that case.
  if (!ui.live(state->card)) return;
  if (!result) {
    ui.set_text(status, "Couldn't check the mods (" + result.error().text() + ").");
    show_screen(ui, state, {title, status, button_row(ui, {back_button(ui, state)})});
    return;
  }
  const Plan& plan = *result;
  const std::string current = state->profile.mc_version.value_or("");
  // Ranks are compared, not the texts: as text, 1.21.10 would come before 1.21.4.
  const bool downgrade = version_index(plan.target) < version_index(current);
  const NodeId heading = title_label(ui, current + "  \u2192  " + plan.target);
  const NodeId summary_label = text_label(ui, "t-muted", summary(plan), true);

  const std::vector<NodeId> groups = plan_groups(ui, plan);
  const NodeId scroll = ui.scroll_pane(ui.vbox(groups, 14));
  ui.add_class(scroll, "scroll-pane");
  ui.set_fit_to_width(scroll);
  ui.set_vgrow(scroll, 2);

  const NodeId copy = ui.radio_button("Make a copy for " + plan.target + " (recommended - this profile stays as it is)");
  const NodeId worlds = ui.check_box(downgrade ? "Copy worlds too (opening a world in an older version can break it - "
                                                 "the originals stay safe)"
                                               : "Copy worlds too");
  ui.set_wrap_text(worlds, true);
  const NodeId change = ui.radio_button("Change this profile");
  const NodeId note = text_label(
      ui, "t-muted", downgrade ? "Changing this profile backs its worlds up first - an older version can break newer worlds." : "",
      true);
  // The shared group makes the two radio buttons exclude each other.
  const std::uint32_t choice = ui.new_toggle_group();
  ui.set_toggle_group(copy, choice);
  ui.set_toggle_group(change, choice);
  ui.set_selected(copy, true);
  // The worlds choice belongs to the copy, so its box is disabled while this profile is to be
  // changed. The note is both hidden and unmanaged, so it leaves no gap. Node ids are held by
  // value because the lambda outlives this function.
  const auto follow = [worlds, note, change](Ui& u) {
    const bool changing = widgets::is_selected(u, change);
    u.set_disable(worlds, changing);
    u.set_visible(note, changing);
    u.set_managed(note, changing);
  };
  // Watching change alone is enough: picking copy deselects it through the group.
  ui.on(change, dori_ui::event::kSelectedChanged, [follow](Ui& u, NodeId) { follow(u); });
  // Run once by hand, so the screen starts in the right state without waiting for an event.
  follow(ui);
  const NodeId options = ui.vbox({copy, worlds, change, note}, 8);
  ui.add_class(options, "migrate-options");

  const NodeId back = back_button(ui, state);
  const NodeId move = ui.button((downgrade ? "Downgrade to " : "Move to ") + plan.target);
  ui.add_class(move, "primary-button");
  // plan is a reference into result, which ends with this function; the capture by value stores a
  // copy of the Plan for the click.
  widgets::on_action(ui, move, [state, plan, copy, worlds](Ui& u) { run_step(u, state, plan, copy, worlds); });
  dori_ui::dialog::mark_default(ui, move);

  show_screen(ui, state, {heading, summary_label, scroll, options, button_row(ui, {back, move})});
  if (widgets::reduced_motion()) return;
  // Group j starts with a delay of j * 25, so four groups give 0, 25, 50 and 75.
  for (std::size_t j = 0; j < groups.size() && j < kAnimatedGroups; ++j) {
    dori_ui::ui_motion::enter_after(ui, groups[j], static_cast<double>(j) * 25);
  }
}

// Takes over when the run ends, whether it succeeded or failed. copy matters for the failure text:
// only a copy run adds that the original profile is untouched.
void show_result(Ui& ui, const StatePtr& state, const Plan& plan, NodeId title, NodeId status, bool copy,
                 dori::Result<dori_core::instance::Instance> moved) {
  state->busy = false;
  // The run wrote the profile or its copy, maybe part of it before failing:
  // Home's version and the switcher's profiles are read again.
  app::app()->refresh_play_data(ui);
  // Placed after the refresh, because the profile data has to be read again even when the card is
  // gone.
  if (!ui.live(state->card)) return;
  if (!moved) {
    ui.set_text(status, "Something went wrong: " + moved.error().text() +
                            (copy ? " - your original profile is untouched." : ""));
    show_screen(ui, state, {title, status, button_row(ui, {close_button(ui, state, "Close")})});
    return;
  }
  // From here on the state holds the instance that migrate returned, no longer the one the card
  // was opened for.
  state->profile = *moved;
  const NodeId badge = ui.stack_pane({ui.icon("check", dori_ui::color::Color::parse(kGreen), 34, 3)});
  ui.add_class(badge, "migrate-done-badge");
  const NodeId done_title =
      title_label(ui, "\"" + moved->name.value_or("") + "\" is on " + plan.target);
  const NodeId box = ui.vbox({badge, done_title, text_label(ui, "t-muted", done_note(disabled_mods(plan)), true)}, 12);
  ui.set_padding(box, {16, 0, 8, 0});
  // The card keeps its height: the outcome sits in its middle, Done at the foot.
  ui.set_alignment(box, dori_ui::css::Pos::Center);
  ui.set_vgrow(box, 2);
  const NodeId done = ui.button("Done");
  ui.add_class(done, "primary-button");
  // The card is closed before on_changed is called. Both the pointer and the function it points to
  // may be empty, so each is checked.
  widgets::on_action(ui, done, [state](Ui& u) {
    if (state->close) state->close(u);
    if (state->on_changed && *state->on_changed) (*state->on_changed)(u);
  });
  // The card's one way out: Enter and Escape both take it.
  dori_ui::dialog::mark_default(ui, done);
  dori_ui::dialog::mark_cancel(ui, done);
  show_screen(ui, state, {box, button_row(ui, {done})});
  // The scale of 0 is set by the entrance itself, so with reduced motion the badge is simply there
  // at full size.
  if (!widgets::reduced_motion()) play_done_entrance(ui, badge, box);
}

}  // namespace dori_launcher::screens::version_migration
