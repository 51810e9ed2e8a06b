// A new player's first minutes in the real window (run under Xvfb, with
// openbox): an empty home with no network (every service and the
// connectivity probe on loopback ports nobody listens on), then the network
// back with the loopback sign-in chain and the launcher's own service.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "dori/core/endpoints.hpp"
#include "dori/core/instance/instance.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/system/connectivity.hpp"
#include "dori/testsupport/executables.hpp"
#include "dori/testsupport/service_world.hpp"
#include "dori/testsupport/signin_fixture.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "live/live_shell.hpp"
#include "live/sign_in_window.hpp"
#include "live/walk_shots.hpp"
#include "x_window.hpp"

namespace dori_launcher::testing {
namespace {

namespace signin = dori::testsupport::signin;

// Every service at `base`, the probe at `probe`, sign-in with the fake's id.
void install_services(const std::string& base, const std::string& probe) {
  dori_core::endpoints::Endpoints endpoints = loopback(base);
  endpoints.connectivity_probes = {probe};
  endpoints.microsoft_client_id = signin::kClientId;
  dori_core::endpoints::install(endpoints);
}

std::string play_text_now(const dori_ui::app::Wake& wake) {
  std::string text;
  EXPECT_TRUE(on_ui(wake, [&](Ui& u) { text = play_text(u); }));
  return "Play reads \"" + text + "\"";
}

// The first start offline: the default profile's Fabric API can't come, the
// welcome card opens under the offline banner; "Skip for now" leaves Home
// offline with the Getting-started card, which its close takes away. The
// network comes back: "Try again" closes the banner, Play opens the sign-in
// window, the code signs in and Home lists the friend.
// With DORI_WALK_SHOTS naming a folder, each step leaves a picture there.
TEST(LiveNewUser, TheNewUserRoad) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  const WindowManager manager;
  if (!manager.running() || !manager.ready()) GTEST_SKIP() << "no openbox (scripts/install-deps installs it)";
  ProbePort probe;
  LiveShell shell(probe.address(), true);
  LiveShell::World& world = shell.world();
  signin::serve_chain(world.server);
  serve_device_code(world.server);
  // The launcher's service checks the sign-in through the session server.
  world.server.route("POST", "/session/minecraft/join", dori::testsupport::Reply::text("", 204));
  dori::testsupport::ServiceWorld service;
  service.server().route(
      "GET", "/v1/social/state",
      dori::testsupport::Reply::json(
          R"({"me":{"uuid":"0123abcd","username":"Steve","invisible":false},"friends":[)"
          R"({"uuid":"pppppppppppppppppppppppppppppp01","username":"Aspen","online":true,)"
          R"("activity":{"kind":"launcher"}}],)"
          R"("incoming":[],"outgoing":[],"blocked":[],"seq":5})"));
  dori::testsupport::write_file(world.home.data_dir() / "config/network.json",
                                R"({"serverUrl": ")" + service.base_url() + "\"}");
  install_services("http://127.0.0.1:1", probe.address());

  shell.run([&](const dori_ui::app::Wake& wake, const std::string& window) {
    // Offline, the default profile's Fabric API can't be fetched: one dialog.
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) { return in_layers(u, "Fabric API").has_value(); }));
    snap(wake, "01-first-start-offline");
    click_when_still(wake, window, [](Ui& u) { return in_layers(u, "OK"); });
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) { return !in_layers(u, "Fabric API"); }));
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) { return in_window_or_dialog(u, "Skip for now").has_value(); }))
        << "no welcome card";
    ASSERT_TRUE(until_on_ui(wake, [](Ui&) { return dori_system::connectivity::is_offline(); }))
        << "the start never found itself offline";
    snap(wake, "02-welcome-offline");
    click_when_still(wake, window, [](Ui& u) { return in_window_or_dialog(u, "Skip for now"); });
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) { return !app::app()->overlay_open(u); })) << "the welcome card stayed";
    // The first run settled both menu looks before the card; the card's
    // close brought the Getting-started card, once.
    const auto config = world.home.data_dir() / "config";
    EXPECT_NE(dori::testsupport::read_or_empty(config / "dori-screens.json").find("\"chosen\": true"), std::string::npos);
    EXPECT_EQ(dori::testsupport::read_or_empty(config / "menu-theme.json"), R"({"theme":"glass","chosen":true})");
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) { return find_text(u, content_host(), "Getting started").has_value(); }))
        << "no Getting-started card";
    EXPECT_TRUE(std::filesystem::exists(config / "getting-started-shown"));
    snap(wake, "02b-getting-started");
    click_when_still(wake, window, [](Ui& u) -> std::optional<NodeId> {
      const auto cards = u.lookup_all(content_host(), ".warm-up-holder");
      if (cards.empty()) return std::nullopt;
      return u.lookup_all(cards.front(), ".icon-button-flat").front();
    });
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) { return u.lookup_all(content_host(), ".warm-up-holder").empty(); }));
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) { return play_text(u) == "SIGN IN"; }));
    EXPECT_EQ(dori_core::instance::list(world.home.data_dir()).size(), 1u) << "the default profile";
    snap(wake, "03-home-offline");

    // The network comes back.
    install_services(world.server.base_url(), probe.address());
    ASSERT_TRUE(probe.open());
    click_when_still(wake, window, [](Ui& u) -> std::optional<NodeId> {
      const auto retry = u.lookup_all(app::app()->shell_handles().window_root, ".offline-retry");
      if (retry.empty()) return std::nullopt;
      return retry.front();
    });
    ASSERT_TRUE(until_on_ui(wake, [](Ui&) { return !dori_system::connectivity::is_offline(); }))
        << "still offline after Try again";
    snap(wake, "04-home-online");

    click_when_still(wake, window, [](Ui&) -> std::optional<NodeId> {
      return app::app()->shell_handles().launch_bar->play;
    });
    ASSERT_NO_FATAL_FAILURE(sign_in_with_the_code(wake, "05-sign-in", "06-sign-in-code"));
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) { return play_text(u) == "PLAY"; })) << play_text_now(wake);
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) { return find_text(u, content_host(), "Aspen").has_value(); }))
        << "Home never listed the friend online";
    snap(wake, "07-home-signed-in");
  });
}

}  // namespace
}  // namespace dori_launcher::testing
