/*
 * Turns the social client's events into party dialogs, game launches and mod restores. The
 * listeners that install registers hand their events to the UI thread through a Poster; the
 * handlers there collect a list of actions, a worker reads the profile facts, mod_sync::apply
 * works on the tracker with that same list, and run carries the actions out in order. The
 * thread-local slot holds the state these steps share, so they belong on the thread that called
 * install. Borrows of that state end before a dialog opens or an action starts.
 */
#include "dori/launcher/screens/social/party_host/host.hpp"

#include <utility>

#include "../friends/parts.hpp"
#include "../party/pieces.hpp"
#include "dori/core/server.hpp"
#include "dori/launcher/app/dialogs.hpp"
#include "dori/launcher/app/find_profile.hpp"
#include "dori/launcher/app/setup.hpp"
#include "dori/launcher/launch/launch.hpp"
#include "dori/launcher/screens/social/friends/texts.hpp"
#include "dori/launcher/screens/social/party_host/sync.hpp"
#include "dori/launcher/shell/launch_bar.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/head.hpp"
#include "poster.hpp"
#include "dori/net/core/context.hpp"
#include "dori/net/social/party.hpp"
#include "dori/net/social/social.hpp"
#include "dori/thread.hpp"
#include "dori/ui/anim/animation.hpp"
#include "dori/ui/css/values.hpp"
#include "dori/ui/dialog/dialog.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/unicode_space.hpp"

