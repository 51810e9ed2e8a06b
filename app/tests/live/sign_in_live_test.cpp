// Signing in through the real windows on an X server (run under Xvfb), with
// config/endpoints.json at the loopback Microsoft, Xbox and Minecraft
// fakes: Play while signed out opens the sign-in window; the code road signs
// in once the fake approves, the browser road once the test, as the
// browser, comes back to the loopback listener; the account page's Sign out
// returns to Home.

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "dori/core/endpoints.hpp"
#include "dori/core/instance/instance.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/shell/launch_bar.hpp"
#include "dori/net/auth/session.hpp"
#include "dori/spawn.hpp"
#include "dori/testsupport/executables.hpp"
#include "dori/testsupport/loopback_endpoints.hpp"
#include "dori/testsupport/scoped_env.hpp"
#include "dori/testsupport/signin_fixture.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "live/live_shell.hpp"
#include "live/saved_account.hpp"
#include "live/sign_in_window.hpp"

namespace dori_launcher::testing {
namespace {

namespace fs = std::filesystem;
namespace signin = dori::testsupport::signin;
using dori::testsupport::Reply;
using Clock = std::chrono::steady_clock;

// The launcher's endpoints file with every service, the two Microsoft
// hosts among them, on the fixture server, and the fake application id;
// the start reads it into the endpoints record.
void point_endpoints_at(const fs::path& data, const std::string& base) {
  // The file must be on disk before the next line runs, because load reads it back from the same
  // directory.
  dori::testsupport::write_loopback_endpoints(data, base, {{"microsoftClientId", signin::kClientId}});
  dori_core::endpoints::install(dori_core::endpoints::load(data));
}

// The node is looked up on the UI thread, while the click goes through the X window from the
// test's thread. A failed ASSERT here leaves only this helper, not the test that called it.
void click_play(const dori_ui::app::Wake& wake, const std::string& main_window) {
  NodeId play;
  ASSERT_TRUE(on_ui(wake, [&](Ui&) { play = app::app()->shell_handles().launch_bar->play; }));
  click(wake, main_window, play);
}

// Reads the account file afresh through a store of its own on each call, so it reports what was
// saved and not what the running launcher holds in memory. The ids come back in the order the
// store lists them.
std::vector<std::string> stored_accounts(const fs::path& data) {
  dori_core::Env env;
  env.data_dir = data;
  dori_net::auth::session::AccountStore store(env);
  std::vector<std::string> out;
  for (const auto& a : dori_net::auth::session::load_accounts(store).accounts) out.push_back(a.uuid);
  return out;
}

// Waits until account.json holds exactly these accounts (it is written off
// the UI thread); false after 60 s.
bool until_stored(const fs::path& data, const std::vector<std::string>& uuids) {
  const auto end = Clock::now() + std::chrono::seconds(60);
  // Whole vectors are compared, so order and duplicates count, and an empty list waits for a file
  // without accounts. The check comes before the deadline test, so the file is read at least once.
  while (stored_accounts(data) != uuids) {
    if (Clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// Member order matters: members are destroyed in reverse, so PATH is restored first, then the
// script directory goes, then the shell, and the probe port last. The shell sits behind a pointer
// because it can only be built once the probe is open and has an address.
struct SignInLive {
  ProbePort probe;
  std::unique_ptr<LiveShell> shell;
  dori::testsupport::TempDir bin;
  std::optional<dori::testsupport::ScopedEnv> path;

  SignInLive() {
    // EXPECT and not ASSERT, since ASSERT returns from the function and cannot be used in a
    // constructor.
    EXPECT_TRUE(probe.open());
    shell = std::make_unique<LiveShell>(probe.address());
    LiveShell::World& world = shell->world();
    dori_core::instance::Instance profile;
    profile.id = "live";
    profile.name = "Live";
    profile.mc_version = "1.21.4";
    EXPECT_TRUE(dori_core::instance::Instance::save(world.home.data_dir(), profile));
    point_endpoints_at(world.home.data_dir(), world.server.base_url());
    signin::serve_chain(world.server);
    // The browser: xdg-open records what it is asked to open.
    dori::testsupport::write_script(bin.path(), "xdg-open",
                                    "printf '%s\\n' \"$1\" >> '" + (bin / "opened").string() + "'");
    // The script directory comes first so that its xdg-open is found before an installed one; the
    // system directories stay so that tools the tests spawn, such as xdotool, are still found.
    path.emplace("PATH", bin.path().string() + ":/usr/bin:/bin");
  }
  fs::path data() { return shell->world().home.data_dir(); }
  std::vector<std::string> opened() {
    // The script creates the file on its first call, so a missing file means nothing was opened
    // yet.
    const fs::path file = bin / "opened";
    return fs::exists(file) ? dori::testsupport::recorded_args(file) : std::vector<std::string>{};
  }
};

TEST(LiveSignIn, PlayOpensTheSignInWindowAndTheCodeSignsIn) {
  // Checked before the fixture is built, so without a display no launcher or server is set up.
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  SignInLive live;
  auto& server = live.shell->world().server;
  serve_device_code(server);

  live.shell->run([&](const dori_ui::app::Wake& wake, const std::string& main_window) {
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) { return play_text(u) == "SIGN IN"; }));
    click_play(wake, main_window);
    const std::optional<std::string> browser_form = sign_in_window();
    ASSERT_TRUE(browser_form) << "Play opened no sign-in window";
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) { return u.live(in_sign_in(u, "Sign in to play.")); }));

