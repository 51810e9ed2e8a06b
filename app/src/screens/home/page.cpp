/*
 * Builds the Home page and keeps it current without a full rebuild. `show` assembles a left column
 * (top row, player's stage, play card) and a scrolling right column (news, running games, friends,
 * party chat), borrowing live controls from the launch bar, then stores the node ids in the app
 * state and on the page root. `fill_late_parts` and `refresh_in_place` read those records back to
 * swap single parts, so whoever replaces a node must also update its record. Thread-local slots
 * hold what has to be found from outside a build: the flow card, the tour timer and the last
 * player name.
 */
#include "dori/launcher/screens/home/page.hpp"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <limits>
#include <system_error>
#include <utility>
#include <vector>

#include "dori/launcher/app/listeners.hpp"
#include "dori/launcher/screens/advent/calendar.hpp"
#include "dori/launcher/screens/home/arcade/card.hpp"
#include "dori/launcher/screens/home/flow_card.hpp"
#include "dori/launcher/screens/home/game_front.hpp"
#include "dori/launcher/screens/home/news.hpp"
#include "dori/launcher/screens/home/panels.hpp"
#include "dori/launcher/screens/home/party_chat.hpp"
#include "dori/launcher/screens/home/party_lobby.hpp"
#include "dori/launcher/screens/home/player.hpp"
#include "dori/launcher/screens/home/player_stage.hpp"
#include "dori/launcher/screens/home/server_chips.hpp"
#include "dori/launcher/screens/settings/launcher_tour.hpp"
#include "dori/launcher/screens/store/sale/banner.hpp"
#include "dori/launcher/screens/store/sale/rules.hpp"
#include "dori/launcher/shell/game_window.hpp"
#include "dori/launcher/shell/launch_bar.hpp"
#include "dori/launcher/shell/nav_rail.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/badges.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/net/core/context.hpp"
#include "dori/net/social/social.hpp"
#include "dori/net/social/store.hpp"
#include "dori/system/game/game.hpp"
#include "dori/system/properties.hpp"
#include "dori/ui/anim/animation.hpp"
#include "dori/ui/color.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/layout/area.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::home {
namespace {

namespace node = dori_ui::node;
using widgets::on_action;
using dori_ui::ui::Ui;

using dori_ui::layout::kGrowAlways;
using dori_ui::layout::kUnbounded;
constexpr double kTourNudgeMs = 1100;
constexpr std::string_view kAdventStyle =
    "-fx-font-family: 'Monocraft'; -fx-font-size: 12px; -fx-text-fill: #FFE6A0; "
    "-fx-background-color: rgba(8,12,32,0.72);-fx-border-color: rgba(255,210,122,0.55); -fx-border-width: 1; "
    "-fx-background-radius: 8; -fx-border-radius: 8; -fx-padding: 7 12 7 10;";

// UI-thread slots.
std::optional<std::pair<NodeId, NodeId>>& flow_card_slot() {
  thread_local std::optional<std::pair<NodeId, NodeId>> slot;
  return slot;
}
// The tour nudge's timer: the serial of its Ui and its index there.
std::optional<std::pair<std::uint64_t, std::size_t>>& tour_nudge_slot() {
  thread_local std::optional<std::pair<std::uint64_t, std::size_t>> slot;
  return slot;
}
// Removes the nudge's timer when it belongs to this Ui (another's index
// would name one of this Ui's animations).
void drop_tour_nudge(Ui& ui) {
  // The slot is emptied whichever Ui the timer belongs to, and only then is the serial compared. A
  // second call therefore finds nothing and does nothing.
  const auto nudge = std::exchange(tour_nudge_slot(), std::nullopt);
  if (nudge && nudge->first == ui.serial()) ui.remove_animation(nudge->second);
}
// The Running card's handler on the launch bar's progress box, kept on the box.
struct RunningHook {
  std::uint64_t handler = 0;
};
// The player name last handed to `remember_name`. An empty slot makes `name_changed` report a
// change for whatever name comes next.
std::optional<std::string>& name_slot() {
  thread_local std::optional<std::string> slot;
  return slot;
}


NodeId vbox_fill(Ui& ui, const std::vector<NodeId>& children, double spacing = 0) {
  const NodeId box = ui.create(node::Kind::vbox(true), "VBox", {}, children);
  ui.set_spacing(box, spacing);
  return box;
}

NodeId hbox_fill(Ui& ui, const std::vector<NodeId>& children, double spacing = 0) {
  const NodeId box = ui.create(node::Kind::hbox(true), "HBox", {}, children);
  ui.set_spacing(box, spacing);
  return box;
}

// Only the presence of the property counts. Setting it to "false" still turns the tour's party on.
bool tour_party() { return dori_system::properties::get("dori.tourParty").has_value(); }

// The centre of the page: the player's stage, inside the party lobby when
// signed in or on the tour's party.
struct Centre {
  NodeId node;          // the lobby's root, else the stage
  NodeId stage;
  NodeId stage_column;  // name tag and figure
  std::optional<NodeId> lobby;
};

// The stage is built first and then handed to the lobby when there is one, so `node` is what goes
// into the page while `stage` stays the inner part. Without a lobby both are the same id. Callers
// insert `node` and have to record the result with `record_centre`.
Centre build_centre(const app::AppPtr& app, Ui& ui) {
  auto [stage, column] = player_stage(app, ui);
  ui.set_vgrow(stage, kGrowAlways);
  Centre centre{stage, stage, column, std::nullopt};
  if (app->account().has_value() || tour_party()) {
    centre.lobby = party_lobby::show(ui, stage);
    centre.node = *centre.lobby;
  }
  place_centre(ui, centre.node);
  return centre;
}

// A centre without a lobby writes a default NodeId over the earlier one, so the state does not go
// on naming the lobby of a centre that has been replaced.
void record_centre(app::AppState& state, const Centre& centre) {
  if (!state.home_parts) state.home_parts = app::HomeParts{};
  state.home_parts->stage = centre.stage;
  state.home_parts->party_lobby = centre.lobby.value_or(NodeId{});
}

// "Switch from another client", standing in for the chips without a profile.
NodeId switch_row(Ui& ui) {
  const NodeId button = ui.button("Switch from another client");
  ui.add_class(button, "home-chip");
  ui.set_graphic(button, ui.icon("swap", dori_ui::color::Color::parse("#E4E4E8"), 15, 1.9));
  on_action(ui, button, [](Ui& u) { app::app()->navigate(u, "client-import"); });
  const NodeId row = hbox_fill(ui, {button});
  ui.set_alignment(row, dori_ui::css::Pos::Center);
  return row;
}

// Moves the switcher, the mods button and the Play stack (with the run box
// put into it) out of the launch bar (first Home page) or out of the
// previous Home page's card.
void borrow_launch_bar(Ui& ui, const shell::launch_bar::LaunchBar& bar) {
  const NodeId moved[] = {bar.switcher, bar.mods_button, bar.play_stack};
  // The flag is shared through the launch bar and tells whether the controls were already restyled
  // for Home. On later builds they still carry that styling and only need taking out of their
  // present parent; running the rest again would move the run box and rebuild the Play graphic a
  // second time.
  if (*bar.label_flag) {
    for (const NodeId n : moved) ui.detach(n);
    return;
  }
  *bar.label_flag = true;
  // On this first build the controls still sit under the launch bar's own root, so they are taken
  // from there by name of that root instead of from whatever parent they have.
  for (const NodeId n : moved) ui.detach_from(bar.root, n);
  ui.set_classes(bar.switcher, {"button", "home-switcher"});
  ui.set_max_size(bar.switcher, kUnbounded, kUnbounded);
  ui.set_hgrow(bar.switcher, kGrowAlways);
  ui.set_classes(bar.mods_button, {"button", "home-mods"});
  ui.set_max_height(bar.mods_button, kUnbounded);
  ui.add_class(bar.caret_label, "home-play-title");
  // The Play button's wording moves into its graphic as icon plus label, which is why the button's
  // own text is emptied below. With both set, the button would show text beside the graphic.
  const NodeId graphic = ui.hbox({shell::launch_bar::play_icon(ui, bar, 24), bar.caret_label}, 12);
  ui.set_alignment(graphic, dori_ui::css::Pos::Center);
  ui.set_graphic(bar.play, graphic);
  ui.set_text(bar.play, "");
  ui.set_min_width(bar.play, 0);
  ui.set_max_width(bar.play, kUnbounded);
  ui.set_classes(bar.play, {"button", "home-play"});
  ui.set_hgrow(bar.play, kGrowAlways);
  ui.set_children(bar.play_row, {bar.play});
  ui.set_max_width(bar.play_row, kUnbounded);
  ui.set_min_width(bar.play_stack, 0);
  ui.set_max_width(bar.play_stack, kUnbounded);
  ui.set_min_height(bar.progress_box, 76);
  // While the game runs, the big button is the run box: the running time
  // takes the middle, where Play was pressed, and Stop and Relaunch the end.
  ui.detach_from(bar.root, bar.run_box);
  ui.insert_child(bar.play_stack, 1, bar.run_box);
  ui.set_max_width(bar.uptime, kUnbounded);
  ui.set_hgrow(bar.uptime, kGrowAlways);
}

struct PlayCard {
  NodeId column;  // the play card over the footer
  NodeId footer;
  NodeId chips_column;  // holds the chips row
};

// Puts the borrowed controls and the chips into two padded columns, which FlowCard receives
// separately along with the box that holds them both. The chips column is returned because
// `fill_late_parts` later swaps its content while the card around it stays.
PlayCard play_card(const app::App& app, Ui& ui, const shell::launch_bar::LaunchBar& bar, NodeId chips) {
  const NodeId profile_row = ui.hbox({bar.switcher, bar.mods_button}, 0);
  ui.add_class(profile_row, "home-profile-row");
  const NodeId profile_column = vbox_fill(ui, {profile_row, bar.play_stack}, 10);
  ui.set_padding(profile_column, {14, 14, 8, 14});
  const NodeId chips_column = vbox_fill(ui, {chips});
  ui.set_padding(chips_column, {6, 44, 12, 44});
  const NodeId content = vbox_fill(ui, {profile_column, chips_column});

  const NodeId picture = ui.image_view(std::nullopt);
  // The picture and the edge are unmanaged, so the ordinary layout passes them by. They also
  // ignore the mouse, because they share the card with the buttons and the edge lies on top of
  // them.
  ui.set_managed(picture, false);
  ui.node(picture)->mouse_transparent = true;
  ui.set_smooth(picture, true);
  const NodeId outline = ui.svg_path("");
  ui.set_overlay(picture, outline);
  const NodeId edge = ui.svg_path("");
  ui.set_managed(edge, false);
  ui.node(edge)->mouse_transparent = true;
  ui.set_fill(edge, dori_ui::color::Color{0, 0, 0, 0});
  ui.set_stroke(edge, dori_ui::color::Color{1, 1, 1, 0.14});
  ui.node(edge)->style.edit().stroke_width = 1.0;
  ui.add_class(edge, "flow-card-edge");
  // Child order is paint order: the picture at the back, the controls over it, and the thin
  // outline last. The same nodes are given to the FlowCard object, so children and constructor
  // arguments have to be changed together.
  const NodeId card = ui.create(
      node::Kind(std::make_shared<FlowCard>(profile_column, chips_column, content, picture, outline, edge)),
      "FlowCard", {"flow-card"}, {picture, content, edge});
  flow_card_slot() = std::pair{card, picture};

  const NodeId play_card = vbox_fill(ui, {card});
  ui.add_class(play_card, "home-play-card");
  ui.set_max_width(play_card, 560);
  ui.set_pref_width(play_card, 560);
  const NodeId footer = ui.label(node::kLabel, "Label", {"label", "home-footer"}, footer_text(app));
  ui.set_visible(footer, false);
  const NodeId column = vbox_fill(ui, {play_card, footer}, 10);
  ui.set_alignment(column, dori_ui::css::Pos::TopCenter);
  // The column is drawn 22 px higher than its layout place, into the bottom margin of 22 that
  // `place_centre` gives the centre. The two numbers belong together: with only one changed, the
  // card would overlap the stage or leave a gap under it.
  ui.set_translate_y(column, -22);
  return {column, footer, chips_column};
}

// The Running card: its rows follow the running-game list and the launch
// progress; its ticker runs while it is in a window.
NodeId running_card(const app::AppPtr& app, Ui& ui, const std::optional<app::PlayTarget>& target,
                    const shell::launch_bar::LaunchBar& bar) {
  const NodeId count = ui.label(node::kLabel, "Label", {"label"}, "");
  const NodeId card = panels::card(ui, "Running", count);
  const NodeId list = ui.vbox({}, 8);
  ui.insert_child(card, Ui::kEnd, list);
  panels::RunningPanel panel;
  if (target) panel.starting_name = target->profile.name;
  panel.progress_bar = bar.progress_value;
  panel.progress_box = bar.progress_box;
  panel.show_window = [](Ui& u, const std::shared_ptr<dori_system::game::RunningGame>& game) {
    show_running_window(u, game);
  };
  panel.show_logs = [](Ui& u, const std::shared_ptr<dori_system::game::RunningGame>& game) {
    shell::game_window::show(*app::app(), u, game);
  };
  panel.relaunch = [](Ui& u, const std::shared_ptr<dori_system::game::RunningGame>& game) {
    app::app()->relaunch_running(u, game);
  };
  panel.count_label = count;
  panel.list_box = list;
  panels::running(panel, ui);
  // The lambda keeps its own copy of the panel description, since the local one ends with this
  // function. One shared refresh serves both the running-game listeners and the progress box
  // below.
  const auto refresh = std::make_shared<const std::function<void(Ui&)>>([panel](Ui& u) { panels::running(panel, u); });
  app::add_listener(ui, app->state().borrow_mut()->running_listeners, card, refresh);
  // The bar's progress box outlives the page: the previous card's handler goes.
  if (const auto old = ui.data_of<RunningHook>(bar.progress_box)) ui.remove_handlers(bar.progress_box, old->handler);
  // The handler sits on a box that can outlast this card, so it checks that the card is still live
  // before drawing into it.
  const std::uint64_t handler = ui.on(bar.progress_box, dori_ui::event::kVisibilityChanged, [card, refresh](Ui& u, NodeId) {
    if (u.live(card)) (*refresh)(u);
  });
  // The new handler's id is stored on the box itself, where the next build of the card looks it
  // up. Without it each rebuild would leave one more handler behind on the box.
  ui.set_data(bar.progress_box, std::make_shared<RunningHook>(RunningHook{handler}));
  panels::start_uptime_ticker(ui, card, panel.tickers);
  return card;
}

NodeId friends_card(Ui& ui, const panels::FriendsShown& shown) {
  return panels::friends(
      ui, panels::app_social(), shown,
      [](Ui& u, const std::string& address) { app::app()->play_selected_into(u, address); },
      [](Ui& u) { app::app()->navigate(u, "friends"); });
}

// The chips below the Play button, or the switch from another client
// without a profile.
NodeId chips_for(const app::AppPtr& app, Ui& ui, const std::optional<app::PlayTarget>& target) {
  return target ? server_chips(app, ui, *target) : switch_row(ui);
}

// What `chips_for` shows: the chips, none for the switch row.
std::optional<ChipList> chips_shown(app::App& app, const std::optional<app::PlayTarget>& target) {
  // Has to follow the same choice as `chips_for`. `fill_late_parts` compares this value to decide
  // on a rebuild, so if the two differed the chips would go stale or be rebuilt needlessly.
  return target ? std::optional(shown_chips(app, *target)) : std::nullopt;
}

// The parts of a Home that follow late data (kept on the page root): the
// Running card built before the App's first Play data, rebuilt once those
// come; the chips and the Friends card, built again whenever what they show
// changes.
struct LateParts {
  NodeId chips_column;
  NodeId running;
  NodeId friends;
  bool play_data = false;              // built with the App's Play data
  std::optional<ChipList> chips;       // what the chips column shows
  panels::FriendsShown friends_shown;  // what the Friends card shows
};

struct RightColumn {
  NodeId column;
  NodeId running;
  NodeId friends;
  panels::FriendsShown friends_shown;
};

RightColumn fill_right_column(const app::AppPtr& app, Ui& ui, const std::optional<app::PlayTarget>& target,
                              const shell::launch_bar::LaunchBar& bar) {
  // The column is held at 300 px and `show` wraps it in a scroll pane of 304. The chat is not made
  // here: it is added afterwards, at the end, and so comes below the Friends card.
  const NodeId right = vbox_fill(ui, {}, 12);
  ui.set_min_width(right, 300);
  ui.set_pref_width(right, 300);
  ui.set_max_width(right, 300);
  if (const auto feed = app->news_feed()) {
    const std::vector<dori_core::Json> posts = news::latest_post(*feed);
    if (!posts.empty()) {
      const NodeId cover = news::cover(ui, posts.front());
      ui.set_max_height(cover, 240);
      ui.insert_child(right, Ui::kEnd, cover);
    }
  }
  const NodeId running = running_card(app, ui, target, bar);
  // What the friends list shows is read once, used for the card and returned with it. Reading it a
  // second time for the record could pick up a newer state than the card displays, and the later
  // comparison would then miss that change.
  panels::FriendsShown shown = panels::friends_shown(panels::app_social());
  const NodeId friends = friends_card(ui, shown);
  ui.insert_child(right, Ui::kEnd, running);
  ui.insert_child(right, Ui::kEnd, friends);
  return {right, running, friends, std::move(shown)};
}

// The same condition under which `build_centre` makes the lobby, so the chat and the lobby appear
// and vanish together.
bool chat_wanted(bool signed_in) { return signed_in || tour_party(); }

// The record is kept on the root, so that a new centre from the in-place
// refresh is the one moved.
void install_centring(Ui& ui, const CentringRecord& centring) {
  // The handlers share this one record by pointer. `refresh_in_place` fetches it from the root and
  // changes its centre, and the handlers then move the new node without being registered again.
  const auto record = std::make_shared<CentringRecord>(centring);
  ui.set_data(centring.root, record);
  ui.on(centring.root, dori_ui::event::kWidthChanged, [record](Ui& u, NodeId) { centre_stage(*record, u); });
  // Centring is put off to a posted task because it needs window positions, and `centre_stage`
  // gives up while the root or the centre is in no window. When this runs during `show`, the root
  // has not yet been handed to `set_content`.
  const auto post = [record](Ui& u) {
    u.post_task([record](Ui& later) { centre_stage(*record, later); },
                "dori_launcher::screens::home::show::{{closure}}");
  };
  ui.on(centring.root, dori_ui::event::kSceneChanged, [post](Ui& u, NodeId) { post(u); });
  post(ui);
}

void start_tour_if_home(Ui& ui) {
  // The timer has fired by now, so its animation is removed and the slot emptied before anything
  // else, including the early return below.
  drop_tour_nudge(ui);
  const app::AppPtr app = app::app();
  // The player may have left Home or opened an overlay during the delay. Returning here leaves the
  // pending file in place, so a later build of Home can schedule the tour again.
  if (app->state().borrow()->page != "home" || app->overlay_open(ui)) return;
  widgets::background(
      ui,
      [pending = launcher_tour::pending_path()] {
        // A failed removal is ignored, and the tour starts either way without waiting for it.
        std::error_code ignored;
        std::filesystem::remove(pending, ignored);
        return true;
      },
      [](Ui&, bool) {});
  launcher_tour::Tour::show(app, ui, 0);
}

// Schedules the tour's start when it is pending and not done yet.
void nudge_tour(Ui& ui, NodeId root) {
  // The file checks run in the background job and the timer is made in its completion. By then the
  // page may have been replaced, hence the test that the root is live. An error while looking for
  // the pending file counts as not pending.
  widgets::background(
      ui,
      [pending = launcher_tour::pending_path(), done = launcher_tour::done_path()] {
        std::error_code error;
        if (!std::filesystem::exists(pending, error) || error) return false;
        return !std::filesystem::exists(done, error);
      },
      [root](Ui& u, bool due) {
        if (!due || !u.live(root)) return;
        // Two builds of Home in quick succession can each get here. Dropping the earlier timer
        // first keeps this Ui from starting the tour twice.
        drop_tour_nudge(u);
        // A timeline with a single key frame that changes nothing serves as a plain 1100 ms timer;
        // the work is in its finish action.
        const std::size_t nudge = u.timeline({dori_ui::anim::KeyFrame{kTourNudgeMs, {}, {}}});
        u.animation(nudge)->set_on_finished(dori_ui::anim::make_action([](Ui& later) { start_tour_if_home(later); }));
        tour_nudge_slot() = std::pair{u.serial(), nudge};
        u.play(nudge);
      });
}

// Brings the chat into line with `wanted` and does nothing when it already is. The change is made
// in the caller's copy of the handles, which must be written back to the app state; otherwise the
// state would keep naming destroyed nodes. Both the spacer and the panel are removed, since
// `create` adds them as a pair.
void set_chat(Ui& ui, app::HomeHandles& handles, bool wanted) {
  if (wanted && !handles.chat) {
    handles.chat = party_chat::create(ui, handles.right_column);
    fade_in(ui, handles.chat->first, 260);
    fade_in(ui, handles.chat->second, 260);
  } else if (!wanted && handles.chat) {
    ui.destroy(handles.chat->first);
    ui.destroy(handles.chat->second);
    handles.chat.reset();
  }
}

// What the player typed in the party chat of the Home this build replaces
// (the one shown, when Home builds itself again).
widgets::FieldDraft chat_draft(const app::App& app, const Ui& ui) {
  const std::optional<app::HomeHandles> old = app.state().borrow()->home;
  return old && old->chat ? party_chat::draft_of(ui, old->chat->second) : widgets::FieldDraft{};
}

void fill_top_row(const app::App& app, Ui& ui, NodeId top_row, bool signed_in) {
  // Emptying the row first lets a refresh call this repeatedly without adding a second button, and
  // also takes the button away after a sign-out.
  ui.replace_children(top_row, {});
  if (signed_in && advent_season(app.env().dev)) ui.insert_child(top_row, Ui::kEnd, advent_button(ui));
}

}  // namespace

