// Play from the launch bar to the running game and back: the launch bar's
// states (described against the fixture), the double-start guard and its
// stale marks, the required update, the server's mod rules dialog and its
// answers, and the launch requests of the command line and of AI agents.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <variant>
#include <vector>

#include "dori/core/data/server_profiles.hpp"
#include "dori/core/settings/settings.hpp"
#include "dori/launcher/launch/launch.hpp"
#include "dori/launcher/launch/mod_rules.hpp"
#include "dori/launcher/launch/start_game.hpp"
#include "dori/launcher/shell/launch_bar.hpp"
#include "dori/net/social/social.hpp"
#include "dori/testsupport/service_world.hpp"
#include "dori/system/update_service/update_service.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/testsupport/zip_fixture.hpp"
#include "start/describe_fixture.hpp"
#include "start/play_fixture.hpp"

namespace dori_launcher::launch {
namespace {

using namespace std::chrono_literals;
namespace sp = dori_core::data::server_profiles;
using dori_ui::node::NodeId;
using testing::PlayShell;

// A node that has been destroyed is neither visible nor disabled: the lookup is tested first, so
// no null node is read.
bool visible(dori_ui::ui::Ui& ui, NodeId n) { return ui.node(n) && ui.node(n)->visible; }
bool disabled(dori_ui::ui::Ui& ui, NodeId n) { return ui.node(n) && ui.node(n)->disabled; }

// The launch bar's three nodes: what they show.
nlohmann::ordered_json bar_state(PlayShell& w) {
  // Taken from the shell's handles on each call. The ordered JSON keeps the keys as written here,
  // so the stored description doesn't change its order.
  const LaunchBar bar = w.bar();
  return {{"play_disabled", disabled(w.ui(), bar.play_button)},
          {"progress_shown", visible(w.ui(), bar.progress)},
          {"status_shown", visible(w.ui(), bar.status)},
          {"status", w.ui().text(bar.status)},
          {"play_stack", testing::describe_subtree(w.ui(), w.shell.handles.launch_bar->play_stack)}};
}

// Counts the requests the window has received so far of one kind, given as the index of the
// variant's alternative. In the launch bar test, index 0 counts the minimizing and index 7 the
// window's return; a reordered variant would need new numbers there.
std::size_t window_requests(PlayShell& w, std::size_t which) {
  std::size_t n = 0;
  for (const auto& r : w.ui().windows()[w.shell.handles.window].requests) n += r.index() == which;
  return n;
}

TEST(PlayPipeline, TheLaunchBarFromTheChecksToTheRunningGame) {
  PlayShell w;
  // The game runs until the test has seen the launcher minimized: the watch
  // may find its window's line late on a loaded machine.
  const auto stop = w.shell.world.home.path() / "stop-game";
  // The script prints the line that announces the game's window, then looks for the stop file
  // every 0.05 s. The test thereby decides when the game ends, and the exit code is 0.
  w.game("echo '[10:00:00] [Render thread/INFO]: LWJGL Version: 3.3.3'; while [ ! -e '" + stop.string() +
         "' ]; do sleep 0.05; done; exit 0");
  w.app()->navigate(w.ui(), "home");  // Home's play card holds the Play stack
  ASSERT_TRUE(w.shell.settle_motion());
  nlohmann::ordered_json states = nlohmann::ordered_json::object();
  on_play(w.app(), w.ui());
  // Taken straight after the click with no pulse in between, so the checks can't have moved on to
  // the next state yet.
  states["checking"] = bar_state(w);
  EXPECT_TRUE(w.marked());
  ASSERT_TRUE(w.wait_logged("[INFO] [play] Survival: checks done"));
  states["starting"] = bar_state(w);
  ASSERT_TRUE(w.wait_started());
  // By now the process runs and the mark is gone, which wait_started() requires together.
  states["started"] = bar_state(w);
  EXPECT_FALSE(w.marked()) << "the game runs: its mark is gone";
  // The number is taken at the click, before this game exists, so it is 0.
  EXPECT_EQ(w.logged("[INFO] [play] Survival (1.21.4), 0 game(s) running"), 1u);
  // The watch saw the game's window coming: the launcher is minimized.
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return window_requests(w, 0) == 1; }));
  // The game ends: the window comes back.
  dori::testsupport::write_file(stop, "");
  // Searches within the line, because the time the game ran follows the word "after".
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return w.logged("[INFO] [play] Survival: game exited with 0 after", true) > 0; }));
  ASSERT_TRUE(w.shell.world.settle());
  EXPECT_TRUE(w.shell.world.pulse_until([&] { return window_requests(w, 7) == 1; }));
  // The states were gathered as they passed and are compared in one go, so a difference in the
  // first doesn't hide the later ones.
  testing::expect_description(states, "launch_bar_states");
}

