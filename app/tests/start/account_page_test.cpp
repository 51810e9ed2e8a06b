// The account page in the main window's shell, headless: a signed-in player
// with play time, an OG badge, profiles and worlds; the service answers the
// Discord and staff panel status from the fixture server.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "dori/core/data/badges.hpp"
#include "dori/core/instance/paths.hpp"
#include "dori/core/settings/playtime.hpp"
#include "dori/launcher/app/free_in_steps.hpp"
#include "dori/launcher/screens/account/profile.hpp"
#include "dori/launcher/widgets/selected.hpp"
#include "dori/refuse_allowances.hpp"
#include "dori/guards.hpp"
#include "dori/testsupport/guarded_tree.hpp"
#include "dori/net/auth/session.hpp"
#include "dori/net/core/context.hpp"
#include "dori/testsupport/scoped_env.hpp"
#include "dori/ui/clipboard.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"
#include "paint/paint_fixture.hpp"
#include "start/describe_fixture.hpp"
#include "start/shell_fixture.hpp"

namespace dori_launcher::testing {
namespace {

namespace profile = screens::account::profile;
using dori::testsupport::Reply;
using dori::testsupport::write_file;
using dori_net::auth::session::MinecraftSession;
using dori_ui::node::NodeId;
using dori_ui::ui::Ui;

constexpr std::int64_t kHour = 3'600'000;
constexpr std::int64_t kMarch2024 = 1'709'647'629'250;
constexpr std::int64_t kYear2100 = 4'102'444'800'000;

MinecraftSession player(const std::string& uuid, const std::string& name) {
  MinecraftSession s;
  s.uuid = uuid;
  s.username = name;
  s.minecraft_access_token = "access-" + uuid;
  s.access_token_expires_at_epoch_millis = kYear2100;
  return s;
}

dori_core::instance::Instance game(const std::string& id, const std::string& name) {
  dori_core::instance::Instance p;
  p.id = id;
  p.name = name;
  p.mc_version = "1.21.4";
  return p;
}

struct AccountWorld {
  dori::testsupport::ScopedEnv tz{"TZ", "UTC"};
  BuiltShell shell{true};

  AccountWorld() {
    shell.app->net()->core->token->set("session-1");
    const auto data = shell.data_dir();
    dori_core::settings::PlayTime playtime;
    playtime.millis_by_profile["survival"] = 12 * kHour + 5 * 60'000;
    playtime.millis_by_profile["creative"] = 3 * kHour;
    playtime.sessions_by_profile["survival"] = 40;
    playtime.sessions_by_profile["creative"] = 7;
    playtime.longest_session_millis = 4 * kHour + 20 * 60'000;
    playtime.first_recorded_epoch_millis = kMarch2024;
    EXPECT_TRUE(dori_core::settings::PlayTime::save(data, playtime));
    write_file(data / "config/og-badge.json", R"({"eligible":true,"use":false})");
    shell.add_profile(game("survival", "Survival"));
    shell.add_profile(game("creative", "Creative"));
    const auto saves = dori_core::instance::saves_dir(data, "survival");
    write_file(saves / "Home/stats/0123.json",
               R"({"stats":{"minecraft:custom":{"minecraft:play_time":1512000,"minecraft:deaths":14,)"
               R"("minecraft:mob_kills":12345,"minecraft:jump":2500000,"minecraft:walk_one_cm":150000},)"
               R"("minecraft:mined":{"minecraft:stone":900,"minecraft:dirt":100}}})");
    write_file(dori_core::instance::saves_dir(data, "creative") / "Flat/level.dat", "x");
    auto& server = shell.world.server;
    server.route("GET", "/v1/discord/status", Reply::json(R"({"linked":true,"discordName":"steve"})"));
    server.route("GET", "/v1/staffpanel/launcher-status",
                 Reply::json(R"({"team":"ops","enrolled":true,"signedIn":true,"lastSignInAt":1709647629250})"));
  }