std::string footer_text(const app::App& app) {
  return "DORI " + app.env().launcher_version + "  \u00b7  " + (app.account() ? "READY" : "SIGNED OUT");
}

// `forced` skips the date check altogether. Otherwise the milliseconds are cut to whole seconds
// and read as local time, where tm_mon counts from 0, so 11 is December. The 1st to the 26th
// count, both included: late evening on the 26th is in season, and midnight local time ends it.
bool advent_season(bool forced, std::int64_t now_ms) {
  if (forced) return true;
  const std::time_t seconds = static_cast<std::time_t>(now_ms / 1000);
  std::tm local{};
  if (!localtime_r(&seconds, &local)) return false;
  return local.tm_mon == 11 && local.tm_mday >= 1 && local.tm_mday <= 26;
}

bool advent_season(bool forced) { return advent_season(forced, dori::clock::now_millis()); }

NodeId advent_button(Ui& ui) {
  const NodeId button = ui.button("Advent calendar");
  ui.set_graphic(button, ui.icon("gift", dori_ui::color::Color::parse("#FFD27A"), 15, 1.9));
  ui.set_style(button, kAdventStyle);
  ui.node(button)->style.edit().cursor = dori_ui::css::Cursor::Hand;
  ui.set_child_alignment(button, dori_ui::css::Pos::TopRight);
  widgets::set_margin(ui, button, 2, 0, 0, 0);
  on_action(ui, button, [](Ui& u) { advent::show_from_home(u, true); });
  return button;
}

