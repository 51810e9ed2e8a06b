// The Running card's rows: one per running game with its uptime and the
// Logs, Relaunch and Stop buttons, and the row of the launch being prepared.

#include <utility>

#include "dori/clock.hpp"
#include "dori/launcher/screens/home/panels.hpp"
#include "dori/launcher/widgets/progress_fill.hpp"
#include "dori/system/game/game.hpp"
#include "dori/ui/anim/animation.hpp"
#include "dori/ui/css/values.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/render_gate.hpp"
#include "dori/ui/ui/tooltip.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::home::panels {
namespace {

using dori_system::game::RunningGame;
using dori_ui::event::EventType;
using dori_ui::event::InputEvent;
using dori_ui::ui::Ui;

// Both are in milliseconds. duration_text compares the raw elapsed time with them to pick the unit
// it shows.
constexpr std::int64_t kMinute = 60'000;
constexpr std::int64_t kHour = 3'600'000;

NodeId classed_label(Ui& ui, std::string_view cls, std::string_view text) {
  return ui.label(dori_ui::node::kLabel, "Label", {std::string(cls)}, text);
}

NodeId classed_region(Ui& ui, std::initializer_list<std::string_view> classes) {
  const NodeId region = ui.region();
  for (const std::string_view cls : classes) ui.add_class(region, cls);
  return region;
}

NodeId text_column(Ui& ui, NodeId first, NodeId second) {
  const NodeId column = ui.vbox({first, second}, 1);
  return column;
}

// A row button whose action stops at the button.
void on_action(Ui& ui, NodeId button, std::function<void(Ui&)> action) {
  // Marks the event as handled because the button sits inside a row with a Clicked handler of its
  // own, which shows the game.
  ui.set_event_handler(button, EventType::Action, [action = std::move(action)](Ui& u, InputEvent& e) {
    e.consumed = true;
    action(u);
  });
}

// First click asks the game to close; any later one, while it runs, ends it.
void stop_twice(Ui& ui, const std::shared_ptr<RunningGame>& game, NodeId button) {
  // The flag belongs to the shared game, not to the button, so a later click still counts as the
  // second one after running() has rebuilt the rows with a new Stop button.
  if (game->stop_started) {
    dori_system::game::kill_tree_detached(game);
    return;
  }
  game->stop();
  ui.set_tooltip(button, dori_ui::ui::Tooltip::make("Still running? Click again to end it right away"));
}

// Builds the row and fills in ticker, which running() uses right afterwards to write the uptime
// label left empty here. The handlers copy the panel's callbacks and hold a shared pointer to the
// game, so neither the panel reference nor the caller's list has to outlive this call.
NodeId game_row(Ui& ui, const RunningPanel& panel, const std::shared_ptr<RunningGame>& game, UptimeTicker& ticker) {
  const NodeId dot = classed_region(ui, {"run-dot"});
  const NodeId name = classed_label(ui, "run-name", game->profile.name.value_or(""));
  const NodeId uptime = classed_label(ui, "run-sub", "");
  const NodeId column = text_column(ui, name, uptime);
  // A minimum of 0 lets the text column shrink below the width of a long name instead of pushing
  // the buttons out. The grow priority then gives it the spare width, which keeps the buttons at
  // the right end.
  ui.set_min_width(column, 0);
  ui.set_hgrow(column, static_cast<std::uint8_t>(dori_ui::css::Priority::Always));
  const NodeId logs = run_icon_button(ui, "terminal", "Logs", false);
  const NodeId relaunch = run_icon_button(ui, "refresh", "Relaunch", false);
  const NodeId stop = run_icon_button(ui, "stop", "Stop", true);
  const NodeId buttons = ui.hbox({logs, relaunch, stop}, 4);
  ui.set_alignment(buttons, dori_ui::css::Pos::CenterRight);
  const NodeId row = ui.hbox({dot, column, buttons}, 9);
  ui.add_class(row, "run-row");
  ui.set_alignment(row, dori_ui::css::Pos::CenterLeft);
  ui.set_tooltip(row, dori_ui::ui::Tooltip::make("Show the game"));

  // An unset callback is allowed: the button is still drawn and a click on it does nothing.
  on_action(ui, logs, [action = panel.show_logs, game](Ui& u) {
    if (action) action(u, game);
  });
  on_action(ui, relaunch, [action = panel.relaunch, game](Ui& u) {
    if (action) action(u, game);
  });
  on_action(ui, stop, [game, stop](Ui& u) { stop_twice(u, game, stop); });
  ui.set_event_handler(row, EventType::Clicked, [action = panel.show_window, game](Ui& u, InputEvent&) {
    if (action) action(u, game);
  });

  // The server wins over the game version as the text before the uptime. If neither is set the
  // prefix is empty.
  ticker.prefix = game->server ? *game->server : game->profile.mc_version.value_or("");
  ticker.start_ms = game->started_at;
  ticker.label = uptime;
  return row;
}

// Needs panel.starting_name to be set, since it is dereferenced unchecked; running() tests it
// before calling.
NodeId starting_row(Ui& ui, const RunningPanel& panel) {
  const NodeId dot = classed_region(ui, {"run-dot", "run-dot-starting"});
  const NodeId head = ui.hbox(
      {dot, text_column(ui, classed_label(ui, "run-name", *panel.starting_name), classed_label(ui, "run-sub", "Starting"))},
      9);
  ui.set_alignment(head, dori_ui::css::Pos::CenterLeft);
  const NodeId track = classed_region(ui, {"run-track"});
  const NodeId fill = classed_region(ui, {"run-fill"});
  ui.set_alignment(fill, dori_ui::css::Pos::CenterLeft);
  const NodeId bar = ui.stack_pane({track, fill});
  ui.set_min_height(bar, 4);
  ui.set_max_height(bar, 4);
  widgets::follow_progress(ui, bar, panel.progress_bar, fill);
  const NodeId row = ui.vbox({head, bar}, 8);
  ui.add_class(row, "run-row");
  ui.add_class(row, "run-row-starting");
  return row;
}

// The tickers started on this thread with their cards: one whose card is
// gone is freed at the next start, also when the card never showed.
struct Started {
  // The list belongs to the thread, not to one Ui, and node ids and animation indexes mean
  // something only within their own Ui, hence the serial.
  std::uint64_t ui = 0;  // the serial of the card's Ui
  NodeId card;
  // Shared with the closures made in start_uptime_ticker. An empty optional means the animation
  // has been freed, whichever holder did it.
  std::shared_ptr<std::optional<std::size_t>> index;
};

std::vector<Started>& started() {
  thread_local std::vector<Started> list;
  return list;
}

// May be called repeatedly for one ticker: the first call empties the shared index, and later ones
// find nothing to remove.
void free_ticker(Ui& ui, std::optional<std::size_t>& index) {
  if (index && ui.animation(*index)) ui.remove_animation(*index);
  index.reset();
}

void sweep_gone(Ui& ui) {
  std::erase_if(started(), [&ui](Started& s) {
    // Entries of another Ui stay, as their nodes can't be looked up through this one. An entry of
    // this Ui stays while its card lives and its animation is unfreed.
    if (s.ui != ui.serial() || (ui.live(s.card) && *s.index)) return false;
    free_ticker(ui, *s.index);
    return true;
  });
}

// Looks at the node's own flag, not at its ancestors; a node that no longer exists counts as
// hidden.
bool shown(const Ui& ui, NodeId node) {
  const dori_ui::node::Node* n = ui.node(node);
  return n && n->visible;
}

}  // namespace