  Ui& ui() { return shell.ui(); }
  void sign_in(const std::vector<MinecraftSession>& accounts) {
    dori_net::auth::session::AccountStore store(shell.app->env());
    for (const auto& a : accounts) dori_net::auth::session::remember_session(store, a);
    dori_net::auth::session::switch_account(store, accounts.front().uuid);
    shell.app->state().borrow_mut()->account = accounts.front();
  }
  // The page shown, its background work done and its entrance over.
  NodeId open() {
    shell.app->navigate(ui(), "account");
    EXPECT_TRUE(shell.world.pulse_until([&] { return !shell.app->state().borrow()->leaving_page; }));
    EXPECT_TRUE(shell.world.settle());
    shell.world.pulses(2);
    EXPECT_TRUE(shell.world.pulse_until([&] { return !finite_motion_under(ui(), shell.handles.window_root); }));
    ui().layout();
    return shell.shown_page();
  }
  bool shows(const std::string& text) {
    const std::vector<std::string> all = shell.texts();
    return std::find(all.begin(), all.end(), text) != all.end();
  }
  // The first node showing the text, in the window or a popup above it.
  NodeId find(const std::string& text) {
    if (const auto hit = shell.find_text(shell.handles.window_root, text)) return *hit;
    for (const NodeId layer : ui().windows()[shell.handles.window].layers) {
      if (const auto hit = shell.find_text(layer, text)) return *hit;
    }
    return NodeId{};
  }
};

TEST(AccountPage, ThePlayerTheirFiguresAndConnections) {
  AccountWorld w;
  // The start's warm-up holder gone first: the window is described without it,
  // however many frames the waits below take.
  ASSERT_TRUE(w.shell.warm_up_over());
  w.sign_in({player("0123456789abcdef0123456789abcdef", "Steve")});
  const NodeId page = w.open();
  EXPECT_EQ(w.shell.app->state().borrow()->page, "account");
  for (const char* text :
       {"Steve", "Show OG badge", "Java Edition", "Microsoft account", "Online  \u00b7  Dori player since March 2024",
        "Open Locker", "Invite friends", "Copy UUID", "Time played", "15h 5m", "Sessions", "47", "Longest session",
        "4h 20m", "Dori Coins", "-", "Most played", "Survival", "12h 5m", "Creative", "3h 0m", "Wearing", "Locker",
        "No cloak", "No wings", "No aura", "Connections", "Session valid until Jan 1, 00:00", "Linked as steve",
        "Staff panel", "Signed in \u00b7 last sign-in Mar 5, 14:07", "Sign out of staff panel", "Sign out",
        "Singleplayer", "From your worlds' Minecraft statistics", "Play time", "21h 0m", "Worlds", "2", "Mobs killed",
        "12.3K", "Deaths", "14", "Distance", "1.5 km", "Blocks mined", "1000", "Jumps", "2.5M"}) {
    EXPECT_TRUE(w.shows(text)) << text;
  }
  EXPECT_FALSE(w.shows("Reading world statistics..."));
  EXPECT_FALSE(w.shows("Checking..."));

  // The tiles share the pane's width in as many columns as fit.
  const std::vector<NodeId> tiles = w.ui().lookup_all(page, ".stat-tile");
  ASSERT_EQ(tiles.size(), 7u);
  const NodeId pane = *w.ui().node(tiles.front())->parent;
  const auto fit = profile::fit_columns(w.ui().node(pane)->width);
  ASSERT_TRUE(fit);
  for (const NodeId tile : tiles) EXPECT_NEAR(w.ui().bounds_in_scene(tile).width, fit->tile_width, 0.5);

  expect_description(without_breathing(w.ui().window_info(w.shell.handles.window)), "account_page_1240x790");
  w.ui().set_fixed_clock(0);
  EXPECT_TRUE(dori_ui::testing::matches_golden(
      dori_ui::testing::paint_surface(w.ui(), w.shell.handles.window)->snapshot(), "account_page_x1"));
}

// The page's records are read and the badge choice written beside the UI
// thread: with the small-record allowances refused the guard fails the test
// at any file touched there, while the page is opened, each click acts and
// its answer lands. The page's layout shows at once, the values once read;
// a click shows at once and a save that fails is put back, said so.
TEST(AccountPage, TheOgBadgeAndCopyingTheUuid) {
  DORI_SKIP_WITHOUT_GUARDS();
  AccountWorld w;
  w.sign_in({player("0123456789abcdef0123456789abcdef", "Steve")});
  const auto box = [&] { return w.find("Show OG badge"); };
  const auto badge = [&] { return w.ui().children(*w.ui().node(box())->parent).front(); };
  const auto in_use = [&] { return dori_core::data::badges::og_in_use(w.shell.data_dir()); };
  const struct {
    const char* what;
    std::function<void()> act;
    std::function<void()> at_once;  // before the worker's answer lands
    std::function<void()> after;
  } steps[] = {
      {"the page opened", [&] { w.shell.app->navigate(w.ui(), "account"); },
       [&] {
         EXPECT_TRUE(w.shows("Time played"));
         EXPECT_FALSE(w.shows("Show OG badge")) << "the badge file is not read yet";
       },
       [&] {
         for (const char* text : {"Show OG badge", "Online  \u00b7  Dori player since March 2024", "15h 5m", "47",
                                  "4h 20m", "Survival", "12h 5m", "Creative", "3h 0m"}) {
           EXPECT_TRUE(w.shows(text)) << text;
         }
         EXPECT_EQ(w.ui().node(badge())->opacity, 0.45);
         EXPECT_FALSE(widgets::is_selected(w.ui(), box()));
       }},
      {"the badge shown", [&] { w.ui().activate(box()); },
       [&] { EXPECT_EQ(w.ui().node(badge())->opacity, 1.0); },
       [&] {
         EXPECT_TRUE(in_use());
         EXPECT_TRUE(widgets::is_selected(w.ui(), box()));
         EXPECT_TRUE(w.shows("OG badge on - others see it within a minute"));
       }},
      {"the badge hidden", [&] { w.ui().activate(box()); },
       [&] { EXPECT_EQ(w.ui().node(badge())->opacity, 0.45); },
       [&] {
         EXPECT_FALSE(in_use());
         EXPECT_TRUE(w.shows("Normal badge again"));
       }},
      {"a save that fails",
       [&] {
         const std::filesystem::path file = w.shell.data_dir() / "config/og-badge.json";
         std::filesystem::remove(file);
         std::filesystem::create_directories(file / "in-the-way");
         w.ui().activate(box());
       },
       [&] { EXPECT_EQ(w.ui().node(badge())->opacity, 1.0); },
       [&] {
         EXPECT_FALSE(widgets::is_selected(w.ui(), box())) << "put back";
         EXPECT_EQ(w.ui().node(badge())->opacity, 0.45);
         EXPECT_TRUE(w.shows("Your badge choice couldn't be saved. Please try again."));
       }},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    {
      const auto mark = dori::thread::mark_ui_thread();
      const dori::thread::RefuseAllowances every_file;
      step.act();
      step.at_once();
      EXPECT_TRUE(w.shell.world.pulse_until([&] { return !w.shell.app->state().borrow()->leaving_page; }));
      EXPECT_TRUE(w.shell.world.settle());
    }
    step.after();  // the test reads the file itself
  }

  w.ui().fire_action(w.find("Copy UUID"));
  EXPECT_EQ(dori_ui::clipboard::get_text(w.ui().clipboard()), "0123456789abcdef0123456789abcdef");
  EXPECT_TRUE(w.shows("UUID copied"));
}

TEST(AccountPage, NotEligibleShowsTheTwoBadgesAndARecordlessStatus) {
  AccountWorld w;
  std::filesystem::remove(w.shell.data_dir() / "config/og-badge.json");
  std::filesystem::remove(dori_core::settings::PlayTime::path(w.shell.data_dir()));
  w.sign_in({player("0123456789abcdef0123456789abcdef", "Steve")});
  w.open();
  EXPECT_FALSE(w.shows("Show OG badge"));
  EXPECT_TRUE(w.shows("Online"));
  EXPECT_TRUE(w.shows("Play a profile and it shows up here."));
  EXPECT_TRUE(w.shows("0m"));
}

// The hero's status is the launcher's: "Offline" with a grey dot while the
// offline banner says so, whether the page was built before or during it,
// and "Online" again once the network is back.
TEST(AccountPage, TheStatusFollowsTheLauncherOnlineAndOffline) {
  AccountWorld w;
  w.sign_in({player("0123456789abcdef0123456789abcdef", "Steve")});
  const std::string since = "  \u00b7  Dori player since March 2024";
  const auto status_is = [&](const std::string& word) {
    return w.shell.world.pulse_until([&] {
      const NodeId status = w.find(word + since);
      if (!w.ui().live(status)) return false;
      const auto dot = w.ui().node(status)->kind.get<dori_ui::node::LabelData>()->graphic;
      return dot && w.ui().has_class(*dot, "status-dot-off") == (word == "Offline");
    });
  };
  struct Step {
    const char* what;
    bool up;
    bool build;  // the page opened again after the change
    const char* word;
  };
  w.open();
  for (const Step& step : {Step{"built online", true, false, "Online"}, Step{"offline while shown", false, false, "Offline"},
                           Step{"online again", true, false, "Online"}, Step{"built offline", false, true, "Offline"},
                           Step{"back online", true, false, "Online"}}) {
    w.shell.world.network(step.up);
    if (step.build) w.open();
    EXPECT_TRUE(status_is(step.word)) << step.what;
    EXPECT_FALSE(w.shows((step.up ? "Offline" : "Online") + since)) << step.what;
  }
}

// The staff panel's sign-out: asked first, the button off while it runs;
// a failure says so on the button, a success shows the status asked again.
TEST(AccountPage, SigningOutOfTheStaffPanel) {
  AccountWorld w;
  w.sign_in({player("0123456789abcdef0123456789abcdef", "Steve")});
  auto& server = w.shell.world.server;
  server.route("POST", "/v1/staffpanel/launcher-signout", Reply::json(R"({"error":"down"})", 503));
  w.open();
  const auto confirm = [&](const std::string& button) {
    w.ui().fire_action(w.find(button));
    ASSERT_TRUE(w.shows("Sign out of the staff panel?"));
    ASSERT_TRUE(w.shows("Your session ends and your passkeys, password, pattern and authenticator for the panel are "
                        "removed. Next time you open " +
                        server.base_url().substr(7) + " you get a new code here and set it up again - on any device."));
    w.ui().fire_action(w.find("OK"));
  };
  confirm("Sign out of staff panel");
  const NodeId button = w.find("Sign out of staff panel");
  EXPECT_TRUE(w.ui().node(button)->disabled) << "off while the sign-out runs";
  ASSERT_TRUE(w.shell.world.settle());
  EXPECT_TRUE(w.shows("Couldn't sign out - try again"));
  EXPECT_FALSE(w.ui().node(w.find("Couldn't sign out - try again"))->disabled);

  server.route("POST", "/v1/staffpanel/launcher-signout", Reply::json("{}"));
  server.route("GET", "/v1/staffpanel/launcher-status",
               Reply::json(R"({"team":"ops","enrolled":true,"signedIn":false,"lastSignInAt":1709647629250})"));
  confirm("Couldn't sign out - try again");
  ASSERT_TRUE(w.shell.world.settle());
  EXPECT_TRUE(w.shows("Set up \u00b7 last sign-in Mar 5, 14:07"));
  EXPECT_TRUE(w.shows("Sign out of staff panel"));
  EXPECT_EQ(server.count("POST", "/v1/staffpanel/launcher-signout"), 2u);
}

// A page left for another fades out; at the fade's end it is out of the
// window. The Account and Servers pages asked: they are freed over the
// frames after, every node of theirs; a page that did not ask goes at once.
TEST(AccountPage, APageThatAskedIsFreedOverTheFramesAfterItsFade) {
  AccountWorld w;
  w.sign_in({player("0123456789abcdef0123456789abcdef", "Steve")});
  struct Case {
    const char* from;
    const char* to;
    bool in_steps;
  };
  for (const Case& c : {Case{"account", "servers", true}, Case{"servers", "account", true},
                        Case{"coins", "account", false}}) {
    w.shell.app->navigate(w.ui(), c.from);
    ASSERT_TRUE(w.shell.settle_motion()) << c.from;
    const NodeId old = w.shell.shown_page();
    std::vector<NodeId> nodes{old};
    for (std::size_t i = 0; i < nodes.size(); ++i) {
      for (const NodeId child : w.ui().node(nodes[i])->children) nodes.push_back(child);
    }
    ASSERT_GT(nodes.size(), 1u) << c.from;
    w.shell.app->navigate(w.ui(), c.to);
    EXPECT_EQ(w.shell.app->state().borrow()->leaving_page->node, old) << c.from;
    ASSERT_TRUE(w.shell.world.pulse_until([&] { return !w.shell.app->state().borrow()->leaving_page; }));
    EXPECT_FALSE(w.ui().window_of(old)) << c.from << ": out of the window at the fade's end";
    EXPECT_EQ(w.ui().live(old), c.in_steps) << c.from;
    EXPECT_EQ(app::subtrees_to_free(w.ui()), c.in_steps ? 1u : 0u) << c.from;
    ASSERT_TRUE(w.shell.world.pulse_until([&] { return app::subtrees_to_free(w.ui()) == 0; }));
    for (const NodeId id : nodes) EXPECT_FALSE(w.ui().live(id)) << c.from << " " << id;
  }
}

// Sign out: the confirmation's OK removes the account; the other saved one
// takes its place, and with none left the page is Home.
TEST(AccountPage, SigningOutLeavesTheNextAccountThenNone) {
  AccountWorld w;
  w.sign_in({player("aaaa", "Steve"), player("bbbb", "Alex")});
  w.open();
  const auto sign_out = [&] {
    w.ui().fire_action(w.find("Sign out"));
    ASSERT_TRUE(w.shows("Sign out of " + w.shell.app->account()->username + "?"));
    w.ui().fire_action(w.find("OK"));
    ASSERT_TRUE(w.shell.world.settle());
  };
  sign_out();
  ASSERT_TRUE(w.shell.app->account());
  EXPECT_EQ(w.shell.app->account()->uuid, "bbbb");
  EXPECT_EQ(w.shell.app->state().borrow()->page, "home");

  w.open();
  EXPECT_TRUE(w.shows("Alex"));
  sign_out();
  EXPECT_FALSE(w.shell.app->account());
  w.shell.app->navigate(w.ui(), "account");
  EXPECT_EQ(w.shell.app->state().borrow()->page, "home") << "signed out, the account page is Home";
  for (const auto& window : w.ui().windows()) EXPECT_NE(window.spec.title, "Sign in with Microsoft");
}

}  // namespace
}  // namespace dori_launcher::testing