// The bottom margin of 22 is the strip into which `play_card` raises its column. A centre that has
// no parent yet asks for its own layout instead.
void place_centre(Ui& ui, NodeId n) {
  widgets::set_margin(ui, n, 0, 0, 22, 0);
  const node::Node* p = ui.node(n);
  if (!p) return;
  ui.request_layout(p->parent.value_or(n));
}

void fade_in(Ui& ui, NodeId n, double ms) {
  const node::Node* p = ui.node(n);
  if (!p) return;
  // Setting the opacity to 0 first makes the fade begin from nothing even for a node that is
  // already visible. The fade itself names no start value.
  if (p->opacity != 0) {
    ui.set_opacity(n, 0);
    ui.request_paint(n);
  }
  const std::size_t fade = ui.fade(n, std::nullopt, 1.0, ms);
  // The finished animation takes itself out of the Ui, so repeated refreshes do not pile up ended
  // fades.
  ui.animation(fade)->set_on_finished(dori_ui::anim::make_action([fade](Ui& u) { u.remove_animation(fade); }));
  ui.play(fade);
}

bool name_changed(std::string_view name) { return !name_slot() || *name_slot() != name; }

void remember_name(std::optional<std::string> name) { name_slot() = std::move(name); }

// Half of what the centre's left offset lacks against the right column plus the 24 px row gap,
// kept between 0 and 110. With a right width of 304 and the centre at x 200, (328 - 200) / 2 gives
// 64. At x 80 the result of 124 is cut to 110, and at x 400 it would be negative and becomes 0.
double centre_shift(double centre_x, double right_width) {
  return std::min(std::max(((right_width + 24) - centre_x) * 0.5, 0.0), 110.0);
}