TEST(PlayPipeline, AProfileAlreadyStartingIsRefusedUntilItsMarkGoesStale) {
  PlayShell w;
  // Marks the profile 120 s in the past but keeps the token. Age alone doesn't make a mark stale:
  // as long as its start still holds it, another Play is refused.
  StartToken live = w.app()->starting().borrow_mut()->mark("survival", dori::clock::steady_now() - 120s);
  on_play(w.app(), w.ui());
  EXPECT_EQ(w.logged("[INFO] [play] Survival: already starting - click ignored"), 1u);
  EXPECT_TRUE(w.shell.find_text(w.shell.handles.window_root, "Survival is already starting..."));
  // The refused click must leave the bar to the start that owns the profile, so the button is not
  // disabled for it.
  EXPECT_FALSE(disabled(w.ui(), w.bar().play_button)) << "nothing else changed";

  live.reset();  // the start that held it is gone: older than 61 s, it is stale
  on_play(w.app(), w.ui());
  // The log gives the age of the old mark, 120 s, which is past the limit of 61 s.
  EXPECT_EQ(w.logged("[INFO] [play] Survival: an old start never finished (120 s) - starting again"), 1u);
  EXPECT_EQ(w.ui().text(w.bar().status), "Checking your mods...");
  // Shows that the new start replaced the stale mark with its own and gave that one back at the
  // end.
  ASSERT_TRUE(w.wait_started());
}

TEST(PlayPipeline, ARequiredUpdateStopsThePlayAndFreesItsMark) {
  PlayShell w;
  {
    // The mutable borrow ends with this block, before the Play needs the state itself.
    auto state = w.app()->state().borrow_mut();
    dori_system::update_service::Release release;
    release.version = "9.0.0";
    // A release on offer and a policy are both set, so the update is more than an offer and the
    // Play has to stop.
    state->update_available = release;
    state->update_policy = dori_system::update_service::UpdatePolicy{"8.0.0", "Please update.", {}, {}};
  }
  on_play(w.app(), w.ui());
  EXPECT_FALSE(w.marked());
  EXPECT_FALSE(disabled(w.ui(), w.bar().play_button));
  // Gives a start that slipped through some time to show itself; the two checks below would
  // otherwise pass merely by being early.
  w.shell.world.pulses(5);
  EXPECT_EQ(w.logged("checks done"), 0u);
  EXPECT_EQ(w.starts(), 0u);
}

// The player leads a party of two: a Play tells the party where it goes;
// led by another member, or with the setting off, nothing is sent.
TEST(PlayPipeline, ThePartysLeaderTellsThePartyWhatItPlays) {
  // Declared before the shell and therefore destroyed after it, so the server is still there while
  // the launcher shuts down.
  dori::testsupport::ServiceWorld service;
  PlayShell w;
  // Points the launcher's network at the test's own server, where the requests can be counted.
  dori::testsupport::write_file(w.shell.data_dir() / "config/network.json",
                                R"({"serverUrl": ")" + service.base_url() + "\"}");
  dori_net::social::Social& social = *w.app()->net()->social;
  social.context().token->set(dori::testsupport::ServiceWorld::kToken);
  service.server().route("POST", "/v1/party/launch", dori::testsupport::Reply::json("{}"));
  // Puts a party of "me-1" and "friend-2" into the social state. The player is "me-1", so naming
  // that id as leader makes the player lead, and "friend-2" makes them a plain member. The lock is
  // held until the lambda returns.
  const auto lead = [&](const char* leader) {
    auto state = social.lock_state();
    dori_net::social::State me;
    me.me = dori_net::social::Me{"me-1", "Steve"};
    state->state = me;
    state->party = nlohmann::json{{"leader", leader}, {"members", {"me-1", "friend-2"}}};
  };
  const auto launches = [&] { return service.server().count("POST", "/v1/party/launch"); };

  lead("me-1");
  play_selected(w.app(), w.ui(), w.profile, std::string("play.dori.localhost"));
  // The message to the party travels beside the start, so it is awaited on its own.
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return launches() == 1; }));
  for (const auto& r : service.server().requests()) {
    if (r.path == "/v1/party/launch") {
      // Parsed without exceptions: a broken body becomes a discarded value, which fails this
      // comparison instead of ending the test.
      EXPECT_EQ(nlohmann::json::parse(r.body, nullptr, false),
                (nlohmann::json{{"server", "play.dori.localhost"}, {"mcVersion", "1.21.4"}}));
    }
  }
  ASSERT_TRUE(w.wait_started());
  ASSERT_TRUE(w.wait_exited(1));

  lead("friend-2");
  play_selected(w.app(), w.ui(), w.profile, std::nullopt);
  // wait_started() would return too early here, because the log still holds the first game's
  // process line. The number of starts tells the second Play from the first.
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return w.starts() == 2 && !w.marked(); }));
  ASSERT_TRUE(w.wait_exited(2));
  ASSERT_TRUE(dori_core::settings::Settings::modify(w.shell.data_dir(), [](auto& s) { s.party_launch_together = false; }));
  // The player leads again, so the setting is the one thing left that can keep the message back.
  lead("me-1");
  play_selected(w.app(), w.ui(), w.profile, std::nullopt);
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return w.starts() == 3 && !w.marked(); }));
  // Three games were started and one message was sent, the first.
  EXPECT_EQ(launches(), 1u);
}

