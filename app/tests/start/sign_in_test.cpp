// The sign-in check in front of an action and the silent sign-in at start,
// against a loopback Microsoft, Xbox and Minecraft.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "dori/launcher/app/account.hpp"
#include "dori/launcher/app/sign_in.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/toast.hpp"
#include "dori/net/core/context.hpp"
#include "dori/net/social/social.hpp"
#include "dori/net/auth/session.hpp"
#include "dori/system/connectivity.hpp"
#include "start/shell_fixture.hpp"

namespace dori_launcher::testing {
namespace {

using dori::testsupport::Reply;
using dori_net::auth::session::MinecraftSession;
namespace flow = dori_net::auth::flow;
namespace session = dori_net::auth::session;

// In milliseconds, the unit of access_token_expires_at_epoch_millis, so an expiry can be written
// as now plus a multiple of it.
constexpr std::int64_t kHour = 3'600'000;
// Serves both as the route token_reply answers on and as the key for server.count, so a count of 0
// proves that no refresh was asked for.
constexpr const char* kTokenPath = "/consumers/oauth2/v2.0/token";

// The access token is "old-token" for whatever uuid is given, while the fixture's sign-in chain
// hands out "new-token". Comparing the two tells a session that was kept from one that was
// renewed.
MinecraftSession account(const std::string& uuid, std::int64_t expires_at) {
  MinecraftSession s;
  s.uuid = uuid;
  s.username = "Player-" + uuid;
  s.minecraft_access_token = "old-token";
  s.access_token_expires_at_epoch_millis = expires_at;
  s.microsoft_refresh_token = "refresh-" + uuid;
  return s;
}

// The two bounds differ in kind. An action needs strictly more than 6 hours, so exactly 6 hours is
// not fresh, while exactly 30 seconds already counts as expiring soon. A token with 31 seconds
// left is neither: the start keeps it, an action renews it.
TEST(SignInMargins, SixHoursBeforeAnActionThirtySecondsAtStart) {
  constexpr std::int64_t now = 1'700'000'000'000;
  struct Case {
    const char* name;
    std::int64_t now;
    std::int64_t expires_at;
    bool fresh_for_action;
    bool expires_soon;
  };
  // The rows sit a second either side of each bound and on the bound itself. The last row has now
  // at 0 and 6 hours plus 1 ms left, so a single millisecond over the margin is enough.
  const Case cases[] = {
      {"6 h + 1 s left", now, now + 6 * kHour + 1000, true, false},
      {"exactly 6 h left", now, now + 6 * kHour, false, false},
      {"6 h - 1 s left", now, now + 6 * kHour - 1000, false, false},
      {"31 s left", now, now + 31'000, false, false},
      {"exactly 30 s left", now, now + 30'000, false, true},
      {"29 s left", now, now + 29'000, false, true},
      {"expired", now, now - 1, false, true},
      {"clock before 1970 counts as 0", 0, 6 * kHour + 1, true, false},
  };
  for (const Case& c : cases) {
    const MinecraftSession s = account("a", c.expires_at);
    EXPECT_EQ(app::fresh_for_action(s, c.now), c.fresh_for_action) << c.name;
    EXPECT_EQ(app::session_expires_soon(s, c.now), c.expires_soon) << c.name;
  }
}

// A start world whose sign-in services answer from its fixture server.
class SignIn : public ::testing::Test {
 protected:
  // Installs the endpoints and the answers of the sign-in chain after the token step. The token
  // endpoint gets no route here: a test that expects a refresh chooses its answer with
  // token_reply.
  SignIn() {
    auto endpoints = loopback(world_.server.base_url());
    endpoints.microsoft_client_id = "00000000-0000-0000-0000-000000000000";
    dori_core::endpoints::install(endpoints);
    world_.server.route("POST", "/user/authenticate",
                        Reply::json(R"({"Token":"xbl","DisplayClaims":{"xui":[{"uhs":"h1"}]}})"));
    world_.server.route("POST", "/xsts/authorize",
                        Reply::json(R"({"Token":"xsts","DisplayClaims":{"xui":[{"uhs":"h2"}]}})"));
    world_.server.route("POST", "/authentication/login_with_xbox",
                        Reply::json(R"({"access_token":"new-token","expires_in":86400})"));
    // Whatever account a renewal starts from, the renewed session takes its uuid from this
    // profile, so a successful refresh shows up as "aaaa" in the tests.
    world_.server.route("GET", "/minecraft/profile", Reply::json(R"({"id":"aaaa","name":"Alex"})"));
  }

  // May be called again within a test: the latest reply is the one later refreshes get.
  void token_reply(Reply reply) { world_.server.route("POST", kTokenPath, std::move(reply)); }
  static Reply granted() { return Reply::json(R"({"access_token":"ms","refresh_token":"rt-2"})"); }
  // The error code decides the outcome, not the status 400: "invalid_grant" ends the saved
  // sign-in, while "temporarily_unavailable" lets the saved account go on.
  static Reply rejected(const std::string& code) {
    return Reply::json(R"({"error":")" + code + R"(","error_description":"no"})", 400);
  }

  session::AccountStore& store() { return store_; }
  void reset() { session::save_accounts(store_, {}); }
  // Pulses until the background tasks started since `before` (the number of
  // waiting completions then) have finished.
  bool settle(std::size_t before) {
    // Take `before` ahead of starting the work. The comparison is <= and not ==, because
    // completions that were already waiting then may finish during these pulses too.
    return world_.pulse_until([before] { return dori_launcher::widgets::completions::waiting() <= before; });
  }
  // The shell built, with a service session so that no friend's-code check
  // waits for one.
  app::AppPtr build_shell() {
    app::AppPtr app = world_.build_shell();
    app->net()->core->token->set("session-1");
    return app;
  }
  // The first account listed ends up active, whichever one the remembering left so. An empty list
  // changes nothing; the check also keeps front() off an empty vector.
  void save(const std::vector<MinecraftSession>& accounts) {
    for (const MinecraftSession& a : accounts) session::remember_session(store_, a);
    if (!accounts.empty()) session::switch_account(store_, accounts.front().uuid);
  }
  std::vector<std::string> stored_uuids() {
    std::vector<std::string> out;
    for (const MinecraftSession& a : session::load_accounts(store_).accounts) out.push_back(a.uuid);
    return out;
  }

  StartWorld world_;
  // Built from world_.env(), so it must stay declared after world_: members are built in
  // declaration order and destroyed in reverse.
  session::AccountStore store_{world_.env()};
};

// Flattens the variant into one string that a table row can compare. Expired also carries the
// account that is active after the removal, or "none" when no account is left.
std::string outcome_name(const flow::ForGame& outcome) {
  if (const auto* r = std::get_if<flow::for_game::Refreshed>(&outcome)) return "refreshed " + r->session.uuid;
  if (const auto* s = std::get_if<flow::for_game::SavedAccount>(&outcome)) return "saved: " + s->notice;
  const auto& e = std::get<flow::for_game::Expired>(outcome);
  return "expired, now " + (e.active ? e.active->uuid : std::string("none"));
}

// Calls refresh_for_game directly, without the App, to show what it does to the store by itself.
// An expired sign-in is removed there, but a refreshed session is only returned: the granted row
// yields "aaaa" while the store still lists "old".
TEST_F(SignIn, RefreshBeforeAnActionByTheTokenAnswer) {
  const std::int64_t soon = dori::clock::now_millis() + kHour;
  struct Case {
    const char* name;
    Reply reply;
    bool second_account;
    bool with_refresh_token;
    std::string outcome;
    std::vector<std::string> stored_after;
  };
  const Case cases[] = {
      {"granted", granted(), false, true, "refreshed aaaa", {"old"}},
      {"invalid_grant, another account", rejected("invalid_grant"), true, true, "expired, now other", {"other"}},
      {"interaction_required, no other", rejected("interaction_required"), false, true, "expired, now none", {}},
      {"consent_required", rejected("consent_required"), false, true, "expired, now none", {}},
      {"rejected without a sign-in code", rejected("temporarily_unavailable"), false, true,
       "saved: Microsoft sign-in is down right now - starting with your saved account", {"old"}},
      {"no refresh token saved", granted(), false, false,
       "saved: Microsoft sign-in is down right now - starting with your saved account", {"old"}},
  };
  for (const Case& c : cases) {
    // Without this, rows would see each other's accounts: the "other" left by the second row would
    // become the next account in the third, which expects "none".
    reset();
    MinecraftSession old = account("old", soon);
    // The token endpoint would grant a refresh in this row, but with no refresh token the outcome
    // is the saved account all the same.
    if (!c.with_refresh_token) old.microsoft_refresh_token.reset();
    std::vector<MinecraftSession> accounts{old};
    if (c.second_account) accounts.push_back(account("other", soon + 48 * kHour));
    save(accounts);
    token_reply(c.reply);
    EXPECT_EQ(outcome_name(app::refresh_for_game(store(), old)), c.outcome) << c.name;
    // Must follow the call above, which is what removes an expired account from the store.
    EXPECT_EQ(stored_uuids(), c.stored_after) << c.name;
  }
}

TEST_F(SignIn, ExpiredSignInChainTriesTheNextAccountThenAsksToSignIn) {
  const app::AppPtr app = build_shell();
  const std::int64_t now = dori::clock::now_millis();
  std::vector<std::string> ran;
  // AccountAction is a pointer type, so element_type names the callable it points to. The same
  // action is handed over twice below, and `ran` records which account it got.
  const auto action = std::make_shared<app::AccountAction::element_type>(
      [&ran](dori_ui::ui::Ui&, const MinecraftSession& s) { ran.push_back(s.uuid); });
  token_reply(rejected("invalid_grant"));

  // The next account is fresh: the action runs with it after the removal.
  save({account("old", now + kHour), account("other", now + 48 * kHour)});
  // The App's account and the store are set separately. With 1 hour left, under the 6 hour margin,
  // the action has to wait for a refresh, which Microsoft rejects.
  app->set_account(world_.ui, account("old", now + kHour));
  app->require_signed_in(world_.ui, action);
  EXPECT_TRUE(ran.empty()) << "a refresh runs first";
  // The refresh answers through a pulse, so the action cannot have run before this point.
  ASSERT_TRUE(world_.pulse_until([&] { return !ran.empty(); }));
  EXPECT_EQ(ran, std::vector<std::string>{"other"});
  EXPECT_EQ(app->account()->uuid, "other");
  EXPECT_EQ(stored_uuids(), std::vector<std::string>{"other"});

  // The last account expires too: signed out, the action never runs.
  ran.clear();
  // The App's copy now has 1 hour left although the stored "other" was saved with 48. It is the
  // App's copy that is checked, so a refresh runs and is rejected.
  app->set_account(world_.ui, account("other", now + kHour));
  app->require_signed_in(world_.ui, action);
  ASSERT_TRUE(world_.pulse_until([&] { return !app->account(); }));
  // A few more pulses give an action queued by mistake the chance to run before the check that it
  // did not.
  world_.pulses(3);
  EXPECT_TRUE(ran.empty());
  EXPECT_TRUE(stored_uuids().empty());
}

TEST_F(SignIn, FreshTokenActsAtOnceAndAStaleOneIsRenewedFirst) {
  const app::AppPtr app = build_shell();
  const std::int64_t now = dori::clock::now_millis();
  std::vector<MinecraftSession> ran;
  const auto action = std::make_shared<app::AccountAction::element_type>(
      [&ran](dori_ui::ui::Ui&, const MinecraftSession& s) { ran.push_back(s); });
  token_reply(granted());

  // The extra minute covers the time that passes between reading `now` and the check inside
  // require_signed_in.
  app->set_account(world_.ui, account("old", now + 6 * kHour + 60'000));
  app->require_signed_in(world_.ui, action);
  ASSERT_EQ(ran.size(), 1u) << "more than 6 hours left: no refresh";
  EXPECT_EQ(ran[0].minecraft_access_token, "old-token");
  EXPECT_EQ(world_.server.count("POST", kTokenPath), 0u);

  ran.clear();
  // Exactly 6 hours at `now` can only have shrunk by the time of the check, so this is on the
  // stale side however fast the test runs.
  app->set_account(world_.ui, account("old", now + 6 * kHour));
  app->require_signed_in(world_.ui, action);
  EXPECT_TRUE(ran.empty());
  ASSERT_TRUE(world_.pulse_until([&] { return !ran.empty(); }));
  EXPECT_EQ(ran[0].uuid, "aaaa");
  EXPECT_EQ(ran[0].minecraft_access_token, "new-token");
  EXPECT_EQ(app->account()->minecraft_access_token, "new-token");
  // The test itself saved no account, so an active session appears once the refreshed one is
  // written. That may happen after the action has run, hence the wait.
  ASSERT_TRUE(world_.wait_for([&] { return session::active_session(store()).has_value(); }));
  EXPECT_EQ(session::active_session(store())->uuid, "aaaa") << "the refreshed account is stored";
}

// A token renewed before an action for the account signed in leaves the
// page as it is, so the action's answer lands on the page it started from
// (the Locker's "Skin changed" toast); a renewal that signs in another
// account builds the page again for it.
TEST_F(SignIn, ARenewalOfTheSameAccountKeepsThePageAnotherAccountBuildsItAgain) {
  const app::AppPtr app = build_shell();
  const std::int64_t now = dori::clock::now_millis();
  token_reply(granted());
  struct Case {
    const char* name;
    const char* signed_in;  // the renewal always signs in "aaaa"
    bool page_kept;
  };
  const Case cases[] = {{"the same account", "aaaa", true}, {"another account", "old", false}};
  for (const Case& c : cases) {
    app->navigate(world_.ui, "settings");
    // Pending work must be done before the page's id is taken, so that a later change of page
    // comes from the renewal.
    ASSERT_TRUE(world_.settle()) << c.name;
    const dori_ui::node::NodeId page = world_.ui.children(app->shell()).back();
    app->set_account(world_.ui, account(c.signed_in, now + kHour));
    bool ran = false;
    const auto action = std::make_shared<app::AccountAction::element_type>(
        [&ran, page, text = "Skin changed to " + std::string(c.name)](dori_ui::ui::Ui& u, const MinecraftSession&) {
          ran = true;
          // Mimics an action whose answer arrives later: the toast is made in the job's
          // completion, by which time a renewal for another account has replaced the page.
          widgets::background(
              u, [] { return true; },
              [page, text](dori_ui::ui::Ui& done, bool) {
                // The page's node may be gone when the job completes, so the toast is shown only
                // if it is still live. This is why the second case ends without a toast.
                if (done.live(page)) widgets::toast(done, page, "check", "#3DDC97", text);
              });
        });
    app->require_signed_in(world_.ui, action);
    ASSERT_TRUE(world_.pulse_until([&] { return ran; })) << c.name;
    // Lets the action's own job complete; before that, a missing toast would prove nothing.
    ASSERT_TRUE(world_.settle()) << c.name;
    EXPECT_EQ(app->account()->minecraft_access_token, "new-token") << c.name;
    EXPECT_EQ(world_.ui.live(page), c.page_kept) << c.name;
    EXPECT_EQ(world_.ui.children(app->shell()).back() == page, c.page_kept) << c.name;
    const dori_ui::node::NodeId window_root = world_.ui.windows()[app->shell_handles().window].root;
    // The searched text contains the case's name, so a toast left from the first case cannot be
    // taken for one of the second.
    EXPECT_EQ(find_text(world_.ui, window_root, "Skin changed to " + std::string(c.name)).has_value(), c.page_kept)
        << c.name;
  }
}

TEST_F(SignIn, SilentSignInRestoresTheSavedAccount) {
  const app::AppPtr app = build_shell();
  const std::int64_t now = dori::clock::now_millis();
  token_reply(granted());
  // The order matters: signing out and emptying the store come before the save, so an account
  // found afterwards can only come from the silent sign-in with the accounts given.
  const auto restore = [&](const std::vector<MinecraftSession>& saved) {
    // The sign-out's own job counts among those waited for.
    const std::size_t before = dori_launcher::widgets::completions::waiting();
    app->set_account(world_.ui, std::nullopt);
    reset();
    save(saved);
    app::attempt_silent_sign_in(app, world_.ui);
    EXPECT_TRUE(settle(before));
  };

  restore({});
  EXPECT_FALSE(app->account()) << "no account saved: stays signed out";

  restore({account("kept", now + 31'000)});
  ASSERT_TRUE(app->account());
  EXPECT_EQ(app->account()->minecraft_access_token, "old-token") << "31 s left: no refresh";
  EXPECT_EQ(world_.server.count("POST", kTokenPath), 0u);

  // Exactly 30 seconds at `now` is at most 30 at the check, so the refresh is due. The renewed
  // session must reach both the App and the store.
  restore({account("kept", now + 30'000)});
  ASSERT_TRUE(app->account());
  EXPECT_EQ(app->account()->minecraft_access_token, "new-token") << "30 s left: refreshed";
  EXPECT_EQ(session::active_session(store())->minecraft_access_token, "new-token");

  // An expired sign-in: the next saved account silently, else signed out.
  token_reply(rejected("invalid_grant"));
  // Microsoft rejects refreshes from here on, so "next" can be signed in only because its own
  // token, with 48 hours left, needs no renewal.
  restore({account("gone", now - 1), account("next", now + 48 * kHour)});
  ASSERT_TRUE(app->account());
  EXPECT_EQ(app->account()->uuid, "next");
  EXPECT_EQ(stored_uuids(), std::vector<std::string>{"next"});
  restore({account("gone", now - 1)});
  EXPECT_FALSE(app->account());
  EXPECT_TRUE(stored_uuids().empty());
}

TEST_F(SignIn, OwnSkinPrefetchIsThrottledPerAccount) {
  using std::chrono::seconds;
  std::unordered_map<std::string, dori::clock::SteadyTime> times;
  // An arbitrary origin: the steps are offsets from it, so the throttle is tested without waiting.
  const dori::clock::SteadyTime t0{};
  struct Step {
    const char* uuid;
    seconds at;
    bool due;
  };
  // For "a", 105 and 119 fall within 20 seconds of the fetch at 100, while 125 is 25 seconds after
  // it and due. A refused step does not restart the wait, or 125 would be only 6 seconds after
  // 119. The fetch at 125 does, so 144 is 19 seconds later and refused. "b" has its own time and
  // is due at 106.
  const Step steps[] = {
      {"a", seconds(100), true},  {"a", seconds(105), false}, {"b", seconds(106), true},
      {"a", seconds(119), false}, {"a", seconds(125), true},  {"a", seconds(144), false},
  };
  // prefetch_due also records the time when it says yes, so the steps depend on their order and on
  // sharing one map.
  for (const Step& s : steps) EXPECT_EQ(app::prefetch_due(times, s.uuid, t0 + s.at), s.due) << s.uuid << s.at.count();

  const app::AppPtr app = build_shell();
  app->prefetch_own_skin(world_.ui);  // signed out: nothing
  app->set_account(world_.ui, account("0123456789abcdef0123456789abcdef", dori::clock::now_millis() + 48 * kHour));
  app->prefetch_own_skin(world_.ui);
  app->prefetch_own_skin(world_.ui);
  ASSERT_TRUE(world_.wait_for([&] { return world_.server.count("GET", "/minecraft/profile") >= 1; }));
  app->set_account(world_.ui, account("fedcba9876543210fedcba9876543210", dori::clock::now_millis() + 48 * kHour));
  app->prefetch_own_skin(world_.ui);
  ASSERT_TRUE(world_.wait_for([&] { return world_.server.count("GET", "/minecraft/profile") >= 2; }));
  // Three calls while signed in, two requests: the repeat for the first account was dropped. The
  // waits above use >=, so that a surplus request fails here with its count and not as a timeout.
  EXPECT_EQ(world_.server.count("GET", "/minecraft/profile"), 2u) << "one fetch per account within 20 s";
}

TEST_F(SignIn, SignOutLeavesTheNextSavedAccountThenNone) {
  const app::AppPtr app = build_shell();
  const std::int64_t later = dori::clock::now_millis() + 48 * kHour;
  save({account("first", later), account("second", later)});
  app->set_account(world_.ui, account("first", later));
  app->navigate(world_.ui, "store");
  ASSERT_EQ(app->state().borrow()->page, "store");

  app->sign_out(world_.ui);
  // The sign-out takes effect in a pulse, and the account may be empty for a while, so it is
  // tested before its uuid is read.
  ASSERT_TRUE(world_.pulse_until([&] { return app->account() && app->account()->uuid == "second"; }));
  EXPECT_EQ(app->state().borrow()->page, "home") << "signing out on the Store shows Home";

  app->sign_out(world_.ui);
  ASSERT_TRUE(world_.pulse_until([&] { return !app->account(); }));
  EXPECT_TRUE(stored_uuids().empty());
  // The slot must hold one picture, not the old one beside the new; its class tells which it is.
  const std::vector<dori_ui::node::NodeId> picture = world_.ui.children(app->shell_handles().account_slot);
  ASSERT_EQ(picture.size(), 1u);
  EXPECT_TRUE(world_.ui.has_class(picture.front(), "on-accent-icon")) << "the signed-out picture";
}

// What the App does off the UI thread for an account (the social client's
// switch, the own skin's prefetch) is a background job, so a world that
// waits for its jobs outlives it. A switch that ran after its world had ended
// the social presence would start the presence again, and a prefetch would
// ask the next world's server and write into a data folder that is gone.
TEST_F(SignIn, AnAccountsWorkOffTheUiThreadIsAJobTheWorldWaitsFor) {
  const app::AppPtr app = build_shell();
  // Jobs from building the shell must be finished first, so that the counts below concern the
  // case's own job.
  ASSERT_TRUE(world_.settle());
  // Shared with the server's thread, which may outlive the test's body.
  const auto held = std::make_shared<std::atomic<bool>>(false);
  world_.server.route("GET", "/minecraft/profile", [held](const dori::testsupport::RecordedRequest&) {
    // The limit frees the server's thread even if a failed assertion ends the test while the
    // request is still held.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (*held && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return Reply::json(R"({"id":"0123456789abcdef0123456789abcdef","name":"Alex"})");
  });
  const auto profiles_asked = [this] { return world_.server.count("GET", "/minecraft/profile"); };
  const MinecraftSession player = account("0123456789abcdef0123456789abcdef", dori::clock::now_millis() + 48 * kHour);
  struct Case {
    const char* name;
    std::function<void()> start;
    bool asks_profile;  // its request is held until the job is seen out
    std::function<bool()> landed;
  };
  // The order matters: the first case signs in the player, and the prefetch does nothing while
  // signed out.
  const Case cases[] = {
      {"the social client's switch", [&] { app->set_account(world_.ui, player); }, false,
       [&] {
         const auto state = app->net()->social->lock_state();
         return state->game_session && state->game_session->uuid == player.uuid;
       }},
      {"the own skin's prefetch", [&] { app->prefetch_own_skin(world_.ui); }, true, [] { return true; }},
  };
  for (const Case& c : cases) {
    *held = true;
    const std::size_t asked = profiles_asked();
    // Completions with a later id belong to the case, which separates its job from earlier ones.
    const std::uint64_t before = dori_launcher::widgets::completions::last_id();
    c.start();
    if (c.asks_profile) {
      // Once the request has arrived, the job is stuck waiting for the held reply and cannot
      // finish before it is counted.
      ASSERT_TRUE(world_.wait_for([&] { return profiles_asked() == asked + 1; })) << c.name;
    }
    // No pulse runs between the start and this count, so the switch, which nothing holds back, is
    // still counted as well.
    EXPECT_EQ(dori_launcher::widgets::completions::waiting_after(before), 1u) << c.name << ": a job is out";
    *held = false;
    // Works only after the release above, since the prefetch cannot complete until its profile
    // request is answered.
    ASSERT_TRUE(world_.settle()) << c.name;
    EXPECT_TRUE(c.landed()) << c.name;
  }
}

TEST(SignInNotice, TheSavedAccountPlaysAfterTheNoticeWhenMicrosoftCannotRenewIt) {
  struct Case {
    const char* name;
    bool service_reachable;
    const char* notice;
  };
  const Case cases[] = {
      {"Microsoft refuses without a sign-in code", true,
       "Microsoft sign-in is down right now - starting with your saved account"},
      {"no connection", false, "Offline - starting with your saved account (singleplayer & LAN)"},
  };
  for (const Case& c : cases) {
    // A new shell for each case, so a notice shown in one cannot satisfy the search in the next.
    BuiltShell shell;
    auto endpoints = loopback(shell.world.server.base_url());
    endpoints.microsoft_client_id = "00000000-0000-0000-0000-000000000000";
    // A loopback port where nothing is expected to listen: the connection itself fails, and the
    // 400 reply routed below is never reached.
    if (!c.service_reachable) endpoints.microsoft_login = "http://127.0.0.1:1";
    dori_core::endpoints::install(endpoints);
    shell.world.server.route("POST", kTokenPath, Reply::json(R"({"error":"temporarily_unavailable"})", 400));
    // One hour left is under the 6 hour margin, so the action first tries a renewal, which fails
    // in both cases.
    const MinecraftSession saved = account("saved", dori::clock::now_millis() + kHour);
    shell.app->set_account(shell.ui(), saved);
    std::optional<MinecraftSession> used;
    shell.app->require_signed_in(shell.ui(), std::make_shared<app::AccountAction::element_type>(
                                                 [&used](dori_ui::ui::Ui&, const MinecraftSession& s) { used = s; }));
    ASSERT_TRUE(shell.world.pulse_until([&] { return used.has_value(); })) << c.name;
    EXPECT_EQ(used->minecraft_access_token, "old-token") << c.name << ": the token is not renewed";
    const auto texts = shell.texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), c.notice), texts.end()) << c.name;
    // The offline state belongs to the process and not to the shell, so it is cleared here before
    // another case or test runs.
    dori_system::connectivity::set_offline(false);
  }
}

}  // namespace
}  // namespace dori_launcher::testing