void centre_stage(const CentringRecord& record, Ui& ui) {
  // Without a window there is no position to measure. The check also covers a centre that has been
  // destroyed, so the node read below exists.
  if (!ui.window_of(record.root) || !ui.window_of(record.centre)) return;
  // Where the layout puts the centre: its own shift left out, so that the
  // shift does not feed back into itself.
  const node::Node* centre = ui.node(record.centre);
  // Say the centre is drawn at x 264 with a shift of 64 already applied: the layout position is
  // 200, which gives 64 again, and nothing moves. Measuring 264 directly would give 32 and the
  // page would swing between values.
  const double x = ui.local_to_window(record.centre).map({0, 0}).x - centre->translate_x;
  const node::Node* right = ui.node(record.right);
  const double width = right ? right->width : 0;
  const double shift = centre_shift(x, width);
  const bool moved = centre->translate_x != shift;
  // The play card moves by the same amount, so that it stays under the player. Each node is
  // compared first, and one already in place is left untouched.
  for (const NodeId n : {record.centre, record.play_column}) {
    const node::Node* p = ui.node(n);
    if (p && p->translate_x != shift) ui.set_translate_x(n, shift);
  }
  // The lobby is spread again only after a real move, so a width change that leaves the shift as
  // it was costs nothing more.
  if (moved) party_lobby::respread(ui, record.centre);
}