// A profile card's Play goes where the profile's last Play went, with the
// profile as it is stored now.
TEST(PlayPipeline, AProfilesPlayTakesItsLastServerAndItsStoredRecord) {
  PlayShell w;
  // This Play leaves the server address behind as the profile's last one, for the second Play to
  // pick up.
  play_selected(w.app(), w.ui(), w.profile, std::string("play.dori.localhost"));
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return w.starts() == 1; }));
  ASSERT_TRUE(w.wait_started());
  dori_core::instance::Instance renamed = w.profile;
  renamed.name = "Survival II";
  // Renames the stored record alone; w.profile keeps the old name and is what the next Play is
  // given.
  ASSERT_TRUE(dori_core::instance::Instance::write(w.shell.data_dir(), renamed));
  play_profile(w.ui(), w.profile);
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return w.starts() == 2; }));
  // play_profile() was given no address, so this one can only come from the Play before.
  EXPECT_EQ(w.last_seen().server, "play.dori.localhost");
  // The record is read again by id before the start: the start has the new name.
  EXPECT_EQ(w.last_seen().profile.name, "Survival II");
  EXPECT_EQ(w.logged("[INFO] [play] Survival II: checks done"), 1u);
  // The Play also brings the player to Home, where the launch bar shows how the start goes.
  EXPECT_EQ(w.app()->state().borrow()->page, "home");
}

// A server whose rules forbid X-Ray and recommend Sodium and Iris; a rule
// matches the jar whose file name starts with its value.
struct RuledServer {
  // Has to stay the first member: the mods path is initialized from its data folder.
  PlayShell w;
  std::filesystem::path mods = dori_core::instance::mods_dir(w.shell.data_dir(), "survival");