    const auto clicked = Clock::now();
    click_in_sign_in(wake, *browser_form, [](Ui& u) { return in_sign_in(u, "Trouble? Use a code instead"); });
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) { return u.live(in_sign_in(u, "YOUR SIGN-IN CODE")); }))
        << "no device-code window";
    // Both windows carry the same title, so the first one's X id is passed in to be skipped;
    // otherwise the browser form could be taken for the code window.
    ASSERT_TRUE(sign_in_window(*browser_form)) << "the device-code window is not on the screen";
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) { return u.live(in_sign_in(u, "ABCD-EFGH")); }))
        << "the code never showed";
    // Both conditions are needed: a closed window alone could also be a sign-in that was given up.
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) { return !open_sign_in(u) && app::app()->account().has_value(); }))
        << "the approval did not sign in";
    const double took = std::chrono::duration<double>(Clock::now() - clicked).count();
    std::printf("device code from the click to signed in: %.2f s (of it, Microsoft's two polls: 4 s)\n", took);
    // The first poll gets authorization_pending and the second the tokens. A count of 3 would mean
    // polling went on after the approval.
    EXPECT_EQ(server.count("POST", signin::kTokenPath), 2u) << "approved on the second poll";
    EXPECT_TRUE(until_stored(live.data(), {"0123abcd"})) << "account.json does not hold the account";
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) { return play_text(u) == "PLAY"; }));
  });
}

TEST(LiveSignIn, TheBrowsersRedirectSignsIn) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  SignInLive live;
  auto& server = live.shell->world().server;
  server.route("POST", signin::kTokenPath, [](const dori::testsupport::RecordedRequest& r) {
    // param reads a query string, so the form body gets a leading "?": "code=browser-code&..."
    // becomes "?code=browser-code&...". Any other code gets a 400, so only the redirect sent below
    // can complete the sign-in.
    return signin::param("?" + r.body, "code") == "browser-code"
               ? Reply::json(R"({"access_token":"ms-token","refresh_token":"ms-refresh"})")
               : Reply::json(R"({"error":"invalid_grant"})", 400);
  });

  live.shell->run([&](const dori_ui::app::Wake& wake, const std::string& main_window) {
    click_play(wake, main_window);
    const std::optional<std::string> form = sign_in_window();
    ASSERT_TRUE(form);
    click_in_sign_in(wake, *form, [](Ui& u) {
      // An empty NodeId is not live, so click_in_sign_in keeps polling until the window and its
      // button exist.
      const std::optional<std::size_t> window = open_sign_in(u);
      const auto found = window ? u.lookup_all(u.windows()[*window].root, ".primary-button") : std::vector<NodeId>{};
      return found.empty() ? NodeId{} : found.front();
    });
    const auto end = Clock::now() + std::chrono::seconds(60);
    while (live.opened().empty() && Clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Exactly one line is expected, so a browser opened twice fails too, and the index below is
    // never used on an empty list.
    ASSERT_EQ(live.opened().size(), 1u) << "xdg-open was never asked";
    const std::string authorize = live.opened()[0];
    EXPECT_TRUE(authorize.starts_with(server.url("/consumers/oauth2/v2.0/authorize?"))) << authorize;
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) { return u.live(in_sign_in(u, "Waiting for Microsoft...")); }));

    const int port = signin::port_of(authorize);
    // A browser may ask for an icon by itself. The request must get a 404 without ending the wait,
    // as the real redirect to the same port follows.
    const std::string icon = signin::http_get(port, "/favicon.ico");
    EXPECT_EQ(icon, "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(icon.size(), 64u);
    // The state is echoed from the authorize address, as the provider would do, to tie the
    // redirect to this sign-in attempt.
    const std::string page =
        signin::http_get(port, "/?code=browser-code&state=" + signin::param(authorize, "state"));
    EXPECT_NE(page.find("<h1>You're signed in</h1>"), std::string::npos) << page;
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) { return !open_sign_in(u) && app::app()->account().has_value(); }));
    EXPECT_TRUE(until_stored(live.data(), {"0123abcd"})) << "account.json does not hold the account";
  });
}