std::optional<std::pair<NodeId, NodeId>> flow_card() { return flow_card_slot(); }

std::optional<std::size_t> tour_nudge() {
  const auto nudge = tour_nudge_slot();
  return nudge ? std::optional<std::size_t>(nudge->second) : std::nullopt;
}

namespace {

// The banner of a sale that the cached catalogue holds, without its entrance.
void show_sale_banner(const app::AppPtr& app, Ui& ui) {
  // With no network context there is no store, with no store no catalogue, and each of these cases
  // simply ends without a banner.
  const auto state = app->net() ? app->net()->store : nullptr;
  const std::optional<dori_core::Json> catalog = state ? dori_net::social::store::cached_object(*state) : std::nullopt;
  if (!catalog) return;
  if (const std::optional<dori_core::Json> sale = store::sale::current(*catalog)) {
    store::sale::banner(app, ui, *sale, store::sale::Mode::Quiet);
  }
}

}  // namespace

// The order matters in several places. The launch bar's controls are borrowed before the play card
// takes them in, the old chat's draft is read before the new handles replace the old ones, and the
// handles are stored before `set_content` and the launch bar update run. The tour is considered
// last, once the root is in place.
void show(const app::AppPtr& app, Ui& ui) {
  app->set_page_fn(&show);
  shell::nav_rail::set_active(app, ui, "home");
  show_sale_banner(app, ui);
  const std::optional<app::PlayTarget> target = app->sync_play_target();

  const NodeId root = ui.stack_pane({});
  ui.add_class(root, "home-glass");
  ui.set_min_size(root, 0, 0);
  const NodeId shade = ui.region();
  ui.node(shade)->mouse_transparent = true;
  const NodeId top_row = hbox_fill(ui, {});
  ui.set_alignment(top_row, dori_ui::css::Pos::TopRight);
  const bool signed_in = app->account().has_value();
  fill_top_row(*app, ui, top_row, signed_in);

  const Centre built = build_centre(app, ui);
  const NodeId centre = built.node;
  const NodeId stage_column = built.stage_column;
  const NodeId chips = chips_for(app, ui, target);
  if (!app->has_shell()) {
    // Without a shell there is no launch bar to borrow from. The nodes made so far have not been
    // put into a page, so each is destroyed by hand here; a node newly created above this point
    // has to join the list.
    for (const NodeId n : {root, shade, top_row, centre, chips}) ui.destroy(n);
    return;
  }
  const auto bar_ptr = app->shell_handles().launch_bar;
  const shell::launch_bar::LaunchBar& bar = *bar_ptr;
  borrow_launch_bar(ui, bar);
  // The borrowed parts go back to the keep holder when Home leaves.
  if (!app->home_keep()) {
    app->set_home_keep(app::HomeKeep{ui.stack_pane({}), {bar.switcher, bar.mods_button, bar.play_stack}});
  }
  const PlayCard card = play_card(*app, ui, bar, chips);

  const NodeId left = vbox_fill(ui, {top_row, centre, card.column});
  ui.set_min_width(left, 0);
  const RightColumn right_column = fill_right_column(app, ui, target, bar);
  const NodeId right = right_column.column;
  // Records what was really shown, including whether Play data was there at build time.
  // `fill_late_parts` compares against this to tell which parts need building again. The root also
  // carries the centring record; the two are read back by their types.
  ui.set_data(root, std::make_shared<LateParts>(LateParts{card.chips_column, right_column.running, right_column.friends,
                                                          app->state().borrow()->play_data != nullptr,
                                                          chips_shown(*app, target), right_column.friends_shown}));
  std::optional<std::pair<NodeId, NodeId>> chat;
  // The draft comes from the handles still in the app state, which name the previous Home until
  // they are overwritten further down.
  if (chat_wanted(signed_in)) chat = party_chat::create(ui, right, chat_draft(*app, ui));

  const NodeId scroll = ui.scroll_pane(right);
  ui.set_fit_to_width(scroll);
  if (auto* data = ui.node(scroll)->kind.get<node::ScrollPaneData>()) {
    data->h_policy = 2;
    data->v_policy = 2;
  }
  ui.add_class(scroll, "home-right");
  ui.set_min_width(scroll, 304);
  ui.set_pref_width(scroll, 304);
  ui.set_max_width(scroll, 304);

  const NodeId main_row = hbox_fill(ui, {left, scroll}, 24);
  ui.set_padding(main_row, {0, 0, 4, 0});
  ui.set_hgrow(left, kGrowAlways);
  install_centring(ui, {root, centre, scroll, card.column});
  ui.set_children(root, {shade, main_row});
  // A kept arcade comes with the arcade card.

  {
    auto state = app->state().borrow_mut();
    state->home = app::HomeHandles{chat, root, main_row, shade, left, top_row, centre, card.footer, right, stage_column};
    record_centre(*state, built);
  }
  app->set_content(ui, root);
  shell::launch_bar::update(*app, ui);
  nudge_tour(ui, root);
}