// Whole units, rounded down: 59 999 ms gives "59 s", 60 000 gives "1 min", and 3 900 000 is 3900
// s, so 1 hour with 300 s left, "1 h 5 min". A start later than now gives "0 s".
std::string duration_text(std::int64_t start_ms, std::int64_t now_ms) {
  const std::int64_t elapsed = now_ms - start_ms;
  const std::int64_t seconds = elapsed < 0 ? 0 : elapsed / 1000;
  if (elapsed >= kHour) {
    const std::int64_t hours = seconds / 3600;
    return std::to_string(hours) + " h " + std::to_string((seconds - hours * 3600) / 60) + " min";
  }
  if (elapsed >= kMinute) return std::to_string(seconds / 60) + " min";
  return std::to_string(seconds) + " s";
}

void UptimeTicker::run(Ui& ui) const {
  ui.set_text(label, prefix + " \u00b7 " + duration_text(start_ms, dori::clock::now_millis()));
}

void running(const RunningPanel& panel, Ui& ui) {
  const std::vector<std::shared_ptr<RunningGame>> games = dori_system::game::running_games();
  // A launch counts only while its progress box is visible; a name left over from an earlier
  // launch adds no row.
  const bool starting = panel.starting_name && shown(ui, panel.progress_box);
  const std::size_t count = games.size() + (starting ? 1 : 0);
  ui.set_text(panel.count_label, count == 0 ? "" : std::to_string(count) + " RUNNING");
  ui.set_style(panel.count_label, count == 0 ? "" : "-fx-text-fill: #4cd07d;");

  std::vector<NodeId> rows;
  // Sized up front so that tickers[i] belongs to games[i]. The starting row has no uptime and so
  // no ticker, although it is included in count.
  std::vector<UptimeTicker> tickers(games.size());
  for (std::size_t i = 0; i < games.size(); ++i) {
    rows.push_back(game_row(ui, panel, games[i], tickers[i]));
    // Writes the first uptime now; otherwise the label would stay blank until the next tick.
    tickers[i].run(ui);
  }
  if (starting) rows.push_back(starting_row(ui, panel));
  if (count == 0) {
    const NodeId empty = classed_label(ui, "home-card-empty", "Nothing running. Press Play and your games show up here.");
    ui.set_wrap_text(empty, true);
    rows.push_back(empty);
  }
  ui.replace_children(panel.list_box, rows);
  // Replaces the contents of the list, not the list itself, so a timeline started on it moves to
  // the new labels at its next tick without a restart.
  if (panel.tickers) *panel.tickers = std::move(tickers);
}