TEST(LiveSignIn, TheAccountPagesSignOutReturnsHome) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  SignInLive live;
  // Saved before run, so that the launcher finds the account when it starts.
  save_signed_in_player(live.data());
  live.shell->run([&](const dori_ui::app::Wake& wake, const std::string& main_window) {
    ASSERT_TRUE(until_on_ui(wake, [](Ui&) { return app::app()->account().has_value(); })) << "the saved account";
    ASSERT_TRUE(on_ui(wake, [](Ui& u) { app::app()->navigate(u, "account"); }));
    const auto find_in_main = [](const std::string& text) {
      // The text is captured by value because the returned finder outlives the parameter. The
      // finder tries the window's root first and then its layers, so one helper serves both the
      // page and the confirmation.
      return [text](Ui& u) -> NodeId {
        const auto& handles = app::app()->shell_handles();
        if (const auto hit = find_text(u, handles.window_root, text)) return *hit;
        for (const NodeId layer : u.windows()[handles.window].layers) {
          if (const auto hit = find_text(u, layer, text)) return *hit;
        }
        return NodeId{};
      };
    };
    const auto click_at_rest = [&](const std::function<NodeId(Ui&)>& find) {
      NodeId node;
      // The node is looked up again on each poll, so a page rebuilt meanwhile does not leave a
      // stale id, and the click waits until the node has stopped moving.
      ASSERT_TRUE(until_on_ui(wake, [&](Ui& u) {
        if (finite_motion_under(u, app::app()->shell_handles().window_root)) return false;
        node = find(u);
        return u.live(node);
      }));
      click(wake, main_window, node);
    };
    // The button at the card's foot may be below the fold: scrolled to first.
    ASSERT_TRUE(until_on_ui(wake, [&](Ui& u) { return u.live(find_in_main("Sign out")(u)); }));
    // A node can be live while scrolled out of view, where a pointer click would miss it; 1.0 is
    // the bottom of each pane.
    ASSERT_TRUE(on_ui(wake, [&](Ui& u) {
      for (const NodeId pane : u.lookup_all(app::app()->shell_handles().content_host, ".scroll-pane")) {
        u.set_vvalue(pane, 1.0);
      }
    }));
    click_at_rest(find_in_main("Sign out"));
    ASSERT_TRUE(until_on_ui(wake, [&](Ui& u) { return u.live(find_in_main("Sign out of Steve?")(u)); }));
    click_at_rest(find_in_main("OK"));
    // The account must be gone and the page changed, as either could happen before the other.
    ASSERT_TRUE(until_on_ui(wake, [](Ui&) {
      const app::AppPtr a = app::app();
      return !a->account() && a->state().borrow()->page == "home";
    })) << "not Home after the sign-out";
    // The account was loaded from disk at the start, so an empty list here shows that the sign-out
    // reached the file.
    EXPECT_TRUE(until_stored(live.data(), {})) << "account.json still holds the account";
  });
}

}  // namespace
}  // namespace dori_launcher::testing