// Does nothing unless Home is the current page and its root carries the record that `show` left.
// Each part is compared with what it last showed, so calling this often is cheap and does not
// disturb cards that have not changed.
void fill_late_parts(const app::AppPtr& app, Ui& ui) {
  std::optional<app::HomeHandles> handles;
  bool play_data = false;
  {
    // The borrow ends with this block because `running_card`, called further down, asks for a
    // mutable one.
    auto state = app->state().borrow();
    if (state->page == "home") handles = state->home;
    play_data = state->play_data != nullptr;
  }
  const std::shared_ptr<LateParts> parts = handles ? ui.data_of<LateParts>(handles->root) : nullptr;
  if (!parts || !app->has_shell()) return;
  if (play_data) {
    const std::optional<app::PlayTarget> target = app->sync_play_target();
    // A start recorded, a server saved: the chips follow the Play data.
    std::optional<ChipList> chips = chips_shown(*app, target);
    if (chips != parts->chips) {
      ui.replace_children(parts->chips_column, {chips_for(app, ui, target)});
      parts->chips = std::move(chips);
    }
    // Happens once per page: the flag is set here, or was already set by `show` when the data was
    // there from the start. After that the card keeps itself current through its own listeners.
    if (!parts->play_data) {
      parts->play_data = true;
      parts->running =
          widgets::put_in_place(ui, parts->running, running_card(app, ui, target, *app->shell_handles().launch_bar));
    }
  }
  // A friend coming online or leaving, a party invite: a new card, and
  // only then.
  panels::FriendsShown shown = panels::friends_shown(panels::app_social());
  if (shown != parts->friends_shown) {
    parts->friends = widgets::put_in_place(ui, parts->friends, friends_card(ui, shown));
    parts->friends_shown = std::move(shown);
  }
}

