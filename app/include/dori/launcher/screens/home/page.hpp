#pragma once
// The Home page: the player stage over the play card (which takes the
// launch bar's switcher, mods button and Play stack) and the side column of
// cards, with the hooks that keep it centred and the App's in-place refresh
// after an account change.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "dori/launcher/app/app.hpp"

namespace dori_launcher::screens::home {

using app::NodeId;

// The nodes the centring hooks keep: the page root, the centre, the right
// scroll pane and the play column.
struct CentringRecord {
  NodeId root;
  NodeId centre;
  NodeId right;
  NodeId play_column;
};

// Registers Home as the page action, marks its item, builds the page and
// shows it, then refreshes the launch bar. Without a shell nothing changes.
void show(const app::AppPtr& app, dori_ui::ui::Ui& ui);

// "DORI {version}  ·  READY", or "SIGNED OUT" without an account.
std::string footer_text(const app::App& app);
// Forced, or the local date `now_ms` falls on 1 to 26 December.
bool advent_season(bool forced, std::int64_t now_ms);
bool advent_season(bool forced);
// The "Advent calendar" button of the top row.
NodeId advent_button(dori_ui::ui::Ui& ui);
// Bottom margin 22, then a layout request.
void place_centre(dori_ui::ui::Ui& ui, NodeId node);
// From opacity 0 to 1 over `ms`.
void fade_in(dori_ui::ui::Ui& ui, NodeId node, double ms);
// How far the stage and play card move right so that they sit in the
// middle of the window: half of what the right column (plus its gap)
// exceeds the centre's scene x, within 0..110.
double centre_shift(double centre_x, double right_width);
// Moves the centre and the play column by `centre_shift` once both lie in
// a window; an unchanged value is not set again.
void centre_stage(const CentringRecord& record, dori_ui::ui::Ui& ui);
// The flow card and its picture while Home has one.
std::optional<std::pair<NodeId, NodeId>> flow_card();
// The pending tour nudge's animation, from the page built last.
std::optional<std::size_t> tour_nudge();

// The App's in-place refresh after an account change, while Home is shown:
// footer, advent button, chat, and a new name tag (light) or a new centre.
// False when Home is not in a window (the caller builds the page again).
bool refresh_in_place(const app::AppPtr& app, dori_ui::ui::Ui& ui, bool light);

// Once the App's first Play data or the first social state came while Home
// shows a page built before them: its chips and Running card, or its
// Friends card, are built again. Anything else does nothing.
void fill_late_parts(const app::AppPtr& app, dori_ui::ui::Ui& ui);

// Closes Home's arcade when one runs (it comes with the arcade card).
void leave_arcade(dori_ui::ui::Ui& ui);

}  // namespace dori_launcher::screens::home
