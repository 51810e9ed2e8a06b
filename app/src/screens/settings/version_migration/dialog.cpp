// The version change card's screens: the target tiles, the check, the
// plan's item groups and the run.

#include <optional>
#include <utility>
#include <vector>

#include "dori/core/launch/supported_versions.hpp"
#include "dori/launcher/common/log.hpp"
#include "dori/launcher/screens/settings/version_art.hpp"
#include "dori/launcher/screens/settings/version_migration.hpp"
#include "screens/settings/version_migration/card_parts.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/reduced_motion.hpp"
#include "dori/launcher/widgets/selected.hpp"
#include "dori/launcher/widgets/skeleton.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/ui/color.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/layout/area.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/ui/ui_motion/entrance.hpp"

namespace dori_launcher::screens::version_migration {
namespace {

using namespace card_parts;

using app::NodeId;
using dori_ui::ui::Ui;
using widgets::classed_label;
using widgets::text_label;

// Caps the entrances in show(): the last one starts with a delay of 7 * 25 = 175, and tiles after
// it appear without one.
constexpr std::size_t kAnimatedTiles = 8;
constexpr double kTileWidth = 200;

// rank and current are positions in SupportedVersion::all(), where a higher one is the newer
// version and so an upgrade. A click on the tile starts the check at once through progress().
NodeId target_tile(Ui& ui, const StatePtr& state, const std::string& version, int rank, int current) {
  const bool up = rank > current;
  const NodeId kind = classed_label(ui, {"label", "migrate-target-kind", up ? "migrate-up" : "migrate-down"},
                                    up ? "Upgrade" : "Downgrade");
  std::vector<NodeId> parts{version_art::tile(ui, version, kTileWidth, false), kind};
  // The highest rank is the newest version. version_art::tile gets false for newest, so the pill
  // is not drawn twice.
  if (rank == static_cast<int>(dori_core::launch::SupportedVersion::all().size()) - 1) {
    parts.push_back(classed_label(ui, {"label", "version-tag-pill", "version-tag-newest"}, "Newest"));
  }
  const NodeId box = ui.vbox(parts, 4);
  ui.add_class(box, "migrate-target");
  ui.add_event_handler(box, dori_ui::event::EventType::Clicked,
                       [state, version](Ui& u, dori_ui::event::InputEvent&) { progress(u, state, version); });
  return box;
}

}  // namespace

// First screen of the card, and the one Back returns to. Tiles are built from the newest version
// down, leaving out the profile's current one, and each keeps its rank in the full list so that
// Upgrade and Downgrade stay right.
void show(Ui& ui, const StatePtr& state) {
  const std::string& current = state->profile.mc_version.value_or("");
  const int current_rank = version_index(current);
  const auto& versions = dori_core::launch::SupportedVersion::all();
  std::vector<NodeId> tiles;
  // The counter is signed because the loop ends by passing below 0.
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
  show_screen(ui, state,
              {title_label(ui, "Change Minecraft version"), subtitle, scroll,
               button_row(ui, {close_button(ui, state, "Cancel")})});
  if (widgets::reduced_motion()) return;
  for (std::size_t j = 0; j < tiles.size() && j < kAnimatedTiles; ++j) {
    dori_ui::ui_motion::enter_after(ui, tiles[j], static_cast<double>(j) * 25);
  }
}

// Second step: shows a progress screen, runs build_plan in the background and hands the result to
// show_plan. The title and the note go along because show_plan reuses both nodes when the check
// fails.
void progress(Ui& ui, const StatePtr& state, const std::string& target) {
  const NodeId title = title_label(ui, state->profile.mc_version.value_or("") + "  \u2192  " + target);
  const NodeId note = text_label(ui, "t-muted", "Checking every mod and pack on Modrinth...", true);
  const NodeId bar = ui.progress_bar(0);
  ui.add_class(bar, "migrate-progress");
  ui.set_max_width(bar, dori_ui::layout::kUnbounded);
  show_screen(ui, state, {title, note, bar, skeleton::list(ui, 5)});
  // Set for the length of the job and cleared first thing in show_plan.
  state->busy = true;
  widgets::background(
      ui,
      [env = app::app()->env(), profile = state->profile, target, bar, wake = ui.waker()] {
        // build_plan calls this from its lookup threads, so the bar is only touched in the posted
        // function, which is handed a Ui. The reference to wake holds because build_plan joins
        // those threads before it returns.
        return build_plan(env, profile, target, [&wake, bar](double fraction) {
          wake.post([bar, fraction](Ui& u) {
            // The screen may have been replaced before a posted update runs.
            if (u.live(bar)) u.set_progress(bar, fraction);
          });
        });
      },
      [state, title, note](Ui& u, dori::Result<Plan> plan) { show_plan(u, state, title, note, std::move(plan)); });
}

// Makes one titled block of the plan: a heading with an icon and the item count, then a row for
// each item. note is called once per item while the rows are built and isn't kept; an empty
// function leaves the note blank.
NodeId group(Ui& ui, const std::string& title, const std::string& extra_class, const std::string& icon,
             const std::string& colour, const std::vector<PlanItem>& items,
             const std::function<std::string(const PlanItem&)>& note) {
  // Indexed by PlanItem::kind: 0 mod, 1 pack, 2 shader. The clamp below keeps an out-of-range kind
  // inside the array.
  static constexpr const char* kKinds[] = {"Mod", "Pack", "Shader"};
  const NodeId heading = text_label(ui, "migrate-group-title", title + "  \u00b7  " + std::to_string(items.size()));
  ui.set_graphic(heading, ui.icon(icon, dori_ui::color::Color::parse(colour), 14, 2.2));
  std::vector<NodeId> rows;
  rows.reserve(items.size());
  for (const PlanItem& item : items) {
    const NodeId spacer = ui.region();
    ui.set_hgrow(spacer, 2);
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

// Last step: carries the choices made on the plan screen into migrate. Both boxes are read before
// show_screen replaces the screen they are part of, and the job gets them as plain bools, not as
// node ids.
void run_step(Ui& ui, const StatePtr& state, Plan plan, NodeId copy_button, NodeId worlds_box) {
  const bool copy = widgets::is_selected(ui, copy_button);
  const bool copy_worlds = widgets::is_selected(ui, worlds_box);
  const NodeId title = title_label(ui, copy ? "Making your " + plan.target + " copy" : "Moving to " + plan.target);
  const NodeId status = text_label(ui, "t-muted", "Starting...", true);
  const NodeId bar = ui.progress_bar(0);
  ui.add_class(bar, "migrate-progress");
  ui.set_max_width(bar, dori_ui::layout::kUnbounded);
  show_screen(ui, state, {title, status, bar});
  state->busy = true;
  // The plan is needed twice, by the job and then by show_result. Both hold the same object
  // instead of a copy, and it is const because it crosses threads.
  auto shared = std::make_shared<const Plan>(std::move(plan));
  widgets::background(
      ui,
      [env = app::app()->env(), profile = state->profile, shared, copy, copy_worlds, status, bar,
       wake = ui.waker()]() {
        // The job has no Ui to work on, so the label and the bar are updated through the waker.
        const MigrationProgress reporter([wake, status, bar](const std::string& text, double fraction) {
          widgets::post_text_and_progress(wake, status, bar, text, fraction, "version-migration");
        });
        return migrate(env, profile, *shared, copy, copy_worlds, reporter);
      },
      [state, shared, title, status, copy](Ui& u, dori::Result<dori_core::instance::Instance> moved) {
        // title and status go along for the failure screen, which shows them again with a new
        // text.
        show_result(u, state, *shared, title, status, copy, std::move(moved));
      });
}

}  // namespace dori_launcher::screens::version_migration