  RuledServer() {
    // Whole mods, so that the doctor finds nothing to stop the start.
    mod("XRAY.jar", "xray");
    mod("freecam-1.2.jar", "freecam");
    mod("sodium-0.6.jar", "sodium");
    // Prepares each outcome a rule can have: two forbidden mods that are installed, one
    // recommended mod that is there and one that isn't. The note has blanks around it to show that
    // the dialog prints it unchanged.
    sp::ServerProfile server;
    server.id = "dori-smp";
    server.name = "Dori SMP";
    server.note = "  Be nice.  ";
    server.forbid = {{"file", "XRAY", "xray"}, {"file", "freecam", "Freecam"}};
    server.recommend = {{"file", "sodium", "Sodium"}, {"file", "iris", "Iris"}};
    // One address has rules and others have none. The server is captured by value, since the
    // function is called after this constructor has ended. The fixture's destructor puts the real
    // source back.
    mod_rule_source().load = [server](const dori_core::Env&, std::string_view address) {
      return address == "play.dori.localhost" ? std::optional(server) : std::nullopt;
    };
    // The comparison is by exact case: "XRAY.jar" matches the value "XRAY", and "sodium-0.6.jar"
    // matches "sodium". No installed file starts with "iris", so Iris is the one to recommend.
    mod_rule_source().evaluate = [](const sp::ModRule& rule, const std::filesystem::path& file, const auto&,
                                    const auto&) { return file.filename().string().starts_with(rule.value); };
  }
  dori_ui::ui::Ui& ui() { return w.ui(); }
  // Writes a jar with nothing but a small fabric.mod.json, whose id and version are enough for a
  // whole mod here.
  void mod(const std::string& file, const std::string& id) const {
    std::filesystem::create_directories(mods);
    const dori_core::Json meta = {{"schemaVersion", 1}, {"id", id}, {"version", "1.0"}};
    dori::testsupport::write_zip(mods / file, {{"fabric.mod.json", meta.dump()}});
  }
  void play() {
    play_selected(w.app(), ui(), w.profile, std::string("play.dori.localhost"));
    // The rules are looked up after the click, so the dialog is awaited. "Play anyway" is the text
    // to wait for because it is there both with and without forbidden mods.
    ASSERT_TRUE(w.shell.world.pulse_until([&] { return dialog_button("Play anyway").has_value(); }));
  }
  // Looks through the window's layers for any text, not just buttons, so it finds the checkbox
  // too.
  std::optional<NodeId> dialog_button(const std::string& text) {
    for (const auto layer : ui().windows()[w.shell.handles.window].layers) {
      if (auto hit = w.shell.find_text(layer, text)) return hit;
    }
    return std::nullopt;
  }
  // The texts of the dialog's content (its buttons left out).
  std::vector<std::string> dialog_texts() {
    for (const auto layer : ui().windows()[w.shell.handles.window].layers) {
      // Starts at the dialog's title and reads everything under its parent. The buttons lie
      // outside that parent, and a window without such a title gives an empty list.
      for (const NodeId title : ui().lookup_all(layer, ".error-dialog-title")) {
        return w.shell.texts_under(*ui().node(title)->parent);
      }
    }
    return {};
  }
  // Finds the button anew for each press, since a dialog's nodes don't live longer than the
  // dialog.
  void press(const std::string& text) {
    const auto b = dialog_button(text);
    ASSERT_TRUE(b) << text;
    ui().fire_action(*b);
  }
};

TEST(ModRules, TheDialogListsForbiddenAndMissingModsWithTheNote) {
  RuledServer r;
  r.play();
  // Sodium is installed and so not recommended again. The bullets show the file name without
  // ".jar": "freecam-1.2" differs from its rule's name and gets "(Freecam)" behind it, while
  // "XRAY" and "xray" are the same apart from case.
  EXPECT_EQ(r.dialog_texts(), (std::vector<std::string>{"Dori SMP doesn't allow some of your mods",
                                                        "Not allowed there - you could get banned:",
                                                        "\u2022  XRAY",
                                                        "\u2022  freecam-1.2  (Freecam)",
                                                        "Recommended there:",
                                                        "\u2022  Iris",
                                                        "  Be nice.  ",
                                                        "These rules are collected by Dori and can be wrong - you can "
                                                        "always play anyway.",
                                                        "Don't warn me for Dori SMP again"}))
      << "a display name equal to its rule's name in ASCII case has no suffix";
  EXPECT_TRUE(r.dialog_button("Cancel") && r.dialog_button("Turn them off & play"));
  EXPECT_TRUE(r.w.marked()) << "the open dialog keeps the start marked";
  r.press("Turn them off & play");
  // The mods are turned off before the checks count as done, so the files can be examined from
  // here on.
  ASSERT_TRUE(r.w.wait_logged("[INFO] [play] Survival: checks done"));
  EXPECT_TRUE(std::filesystem::exists(r.mods / "XRAY.jar.disabled"));
  EXPECT_TRUE(std::filesystem::exists(r.mods / "freecam-1.2.jar.disabled"));
  // The jar was renamed and not copied; if the old name stayed, the game would still load the mod.
  EXPECT_FALSE(std::filesystem::exists(r.mods / "XRAY.jar"));
  EXPECT_TRUE(std::filesystem::exists(r.mods / "sodium-0.6.jar"));
  ASSERT_TRUE(r.w.wait_started());
  // The address has to survive the wait for the dialog's answer and reach the start.
  EXPECT_EQ(r.w.last_seen().server, "play.dori.localhost");
}

