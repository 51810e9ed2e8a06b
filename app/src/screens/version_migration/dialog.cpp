// The version change card's screens: the target tiles, the check, the
// plan's item groups and the run.

#include <optional>
#include <utility>
#include <vector>

#include "dori/core/launch/supported_versions.hpp"
#include "dori/launcher/log.hpp"
#include "dori/launcher/screens/version_art.hpp"
#include "dori/launcher/screens/version_migration.hpp"
#include "dori/launcher/skeleton.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/reduced_motion.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/ui/color.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/layout/area.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/ui/ui_motion/entrance.hpp"

namespace dori_launcher::screens::version_migration {
namespace {

using app::NodeId;
using dori_ui::ui::Ui;
using widgets::classed_label;
using widgets::text_label;

constexpr std::size_t kAnimatedTiles = 8;
constexpr double kTileWidth = 200;

// Returns a reference to the one stored pointer, so set_check_hook() can assign through it and
// progress() can copy it. It is null until a hook is set.
std::shared_ptr<const CheckHook>& check_hook() {
  static std::shared_ptr<const CheckHook> hook;
  return hook;
}

NodeId title_label(Ui& ui, const std::string& text) { return text_label(ui, "migrate-title", text, true); }

// A row with the buttons at its right end.
NodeId button_row(Ui& ui, std::vector<NodeId> buttons) {
  // The growing spacer takes the free width and so pushes the buttons to the right. The vector is
  // a by-value parameter, so inserting here leaves the caller's list as it was.
  const NodeId spacer = ui.region();
  ui.set_hgrow(spacer, 2);
  buttons.insert(buttons.begin(), spacer);
  const NodeId row = ui.hbox(buttons, 8);
  ui.set_alignment(row, dori_ui::css::Pos::CenterRight);
  return row;
}

NodeId close_button(Ui& ui, const StatePtr& state, std::string_view text) {
  const NodeId button = ui.button(text);
  widgets::on_action(ui, button, [state](Ui& u) {
    if (state->close) state->close(u);
  });
  return button;
}

// Ranks are positions in the supported versions list, so the comparison decides the label: rank 5
// against a current rank of 3 reads "Upgrade", rank 2 reads "Downgrade". The last position in the
// list counts as the newest. The art tile gets false for its own newest mark because this function
// adds a separate pill for it.
NodeId target_tile(Ui& ui, const StatePtr& state, const std::string& version, int rank, int current) {
  const bool up = rank > current;
  const NodeId kind = classed_label(ui, {"label", "migrate-target-kind", up ? "migrate-up" : "migrate-down"},
                                    up ? "Upgrade" : "Downgrade");
  std::vector<NodeId> parts{version_art::tile(ui, version, kTileWidth, false), kind};
  if (rank == static_cast<int>(dori_core::launch::SupportedVersion::all().size()) - 1) {
    parts.push_back(classed_label(ui, {"label", "version-tag-pill", "version-tag-newest"}, "Newest"));
  }
  const NodeId box = ui.vbox(parts, 4);
  ui.add_class(box, "migrate-target");
  // The handler sits on the whole box, so the art, the labels and the gaps between them all start
  // the check. It copies the version, since the caller's string reference need not last until the
  // click.
  ui.add_event_handler(box, dori_ui::event::EventType::Clicked,
                       [state, version](Ui& u, dori_ui::event::InputEvent&) { progress(u, state, version); });
  return box;
}

// The check's answer without a plan: the reason, and the way back.
void show_check_failure(Ui& ui, const StatePtr& state, NodeId title, NodeId note, const std::string& error) {
  // The check may end after the card has gone, and the caller leaves this test to us on the
  // failure path.
  if (!ui.live(state->card)) return;
  const NodeId back = ui.button("Back");
  // Back calls show(), which builds the target tiles anew from the state's profile.
  widgets::on_action(ui, back, [state](Ui& u) { show(u, state); });
  ui.set_text(note, "Couldn't check the mods (" + error + ").");
  // The title and note nodes from progress() are used again, while its bar and placeholder list
  // are left out of the new children.
  ui.set_children(state->card, {title, note, button_row(ui, {back})});
}

}  // namespace

// A null hook takes the current one away. A check already running holds its own shared pointer and
// is not affected.
void set_check_hook(std::shared_ptr<const CheckHook> hook) { check_hook() = std::move(hook); }

// First screen of the card: a tile for each supported version except the profile's own. A click
// leads to progress(), which checks the target and, given a plan, goes straight on to run_step().
void show(Ui& ui, const StatePtr& state) {
  // value_or() returns a temporary here; binding it to a const reference keeps it alive until the
  // function ends.
  const std::string& current = state->profile.mc_version.value_or("");
  const int current_rank = version_index(current);
  const auto& versions = dori_core::launch::SupportedVersion::all();
  std::vector<NodeId> tiles;
  // Runs from the highest rank down, so the newest version comes first. The index is signed so it
  // can reach -1 and end the loop; an unsigned one would wrap at zero. An empty list starts at -1
  // and makes no tiles.
  for (int rank = static_cast<int>(versions.size()) - 1; rank >= 0; --rank) {
    const std::string& version = versions[static_cast<std::size_t>(rank)].mc_version;
    if (version == current) continue;
    tiles.push_back(target_tile(ui, state, version, rank, current_rank));
  }
  const NodeId flow = ui.flow_pane(tiles, 10, 10);
  // Two tiles fill a row of the card: the rows sit in its middle.
  ui.set_alignment(flow, dori_ui::css::Pos::TopCenter);
  const NodeId scroll = ui.scroll_pane(flow);
  ui.add_class(scroll, "migrate-scroll");
  ui.set_style(scroll, "-fx-background-color: transparent; -fx-background: transparent;");
  ui.set_fit_to_width(scroll);
  ui.set_hbar_policy(scroll);
  ui.set_vgrow(scroll, 2);
  const NodeId subtitle = text_label(ui, "t-muted",
                                     "Move \"" + state->profile.name.value_or("") +
                                         "\" with its mods, packs and settings. You'll see what works before "
                                         "anything changes.",
                                     true);
  ui.set_children(state->card, {title_label(ui, "Change Minecraft version"), subtitle, scroll,
                                button_row(ui, {close_button(ui, state, "Cancel")})});
  if (widgets::reduced_motion()) return;
  // Delays grow by 25 per tile: 0 for the first, 25 for the second, 175 for the eighth. Later
  // tiles get no entrance, so a long list doesn't keep the user waiting.
  for (std::size_t j = 0; j < tiles.size() && j < kAnimatedTiles; ++j) {
    dori_ui::ui_motion::enter_after(ui, tiles[j], static_cast<double>(j) * 25);
  }
}

// Shows the checking screen, then hands the check to a job. The job gets no Ui and returns a plan
// or an error; the completion handler alone touches the nodes. Without a check hook the result is
// an error, which ends on the failure screen.
void progress(Ui& ui, const StatePtr& state, const std::string& target) {
  const NodeId title = title_label(ui, state->profile.mc_version.value_or("") + "  \u2192  " + target);
  const NodeId note = text_label(ui, "t-muted", "Checking every mod and pack on Modrinth...", true);
  const NodeId bar = ui.progress_bar(0);
  ui.add_class(bar, "migrate-progress");
  ui.set_max_width(bar, dori_ui::layout::kUnbounded);
  ui.set_children(state->card, {title, note, bar, skeleton::list(ui, 5)});
  state->busy = true;
  // The hook is read once and shared by the job and its completion handler. The plan and the copy
  // flags used later therefore come from the same hook, even if set_check_hook() is called in
  // between.
  const std::shared_ptr<const CheckHook> hook = check_hook();
  widgets::background(
      ui,
      [hook, profile = state->profile, target]() -> dori::Result<Plan> {
        if (hook && hook->check) return hook->check(profile, target);
        // The catalogue check comes with the plan screen.
        return dori::Error("the catalogue can't be asked from this screen yet");
      },
      [state, title, note, hook](Ui& u, dori::Result<Plan> plan) {
        // Reset before any early return, so the state doesn't stay busy when the check fails or
        // the card has gone.
        state->busy = false;
        if (!plan) {
          show_check_failure(u, state, title, note, plan.error().text());
          return;
        }
        if (!u.live(state->card)) return;
        run_step(u, state, std::move(*plan), hook && hook->copy, hook && hook->copy_worlds);
      });
}

// Builds one titled block of plan items with their count in the heading: "Mods" with three items
// reads "Mods · 3". An empty extra_class adds no class, and an empty note function leaves each
// row's note blank.
NodeId group(Ui& ui, const std::string& title, const std::string& extra_class, const std::string& icon,
             const std::string& colour, const std::vector<PlanItem>& items,
             const std::function<std::string(const PlanItem&)>& note) {
  static constexpr const char* kKinds[] = {"Mod", "Pack", "Shader"};
  const NodeId heading = text_label(ui, "migrate-group-title", title + "  \u00b7  " + std::to_string(items.size()));
  ui.set_graphic(heading, ui.icon(icon, dori_ui::color::Color::parse(colour), 14, 2.2));
  std::vector<NodeId> rows;
  rows.reserve(items.size());
  for (const PlanItem& item : items) {
    const NodeId spacer = ui.region();
    ui.set_hgrow(spacer, 2);
    // The clamp keeps the index inside the table of three names: a kind of -1 reads "Mod" and a
    // kind of 7 reads "Shader".
    const NodeId row = ui.hbox({text_label(ui, "migrate-row-kind", kKinds[std::clamp(item.kind, 0, 2)]),
                                text_label(ui, "migrate-row-name", item_name(item)), spacer,
                                text_label(ui, "migrate-row-note", note ? note(item) : std::string())},
                               8);
    ui.set_alignment(row, dori_ui::css::Pos::CenterLeft);
    ui.add_class(row, "migrate-row");
    rows.push_back(row);
  }
  const NodeId box = ui.vbox({heading, ui.vbox(rows, 2)}, 6);
  ui.add_class(box, "migrate-group");
  if (!extra_class.empty()) ui.add_class(box, extra_class);
  return box;
}

// Carries out the plan and reports into the card. The card has no button while the job runs; Close
// is added once the result is in, whether the move worked or not.
void run_step(Ui& ui, const StatePtr& state, Plan plan, bool copy, bool copy_worlds) {
  // The target is read here, before the plan is moved into the job below.
  const std::string heading = copy ? "Making your " + plan.target + " copy" : "Moving to " + plan.target;
  const NodeId status = text_label(ui, "t-muted", "Starting...", true);
  const NodeId bar = ui.progress_bar(0);
  ui.add_class(bar, "migrate-progress");
  ui.set_max_width(bar, dori_ui::layout::kUnbounded);
  ui.set_children(state->card, {title_label(ui, heading), status, bar});
  state->busy = true;
  // The job works on copies taken now: the environment, the profile and the plan. A later change
  // to the state's profile doesn't reach a running move.
  widgets::background(
      ui,
      [env = app::app()->env(), profile = state->profile, plan = std::move(plan), copy, copy_worlds, status, bar,
       wake = ui.waker()]() {
        // The job has no Ui, so progress goes through the waker, with the node ids saying which
        // label and bar to update.
        const MigrationProgress reporter([wake, status, bar](const std::string& text, double fraction) {
          widgets::post_text_and_progress(wake, status, bar, text, fraction, "version-migration");
        });
        return migrate(env, profile, plan, copy, copy_worlds, reporter);
      },
      [state, status](Ui& u, dori::Result<dori_core::instance::Instance> moved) {
        state->busy = false;
        if (!u.live(state->card)) return;
        if (!moved) {
          log_warn("[version] move of " + state->profile.id.value_or(""), moved.error());
          u.set_text(status, moved.error().text());
        } else {
          log_info("[version] " + moved->id.value_or("") + " now on " + moved->mc_version.value_or(""));
          // The profile is replaced before the callback runs, so a callback that reads the state
          // sees the moved instance.
          state->profile = *moved;
          if (state->on_changed) (*state->on_changed)(u);
        }
        u.insert_child(state->card, Ui::kEnd, button_row(u, {close_button(u, state, "Close")}));
      });
}

}  // namespace dori_launcher::screens::version_migration