namespace dori_launcher::screens::social::party_host {
namespace {

namespace mod_sync = dori_net::party::mod_sync;
namespace dialog = dori_ui::dialog;
namespace pieces = party::pieces;
using dori_core::Json;
using dori_core::instance::Instance;
using dori_ui::css::Pos;
using dori_ui::ui::Ui;
using namespace friends::parts;

constexpr const char* kTaskName = "dori_launcher::screens::social::party_host::install::{{closure}}::{{closure}}";
// The result handlers compare the pressed button with these constants, so the dialogs are built
// from the same constants and not from retyped labels.
const dialog::DialogButton kJoin{"Join party", 'O'};
const dialog::DialogButton kDecline{"Decline", 'C'};
const dialog::DialogButton kLaunchNow{"Launch now", 'O'};
const dialog::DialogButton kNotNow{"Not this time", 'C'};

std::optional<Instance> selected_profile() {
  // The target is taken out by value, so the borrow of the app state lasts for this statement
  // only.
  const auto target = app::app()->state().borrow()->selected_target;
  if (!target) return std::nullopt;
  return target->profile;
}

// The sync step: the profiles' records read on a worker, then applied on the
// host's sets (borrowed meanwhile) and `actions` run, with a launch bar
// refresh last when asked.
void sync_and_run(Ui& ui, const std::optional<Instance>& selected, std::vector<mod_sync::Action> actions,
                  bool refresh) {
  const std::shared_ptr<HostCell> cell = slot();
  if (!cell) return;
  // Copied for the worker, which can't look it up itself: slot() is thread-local and would be
  // empty there.
  const std::filesystem::path data_dir = cell->borrow()->tracker.data_dir;
  widgets::background(
      ui, [data_dir, selected] { return mod_sync::read_profile_facts(data_dir, selected); },
      [selected, actions = std::move(actions), refresh](Ui& u, mod_sync::ProfileFacts facts) mutable {
        // Looked up again because time has passed on the worker. If install has put a new cell in
        // the slot meanwhile, the facts go to that one.
        const std::shared_ptr<HostCell> held = slot();
        if (!held) return;
        {
          // The block ends this mutable borrow before run borrows the same cell for its actions.
          auto host = held->borrow_mut();
          if (host->tracker.social) mod_sync::apply(host->tracker, selected, std::move(facts), actions);
        }
        // Added after apply, so the launch bar is updated behind whatever apply put in the list.
        if (refresh) actions.emplace_back(std::in_place_type<mod_sync::Refresh>);
        run(u, std::move(actions));
      });
}

void show_invite(Ui& ui, const HostState& host, const Json& invite) {
  const std::string from_name = friends::player_name(pieces::text(invite, "fromName"));
  const NodeId title = label(ui, {}, from_name + " invited you to a party");
  ui.set_style(title, "-fx-font-size: 16px; -fx-font-weight: bold;");
  const NodeId text = wrapped_label(
      ui, {},
      friends::player_name(pieces::text(invite, "leaderName")) + "'s party \u00b7 " +
          std::to_string(pieces::count(invite, "members")) +
          " in it\nChat together, play with the leader's mods and launch at the same time.");
  ui.set_style(text, "-fx-opacity: 0.75;");
  const NodeId content =
      ui.hbox({widgets::head(ui, pieces::text(invite, "from"), from_name, 56), ui.vbox({title, text}, 6)}, 16);
  ui.set_alignment(content, Pos::CenterLeft);
  ui.set_pref_width(content, 440);

  dialog::DialogSpec spec;
  spec.title = "Party invite";
  spec.custom_content = content;
  spec.buttons = {kJoin, kDecline};
  // The answer callback is set between build and show, so it is in place before the player can
  // press a button.
  dialog::DialogHandle handle = dialog::build(ui, spec);
  *handle.on_result = answer_invite(pieces::text(invite, "party"), host.social);
  app::show_over_shell(ui, handle);
}

// The countdown's animation, while the slot still holds it.
struct Countdown {
  std::size_t animation = 0;
  // Taken from the animation when it is created and compared by pointer. It tells this animation
  // from a later one that got the same index.
  std::shared_ptr<std::uint32_t> run_counter;
  // Seconds left; the tick lowers it and writes it into the label.
  int seconds = kCountdownSeconds;
};

// An index alone isn't enough to remove by. If the animation is gone the lookup gives null, and if
// another one has the index its run counter is a different pointer; in both cases nothing is
// removed.
void stop_countdown(Ui& ui, const Countdown& countdown) {
  const dori_ui::anim::Animation* a = ui.animation(countdown.animation);
  if (a && a->run_counter == countdown.run_counter) ui.remove_animation(countdown.animation);
}

std::string countdown_text(const std::string& name, int seconds) {
  return "Launching \"" + name + "\" in " + std::to_string(seconds) + "s...";
}

// Offers to follow the leader's launch before the time runs out. At zero the tick closes the
// dialog with kLaunchNow as its result, so the timeout and the button take the same path through
// on_result. Declining, or closing without a button, stops the countdown and starts nothing.
void launch_together(Ui& ui, const HostState& host, const mod_sync::Launch& launch) {
  const std::string name = launch.profile.name.value_or("");
  const NodeId text = label(ui, {}, countdown_text(name, kCountdownSeconds));
  dialog::DialogSpec spec;
  spec.title = "Launch together";
  spec.header = launch.leader_name + " is launching" + (launch.server ? " - joining " + *launch.server : "");
  spec.custom_content = text;
  spec.buttons = {kLaunchNow, kNotNow};
  dialog::DialogHandle handle = dialog::build(ui, spec);

  auto countdown = std::make_shared<Countdown>();
  dori_ui::anim::KeyFrame tick;
  // The key frame sits at the end of the 1000 ms cycle, so the first tick comes after a full
  // second and the label shows the starting number until then.
  tick.time = 1000;
  tick.action = dori_ui::anim::make_action([countdown, text, name, popup = handle.popup,
                                            result = handle.on_result](Ui& u) {
    countdown->seconds -= 1;
    u.set_text(text, countdown_text(name, countdown->seconds));
    if (countdown->seconds <= 0) dialog::Dialog::close(popup, result, u, kLaunchNow);
  });
  // The index exists only once the animation is added, while the tick already holds the countdown.
  // That is why Countdown is shared and filled in afterwards.
  countdown->animation = ui.add_animation(dori_ui::anim::AnimationKind::Timeline, {}, {std::move(tick)}, 1000);
  dori_ui::anim::Animation* a = ui.animation(countdown->animation);
  // One cycle for each second. With a count of 3 the ticks would leave 2, 1 and 0, and the third
  // would close the dialog.
  a->set_cycle_count(kCountdownSeconds);
  countdown->run_counter = a->run_counter;

  *handle.on_result = [countdown, launch, start = host.start_game](Ui& u, dialog::DialogResult pressed) {
    // Comes before the check of the answer, so a declined dialog also gets no further ticks that
    // would write to its label or close it again.
    stop_countdown(u, *countdown);
    if (!pressed || *pressed != kLaunchNow) return;
    // The profile as stored now: read on a worker, the start goes on after it.
    widgets::background(
        u,
        [data = app::app()->env().data_dir, profile = launch.profile] {
          // If no stored profile is found under this id, the one the launch carried is started
          // instead.
          return app::find_profile(data, profile.id.value_or("")).value_or(profile);
        },
        [server = launch.server, start](Ui& v, const Instance& profile) {
          app::app()->navigate(v, "home");
          // start comes from HostState and may be an empty function; then the player just lands on
          // the home screen.
          if (start) start(v, profile, server);
        });
  };
  app::show_over_shell(ui, handle);
  // Played last, when the dialog is shown and both on_result and the run counter are set, because
  // a tick can end in on_result and stop_countdown.
  ui.play(countdown->animation);
}

}  // namespace

// Returns a reference so that install can replace the cell. Each thread has its own slot, and one
// where install hasn't run sees null, which the callers here treat as nothing to do.
std::shared_ptr<HostCell>& slot() {
  thread_local std::shared_ptr<HostCell> cell;
  return cell;
}

// Fills the cell, puts it in the slot and then registers the listeners, so an event finds the
// state ready. Without a social client the cell is still set, but no listener is added.
void install(const app::AppPtr& app, Ui& ui) {
  auto cell = std::make_shared<HostCell>();
  {
    // The block ends the mutable borrow before the cell is published and borrowed again to read
    // social.
    auto host = cell->borrow_mut();
    host->net = app->net();
    host->social = app->net() ? app->net()->social : nullptr;
    host->sync = app->net() ? app->net()->mod_sync : nullptr;
    host->tracker.social = host->social;
    host->tracker.data_dir = app->env().data_dir;
    host->start_game = [](Ui& u, const Instance& profile, const std::optional<std::string>& server) {
      launch::play_selected(app::app(), u, profile, server);
    };
  }
  slot() = cell;
  const std::shared_ptr<dori_net::social::Social> social = cell->borrow()->social;
  if (!social) return;
  // The same id is used for the event listener and the party listener.
  const std::uint64_t id = dori_net::social::next_listener_id();
  auto social_poster = std::make_shared<Poster>(ui.waker());
  // The listener holds the poster and not ui; its task gets the Ui as an argument when it runs on
  // the UI thread.
  social->add_event_listener(id, [social_poster](const dori_net::social::Event& event) {
    if (event.type == "state") social_poster->post([](Ui& u) { on_state(u); }, kTaskName);
  });
  auto party_poster = std::make_shared<Poster>(ui.waker());
  social->add_party_listener(id, [party_poster](const dori_net::social::PartyEvent& event) {
    // Kind and payload are copied into the task, since it may run after the listener has returned
    // and the event is gone.
    party_poster->post([type = event.kind, data = event.payload](Ui& u) { on_party_event(u, type, data); }, kTaskName);
  });
}

// A state change has no action of its own. It starts with an empty list, so anything that follows
// comes from apply, and no launch bar refresh is asked for.
void on_state(Ui& ui) { sync_and_run(ui, selected_profile(), {}, false); }

// Gives the address without surrounding Unicode spaces. If it is missing, blank or not playable
// the result is empty, and the launch goes ahead without a server instead of being dropped.
std::optional<std::string> launch_server(const Json& data) {
  const std::optional<std::string> server = pieces::string_value(data, "server");
  if (!server) return std::nullopt;
  std::string trimmed(dori::unicode_space::trim(*server));
  if (trimmed.empty() || !dori_core::server::playable_address(trimmed)) return std::nullopt;
  return trimmed;
}

// An event of any type leads to a sync step with a launch bar refresh; only invites and launches
// put something in the list first. The selected profile is read once, so the launch and the sync
// step work with the same one.
void on_party_event(Ui& ui, const std::string& type, const Json& data) {
  const std::shared_ptr<HostCell> cell = slot();
  if (!cell) return;
  const std::optional<Instance> selected = selected_profile();
  std::vector<mod_sync::Action> actions;
  if (type == "party_invite") {
    mod_sync::note_invite(cell->borrow_mut()->tracker, data, actions);
  } else if (type == "party_launch") {
    // Only a launch of the own party's leader starts the countdown.
    const std::shared_ptr<dori_net::social::Social> social = cell->borrow()->social;
    // The settings are loaded last, so only for a launch that has passed the other conditions.
    if (selected && social && mod_sync::launch_to_follow(*social, data) &&
        app::load_launcher_settings(app::app()->env().data_dir).party_follow_launches) {
      const std::optional<std::string> leader = pieces::string_value(data, "leaderName");
      actions.emplace_back(std::in_place_type<mod_sync::Launch>,
                           mod_sync::Launch{*selected, leader ? friends::player_name(*leader) : "The leader",
                                            launch_server(data)});
    }
  }
  sync_and_run(ui, selected, std::move(actions), true);
}

// Starts each action without waiting for its outcome: dialogs answer through callbacks and
// restores work on their own thread. A later action can therefore begin while an earlier dialog is
// still open.
void run(Ui& ui, std::vector<mod_sync::Action> actions) {
  const std::shared_ptr<HostCell> cell = slot();
  if (!cell) return;
  for (const mod_sync::Action& action : actions) {
    // A copy: the dialogs' callbacks may reach the host again.
    HostState host;
    {
      // Takes what the actions use and leaves the tracker out. The borrow ends with this block,
      // before a dialog is built.
      const auto borrowed = cell->borrow();
      host.net = borrowed->net;
      host.social = borrowed->social;
      host.sync = borrowed->sync;
      host.start_game = borrowed->start_game;
    }
    if (const auto* invite = std::get_if<mod_sync::Invite>(&action)) {
      show_invite(ui, host, invite->invite);
    } else if (const auto* offer = std::get_if<mod_sync::Offer>(&action)) {
      ask_to_sync(ui, host, offer->profile, friends::player_name(offer->leader_name), offer->list);
    } else if (const auto* restore = std::get_if<mod_sync::Restore>(&action)) {
      restore_in_background(ui, host, restore->profile, restore->reason);
    } else if (const auto* launch = std::get_if<mod_sync::Launch>(&action)) {
      launch_together(ui, host, *launch);
    } else if (std::holds_alternative<mod_sync::Refresh>(action)) {
      shell::launch_bar::update(*app::app(), ui);
    }
  }
}

// Closing the dialog without a button sends nothing, so the invite stays unanswered. Join party
// sends accept as true, the other button sends false. The request runs on a detached thread so
// that the UI doesn't wait for the network.
dori_ui::dialog::ResultCallback answer_invite(std::string party, std::shared_ptr<dori_net::social::Social> social) {
  return [party = std::move(party), social = std::move(social)](Ui&, dialog::DialogResult pressed) {
    if (!pressed) return;
    const bool accept = *pressed == kJoin;
    (void)dori::thread::spawn_detached("", [party, accept, social] { send_invite_answer(party, accept, social); });
  };
}

// Runs on the thread started by answer_invite, which is why it gets its own party id and a shared
// hold on the client. Without a client it does nothing.
void send_invite_answer(const std::string& party, bool accept, const std::shared_ptr<dori_net::social::Social>& social) {
  if (!social) return;
  (void)dori_net::social::party::act_and_refresh(*social, "/v1/party/respond",
                                                 Json{{"party", party}, {"accept", accept}});
}

}  // namespace dori_launcher::screens::social::party_host