// Runs one timer for the whole card, playing while the card is in a window. The returned index
// stops being valid once the card is gone and its animation has been freed.
std::size_t start_uptime_ticker(Ui& ui, NodeId card, Tickers tickers) {
  sweep_gone(ui);
  // Created empty first because the closures below need to hold it before the timeline has an
  // index to put in it.
  auto index = std::make_shared<std::optional<std::size_t>>();
  // Frees the animation once the card is gone: the card leaving its window
  // and the tick after it was destroyed both come here.
  const auto free_if_gone = [card, index](Ui& u) {
    // Checked when the task runs: a card can leave its window and still be alive, and then its
    // animation must remain for its return.
    if (!u.live(card)) free_ticker(u, *index);
  };
  *index = ui.timeline({dori_ui::anim::KeyFrame{
      1000, {}, dori_ui::anim::make_action([tickers, free_if_gone, card](Ui& u) {
        if (!u.live(card)) {
          // The removal is posted because this code is running inside the very animation it would
          // remove.
          u.post_task(free_if_gone, "dori_launcher::screens::home::panels::running::{{closure}}");
          return;
        }
        for (const UptimeTicker& t : *tickers) t.run(u);
      })}});
  const std::size_t animation = **index;
  started().push_back(Started{ui.serial(), card, index});
  // One pass lasts a second; -1 makes it repeat without end.
  ui.animation(animation)->set_cycle_count(-1);
  dori_ui::render_gate::register_animation(ui, animation);
  ui.on(card, dori_ui::event::kSceneChanged, [index, free_if_gone](Ui& u, NodeId n) {
    if (!*index) return;
    if (u.window_of(n)) {
      u.play(**index);
      return;
    }
    if (u.animation(**index)) u.stop_animation(**index);
    u.post_task(free_if_gone, "dori_launcher::screens::home::panels::running::{{closure}}");
  });
  ui.post_task(
      [card, index](Ui& u) {
        // Covers a card that was already in a window before the handler above was set and so may
        // get no scene change to start it.
        if (*index && u.live(card) && u.window_of(card)) u.play(**index);
      },
      "dori_launcher::screens::home::panels::running::{{closure}}");
  return animation;
}

}  // namespace dori_launcher::screens::home::panels