TEST(ModRules, TurningOffNeverReplacesAFileOfTheSameName) {
  RuledServer r;
  // Takes the name that the jar will get when it is turned off, so a plain rename would meet an
  // existing file.
  dori::testsupport::write_file(r.mods / "XRAY.jar.disabled", "older copy");
  // Read before the dialog acts, because the jar has another name afterwards.
  const std::string turned_off = dori::testsupport::read_file(r.mods / "XRAY.jar");
  r.play();
  r.press("Turn them off & play");
  ASSERT_TRUE(r.w.wait_logged("[INFO] [play] Survival: checks done"));
  // The jar just turned off gets the name, and the older file moves to the profile's backups with
  // its content kept.
  EXPECT_EQ(dori::testsupport::read_file(r.mods / "XRAY.jar.disabled"), turned_off);
  const auto backups = dori_core::instance::dir(r.w.shell.data_dir(), "survival") / "backups" / "mods";
  EXPECT_EQ(dori::testsupport::read_file(backups / "XRAY.jar.disabled"), "older copy");
  ASSERT_TRUE(r.w.wait_started());
}

TEST(ModRules, CancelWithTheBoxTickedDismissesTheServerAndFreesTheProfile) {
  RuledServer r;
  r.play();
  const auto box = r.dialog_button("Don't warn me for Dori SMP again");
  ASSERT_TRUE(box);
  // The box and the answer are separate: the tick is stored for this server even though the Play
  // itself is cancelled.
  r.ui().set_selected(*box, true);
  r.press("Cancel");
  EXPECT_FALSE(r.w.marked());
  EXPECT_TRUE(sp::hidden_warnings(r.w.shell.data_dir(), "dori-smp"));
  EXPECT_EQ(r.w.logged("checks done"), 0u);
  // The next Play into it asks nothing.
  play_selected(r.w.app(), r.ui(), r.w.profile, std::string("play.dori.localhost"));
  // Nothing is pressed this time, so the checks could not finish if the dialog had opened again.
  ASSERT_TRUE(r.w.wait_logged("[INFO] [play] Survival: checks done"));
  ASSERT_TRUE(r.w.wait_started());
}

TEST(ModRules, OnlyRecommendationsShowTwoButtonsAndAPlayWithoutServerSkipsTheRules) {
  RuledServer r;
  // Takes away both forbidden mods. Iris is still not installed, so the dialog has a
  // recommendation and nothing to turn off.
  std::filesystem::remove(r.mods / "XRAY.jar");
  std::filesystem::remove(r.mods / "freecam-1.2.jar");
  r.play();
  const std::vector<std::string> texts = r.dialog_texts();
  // Guards the front() below, which must not be called on an empty list.
  ASSERT_FALSE(texts.empty()) << "the rules dialog";
  EXPECT_EQ(texts.front(), "Dori SMP recommends some mods");
  EXPECT_FALSE(r.dialog_button("Turn them off & play"));
  r.press("Play anyway");
  ASSERT_TRUE(r.w.wait_logged("[INFO] [play] Survival: checks done"));
  ASSERT_TRUE(r.w.wait_started());
  // The first game has to be over, or the next Play would meet a running game and be ignored.
  ASSERT_TRUE(r.w.wait_exited(1));

  play_selected(r.w.app(), r.ui(), r.w.profile, std::string(""));  // an empty address is no server
  // The first Play has already logged this line once, so the second is recognized by the count of
  // 2; on a failure the whole log is printed.
  ASSERT_TRUE(r.w.shell.world.pulse_until([&] { return r.w.logged("[INFO] [play] Survival: checks done") == 2; }))
      << dori::testsupport::read_file(r.w.logs.path() / "launcher.log");
  EXPECT_FALSE(r.dialog_button("Cancel"));
}

// One launch request with the two AI settings it meets, and the AI launch that should come of it.
struct AiCase {
  // The profile's name or id, then a tab, then the options separated by blanks.
  const char* request;
  bool ai_access;
  bool ai_hidden;
  std::optional<std::uint16_t> port;  // none: no AI launch
  bool hidden;
};