// Returns false when Home is not the page shown in a window, having changed nothing. Footer, top
// row and chat are brought up to date in any case. A light refresh while signed in then only
// exchanges the name tag; a full one, or any refresh while signed out, builds the centre anew,
// because the lobby depends on the account.
bool refresh_in_place(const app::AppPtr& app, Ui& ui, bool light) {
  std::optional<app::HomeHandles> handles;
  {
    auto state = app->state().borrow();
    if (state->page == "home") handles = state->home;
  }
  if (!handles || !ui.window_of(handles->left_column)) return false;
  const bool signed_in = app->account().has_value();
  ui.set_text(handles->footer, footer_text(*app));
  fill_top_row(*app, ui, handles->top_row, signed_in);
  set_chat(ui, *handles, chat_wanted(signed_in));
  if (light && signed_in) {
    const std::string name = app->account()->username;
    // The name tag is the first child of the stage column, with the figure after it. The old one
    // is taken from the front and the new one put back at index 0, and the name is remembered so
    // that the next refresh with the same account leaves the tag alone.
    if (name_changed(name) && !ui.children(handles->stage_column).empty()) {
      const NodeId tag = player_name_tag(ui, name);
      const NodeId old = ui.children(handles->stage_column).front();
      ui.destroy(old);
      ui.insert_child(handles->stage_column, 0, tag);
      fade_in(ui, tag, 260);
      remember_name(name);
    }
    home_player::account_changed(ui);
  } else {
    // The position is looked up while the old centre is still in the column. Should it not be
    // found, 1 is used, its place in `show` between the top row and the play card.
    const auto siblings = ui.children(handles->left_column);
    const auto at = std::find(siblings.begin(), siblings.end(), handles->centre);
    const Centre built = build_centre(app, ui);
    const NodeId centre = built.node;
    const std::uint64_t index = at == siblings.end() ? 1 : static_cast<std::uint64_t>(at - siblings.begin());
    ui.destroy(handles->centre);
    ui.insert_child(handles->left_column, index, centre);
    fade_in(ui, centre, 320);
    // A new centre starts without a shift, so it is recorded and centred at once. Otherwise it
    // would stand apart from the play card until the next width change.
    if (const auto record = ui.data_of<CentringRecord>(handles->root)) {
      record->centre = centre;
      centre_stage(*record, ui);
    }
    handles->centre = centre;
    handles->stage_column = built.stage_column;
    record_centre(*app->state().borrow_mut(), built);
  }
  // `handles` is a copy, and this line makes the new chat, centre and stage column known to the
  // next refresh.
  app->state().borrow_mut()->home = handles;
  return true;
}

void leave_arcade(Ui& ui) { arcade::close(ui); }

}  // namespace dori_launcher::screens::home
