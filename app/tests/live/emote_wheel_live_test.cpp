// The emote wheel in the launcher's real window on an X server (run under
// Xvfb), driven with xdotool against the loopback service: B held on Home,
// the pointer moved right of the disc's centre, B let go: the wheel is gone,
// the Home figure plays the emote and the party got one POST. Escape closes
// it without playing.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "dori/core/data/emotes/emotes.hpp"
#include "dori/core/download/download.hpp"
#include "dori/core/json.hpp"
#include "dori/core/network/backend.hpp"
#include "dori/core/settings/json_file.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/screens/cosmetics/emote_wheel.hpp"
#include "dori/launcher/screens/cosmetics/figure_maker.hpp"
#include "dori/launcher/screens/home/player.hpp"
#include "dori/net/core/context.hpp"
#include "dori/net/social/social.hpp"
#include "dori/testsupport/service_world.hpp"
#include "dori/ui/skin3d/idle_viewer.hpp"
#include "live/live_shell.hpp"
#include "live/signed_in.hpp"
#include "start/emote_world.hpp"

namespace dori_launcher::testing {
namespace {

using dori::testsupport::RecordedRequest;
using dori::testsupport::Reply;
using dori::testsupport::ServiceWorld;
using dori_core::Json;

std::size_t posts(ServiceWorld& service) {
  std::size_t n = 0;
  for (const RecordedRequest& r : service.server().requests()) n += r.path == "/v1/party/emote" ? 1 : 0;
  return n;
}

TEST(LiveEmoteWheel, HoldBPointAndLetGoPlaysAndTellsTheParty) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  ProbePort probe;
  ASSERT_TRUE(probe.open());
  LiveShell shell(probe.address());
  ServiceWorld service;
  const std::filesystem::path data = shell.world().home.data_dir();
  dori::testsupport::write_file(data / "config/network.json", R"({"serverUrl": ")" + service.base_url() + "\"}");
  // Slot 2 (to the right) holds the wave.
  write_emotes(data, service.server(), {"dance", std::nullopt, "wave"});
  service.server().route("POST", "/v1/party/emote", Reply::json("{}"));

  shell.run([&](const dori_ui::app::Wake& wake, const std::string& window) {
    std::optional<NodeId> figure;
    ASSERT_TRUE(on_ui(wake, [](Ui& u) {
      dori_core::network::install(std::make_shared<Owning>(std::vector<std::string>{"emote_wave", "emote_dance"}));
      sign_in_to_service({});
      app::app()->net()->social->lock_state()->party =
          Json{{"id", "party-1"}, {"leader", ServiceWorld::kPlayer},
               {"members", Json::array({Json{{"uuid", ServiceWorld::kPlayer}, {"name", "Steve"}, {"leader", true}}})},
               {"invited", Json::array()}, {"chat", Json::array()}};
      app::app()->navigate(u, "home");
    }));
    ASSERT_TRUE(until_on_ui(wake, [&](Ui& u) {
      figure = screens::home_player::is_showing(u);
      return figure && dori_ui::skin3d::idle::control_of(u, *figure) &&
             !finite_motion_under(u, app::app()->shell_handles().window_root);
    })) << "the Home figure never stood";

    // Escape first: closed, nothing played, nothing sent.
    xdotool({"keydown", "--window", window, "b"});
    ASSERT_TRUE(until_on_ui(wake, [](Ui&) { return screens::emote_wheel::is_open(); })) << "B opened no wheel";
    xdotool({"key", "--window", window, "Escape"});
    ASSERT_TRUE(until_on_ui(wake, [](Ui&) { return !screens::emote_wheel::is_open(); })) << "Escape closed it";
    xdotool({"keyup", "--window", window, "b"});
    EXPECT_TRUE(on_ui(wake, [&](Ui& u) {
      EXPECT_TRUE(screens::figure::idle_state(u, *figure)->emotes.empty());
    }));

    xdotool({"keydown", "--window", window, "b"});
    NodeId disc;
    ASSERT_TRUE(until_on_ui(wake, [&](Ui& u) {
      const std::optional<NodeId> scrim = screens::emote_wheel::open_scrim();
      if (!scrim || finite_motion_under(u, *scrim) || u.children(*scrim).empty()) return false;
      disc = u.children(*scrim).front();
      return true;
    })) << "the wheel never settled";
    dori_ui::ui::Bounds at;
    ASSERT_TRUE(on_ui(wake, [&](Ui& u) { at = u.bounds_in_scene(disc); }));
    const long x = std::lround(at.x + at.width / 2 + 140), y = std::lround(at.y + at.height / 2);
    xdotool({"mousemove", "--window", window, std::to_string(x), std::to_string(y)});
    ASSERT_TRUE(until_on_ui(wake, [&](Ui& u) {
      return !u.lookup_all(disc, ".emote-wheel-seg-hover").empty();
    })) << "pointing right marked a segment";
    xdotool({"keyup", "--window", window, "b"});

    // The viewer takes the clip from its control at its next frame.
    ASSERT_TRUE(until_on_ui(wake, [&](Ui& u) {
      const auto state = u.data_of<dori_ui::skin3d::idle::IdleState>(*figure);
      return !screens::emote_wheel::is_open() && state && state->clip && state->clip->emote->name == "wave";
    })) << "the figure never played the wave";
    EXPECT_TRUE(on_ui(wake, [&](Ui& u) {
      EXPECT_EQ(screens::figure::idle_state(u, *figure)->emotes, (std::vector<std::string>{"wave"}));
    }));
    ASSERT_TRUE(until_on_ui(wake, [&](Ui&) { return posts(service) == 1; })) << "the party heard of it";
    for (const RecordedRequest& r : service.server().requests()) {
      if (r.path == "/v1/party/emote") {
        EXPECT_EQ(Json::parse(r.body), (Json{{"payload", {{"name", "wave"}}}}));
      }
    }
    ASSERT_TRUE(on_ui(wake, [](Ui&) { dori_core::network::install(nullptr); }));
  });
}

}  // namespace
}  // namespace dori_launcher::testing