TEST(LaunchRequests, OptionsMakeAnAiLaunchWithItsPortAndWindow) {
  // A port that can't be used makes an ordinary launch and not an error: 70000 is above 65535, the
  // largest port, -1 is below zero, and one row gives no number at all. These pass with AI access
  // off. A plain --ai has base port 0. Names match without regard to case or outer blanks, and the
  // last row is hidden by the setting instead of an option.
  const AiCase cases[] = {
      {"Survival", false, false, std::nullopt, false},
      {"Survival\t--visible", false, false, std::nullopt, false},
      {"Survival\t--ai-port 25620", true, false, 25620, false},
      {"Survival\t--ai-port 70000", false, false, std::nullopt, false},
      {"Survival\t--ai-port -1", false, false, std::nullopt, false},
      {"Survival\t--ai-port", false, false, std::nullopt, false},
      {"SURVIVAL\t--ai --hidden --visible", true, false, 0, true},
      {" survival \t--ai", true, true, 0, true},
  };
  for (const AiCase& c : cases) {
    SCOPED_TRACE(c.request);
    // A new shell for each request, so the number of starts and the log lines begin at zero.
    PlayShell w;
    // Stored before the request, which then meets these settings.
    ASSERT_TRUE(dori_core::settings::Settings::modify(w.shell.data_dir(), [&](auto& s) {
      s.ai_access = c.ai_access;
      s.ai_hidden = c.ai_hidden;
    }));
    launch_from_ai(w.ui(), c.request);
    ASSERT_TRUE(w.shell.world.pulse_until([&] { return w.starts() == 1; }));
    EXPECT_EQ(w.logged("[INFO] --launch: starting Survival"), 1u);
    // This is what the preparation found in the table of AI launches for the profile, so the entry
    // was there before the game's command was made.
    const auto ai = w.last_seen().ai;
    EXPECT_EQ(ai.has_value(), c.port.has_value());
    if (ai && c.port) {
      EXPECT_EQ(ai->base_port, *c.port);
      EXPECT_EQ(ai->hidden, c.hidden);
    }
    // Lets the start finish before this round's shell is destroyed and the next one sets its own
    // hooks.
    ASSERT_TRUE(w.wait_started());
  }
}

TEST(LaunchRequests, RefusalsAndTheWaitForASignIn) {
  PlayShell w;
  // Nothing has turned AI access on in this new shell, so the request is refused, both in the log
  // and in a message the player can see.
  launch_from_ai(w.ui(), "Survival\t--ai");
  EXPECT_EQ(w.logged("[INFO] --launch Survival --ai: AI launches are off (launcher Settings > AI Access)"), 1u);
  EXPECT_TRUE(w.shell.find_text(w.shell.handles.window_root,
                                "An AI tried to start Survival - turn on Settings > AI Access to allow it"));
  // An empty name is answered at once, so the log can be read without waiting; an unknown name is
  // looked up first and has to be awaited.
  launch_from_ai(w.ui(), "\t--visible");
  EXPECT_EQ(w.logged("[INFO] --launch : no profile with that id or name"), 1u) << "an empty text names no profile";
  launch_from_ai(w.ui(), "Hardcore");
  ASSERT_TRUE(w.wait_logged("[INFO] --launch Hardcore: no profile with that id or name")) << "read on a worker";

  // An id wins over a name: "beta" is one profile's name and another's id.
  dori_core::instance::Instance named;
  named.id = "alpha";
  named.name = "beta";
  named.mc_version = "1.21.4";
  dori_core::instance::Instance with_id;
  with_id.id = "beta";
  with_id.name = "Gamma";
  with_id.mc_version = "1.21.4";
  w.shell.add_profile(named);
  w.shell.add_profile(with_id);
  // "BETA" fits the name of "alpha" and the id of the other profile, both without regard to case.
  // Gamma starts, so the id was preferred.
  launch_from_ai(w.ui(), "BETA");
  ASSERT_TRUE(w.wait_logged("[INFO] --launch: starting Gamma"));

  // Signed out: retried every 500 ms until a sign-in, 120 times at most.
  w.sign_out();
  // The last number is how many tries have been made. At 119 the next one reaches the limit of 120
  // and the request gives up with a log line.
  launch_by_name(w.app(), w.ui(), "Survival", 0, 2, 119);
  ASSERT_TRUE(w.wait_logged("[INFO] --launch Survival: not signed in"));
  launch_by_name(w.app(), w.ui(), "Survival", 0, 2, 0);
  // At 160 pulses to 2.5 s, 40 pulses are about 625 ms: long enough for one retry that still finds
  // nobody signed in.
  w.shell.world.pulses(40);
  EXPECT_EQ(w.logged("[INFO] --launch: starting Survival"), 0u);
  w.sign_in();
  // The waiting request notices the sign-in on a later try and starts the game without being asked
  // again.
  ASSERT_TRUE(w.wait_logged("[INFO] --launch: starting Survival"));
}

}  // namespace
}  // namespace dori_launcher::launch
