// Party play in the world game between two launcher processes on Xvfb:
// the launcher of this test process and the launcher program started
// beside it, on an X server of its own so that both windows keep their
// focus and play at once. Each is signed in to the loopback service as one
// of its two players, both in one party; they play through the stand-in
// arcade relay on the loopback, which names the guest by its id written
// with dashes. The program leads and hosts; this launcher joins, lands in
// the host's world beside the host's figure, and sees the block the host
// breaks go.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "coop/fake_relay.hpp"
#include "dori/core/json.hpp"
#include "dori/guards.hpp"
#include "dori/net/core/context.hpp"
#include "dori/net/social/social.hpp"
#include "dori/testsupport/loopback_endpoints.hpp"
#include "dori/testsupport/scoped_env.hpp"
#include "dori/testsupport/service_world.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/testsupport/wait.hpp"
#include "dori/world/gson.hpp"
#include "dori/world/world_game/draw.hpp"
#include "dori/world/world_game/save.hpp"
#include "launcher_process.hpp"
#include "live/live_shell.hpp"
#include "live/real_arcade.hpp"
#include "live/saved_account.hpp"
#include "live/signed_in.hpp"
#include "live/x_window.hpp"

namespace dori_launcher::testing {
namespace {

using dori::testsupport::Reply;
using dori::testsupport::ServiceWorld;
using dori_core::Json;
using dori_world::world_game::RemotePlayer;
using dori_world::world_game::WorldGame;

// How the relay names this launcher's player: its id with the dashes of a
// written-out UUID.
constexpr const char* kGuestKey = "01234567-89ab-cdef-0123-456789abcdef";

// arcade.json with the world game chosen and `world` as its world.
std::string arcade_file(const WorldGame& world) {
  dori_world::gson::JsonObject root;
  root.add_str("game", "world");
  root.set("world", dori_world::gson::Value::object(dori_world::world_game::save_record(world)));
  std::string out;
  dori_world::gson::write_object(out, root);
  return out;
}

// A world of `seed` whose hint was seen, an Iron Pickaxe in the hand.
WorldGame fresh_world(std::int64_t seed) {
  WorldGame world(seed);
  world.hint_seen = true;
  world.inventory[0] = {98, 1};
  world.selected = 0;
  return world;
}

// xdotool on another X display; its output, none when it failed.
std::optional<std::string> xdotool_on(const std::string& display, const std::vector<std::string>& args) {
  std::vector<std::string> argv{"env", "DISPLAY=" + display, "xdotool"};
  argv.insert(argv.end(), args.begin(), args.end());
  auto ran = dori::spawn::run(argv, dori::spawn::Stderr::Merge);
  if (!ran || ran->code != 0) return std::nullopt;
  return ran->bytes;
}

// The leader's launcher: the program in a home of its own on `display`,
// signed in as the service's second player, with the relay's address and
// the reachability probe at `probe`: a listening one, as this test's own
// launcher has (a refused probe turns a launcher offline now and then, and
// the host's world link with it).
class LeaderLauncher {
 public:
  LeaderLauncher(ServiceWorld& service, const dori_world::coop::RelayAddress& relay, const std::string& display,
                 const std::string& probe)
      : display_(display) {
    const std::filesystem::path data = home_.path() / ".dado-divovu";
    dori::testsupport::write_loopback_endpoints(data, service.base_url(), {}, probe);
    dori::testsupport::write_file(data / "config/network.json", R"({"serverUrl": ")" + service.base_url() + "\"}");
    write_returning_home(data);
    save_signed_in_player(data, ServiceWorld::kSecondPlayer, ServiceWorld::kSecondName);
    dori::testsupport::write_file(data / "arcade.json", arcade_file(fresh_world(4242)));
    pid_ = start({"-Ddori.arcadeRelay=" + relay.host, "-Ddori.arcadeRelayPort=" + std::to_string(relay.port)},
                 output_path(),
                 {"HOME=" + home_.path().string(), "DISPLAY=" + display, "DORI_SOFTWARE=1",
                  "DORI_PERF=" + (home_.path() / "perf.txt").string(),
                  // SDL's X11 library keeps what the process leaks at exit out of reach.
                  "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1"});
  }
  ~LeaderLauncher() {
    if (pid_ > 0) stop(pid_);
    EXPECT_EQ(output().find(dori::guards::kFailureLine), std::string::npos) << output();
  }
  LeaderLauncher(const LeaderLauncher&) = delete;
  LeaderLauncher& operator=(const LeaderLauncher&) = delete;

  bool started() const { return pid_ > 0; }
  std::string output() const { return dori::testsupport::read_or_empty(output_path()); }
  std::string perf() const { return dori::testsupport::read_or_empty(home_.path() / "perf.txt"); }
  // Home built and its window found.
  bool ready() {
    return dori::testsupport::eventually(
        [&] {
          if (dori::testsupport::read_or_empty(home_.path() / "perf.txt").find(" home_built\n") == std::string::npos) {
            return false;
          }
          // Its own shown window: none of a window the start makes first.
          const auto found = xdotool_on(display_, {"search", "--onlyvisible", "--pid", std::to_string(pid_), "--name",
                                                   std::string("^") + kTitle + "$"});
          if (found) window_ = found->substr(0, found->find('\n'));
          return !window_.empty();
        },
        std::chrono::seconds(90));
  }
  // Input on its window, the pointer at (x, y) of the window.
  bool input(int x, int y, const std::vector<std::string>& then) {
    std::vector<std::string> args{"mousemove", "--window", window_, std::to_string(x), std::to_string(y)};
    args.insert(args.end(), then.begin(), then.end());
    return xdotool_on(display_, args).has_value();
  }
  // The window's width and height.
  std::optional<std::pair<int, int>> size() const {
    const auto shell = xdotool_on(display_, {"getwindowgeometry", "--shell", window_});
    if (!shell) return std::nullopt;
    const auto value = [&](const std::string& key) {
      const std::size_t at = shell->find(key + "=");
      return at == std::string::npos ? -1 : std::atoi(shell->c_str() + at + key.size() + 1);
    };
    return std::pair{value("WIDTH"), value("HEIGHT")};
  }

 private:
  std::string output_path() const { return (home_.path() / "output.txt").string(); }

  dori::testsupport::TempDir home_;
  std::string display_;
  std::string window_;
  pid_t pid_ = -1;
};

// The world game of this launcher's arcade. UI thread.
WorldGame* guest_world() {
  dori_world::arcade::Arcade* game = real_arcade();
  return game ? &game->world : nullptr;
}

// The relay's connections by their first lines, for a failure's note.
std::string relay_lines(dori_world::coop::testing::FakeRelay& relay) {
  std::string out;
  for (std::size_t i = 0; i < relay.count(); ++i) out += std::to_string(i) + ": " + relay.conn(i)->first + "\n";
  return out;
}

// This launcher's party play as it stands, for a failure's note.
std::string guest_state(const dori_ui::app::Wake& wake) {
  std::string out;
  on_ui(wake, [&](Ui&) {
    const WorldGame* w = guest_world();
    if (!w) {
      out = "no world game\n";
      return;
    }
    out = "party line \"" + w->party_status + "\", banner \"" + w->banner + "\", " +
          (w->link ? "linked" : "no link") + (w->party_work.connecting ? ", connecting" : "") +
          (w->host ? "" : ", no launcher side") + "\n";
  });
  return out;
}

TEST(LivePartyPlay, TheGuestLandsBesideTheHostInItsWorldAndSeesTheBlockTheHostBreaksGo) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  if (!dori::spawn::on_path("Xvfb")) GTEST_SKIP() << "no Xvfb for the host's display";
  const OwnDisplay display;
  ASSERT_FALSE(display.name().empty()) << "the host's X server never served";
  ProbePort probe;
  ASSERT_TRUE(probe.open());
  LiveShell shell(probe.address());
  ServiceWorld service;
  dori_world::coop::testing::FakeRelay relay;
  relay.member(ServiceWorld::kToken, kGuestKey, "Steve");

  // One party, led by the service's second player.
  const Json party{
      {"id", "party-1"},
      {"leader", ServiceWorld::kSecondPlayer},
      {"members", Json::array({Json{{"uuid", ServiceWorld::kSecondPlayer}, {"name", ServiceWorld::kSecondName},
                                    {"online", true}, {"leader", true}},
                               Json{{"uuid", ServiceWorld::kPlayer}, {"name", "Steve"}, {"online", true}}})},
      {"invited", Json::array()},
      {"chat", Json::array()}};
  service.server().route("GET", "/v1/party/state",
                         Reply::json(Json{{"party", party}, {"invites", Json::array()}}.dump()));
  const std::filesystem::path data = shell.world().home.data_dir();
  dori::testsupport::write_file(data / "config/network.json", R"({"serverUrl": ")" + service.base_url() + "\"}");
  dori::testsupport::write_file(data / "arcade.json", arcade_file(fresh_world(999)));

  // This launcher's relay, read as its service starts.
  const dori::testsupport::ScopedEnv relay_host("DORI_ARCADE_RELAY", relay.address().host);
  const dori::testsupport::ScopedEnv relay_port("DORI_ARCADE_RELAY_PORT", std::to_string(relay.address().port));
  LeaderLauncher host(service, relay.address(), display.name(), probe.address());
  ASSERT_TRUE(host.started());
  shell.run([&](const dori_ui::app::Wake& wake, const std::string& window) {
    ASSERT_TRUE(on_ui(wake, [&](Ui&) {
      sign_in_to_service({});
      const app::AppPtr a = app::app();
      a->net()->social->lock_state()->party = party;
    }));

    // The leader opens its arcade: it hosts. A key sent in a launcher's
    // first seconds may find nothing to open yet: W again until it does.
    ASSERT_TRUE(host.ready()) << "the host's launcher never showed Home\n" << host.output();
    const std::string hosting = std::string("ARCADE HOST ") + ServiceWorld::kSecondToken;
    bool hosted = false;
    for (int attempt = 0; attempt < 4 && !hosted; ++attempt) {
      ASSERT_TRUE(host.input(600, 400, {"key", "w"}));
      hosted = dori::testsupport::eventually([&] { return relay_lines(relay).find(hosting) != std::string::npos; },
                                             std::chrono::seconds(15));
    }
    ASSERT_TRUE(hosted) << "the leader never hosted\n" << relay_lines(relay) << host.output();

    // This launcher's arcade: it joins and lands in the host's world. A W
    // that found Home covered or not yet built (a loaded machine shows it
    // late) opened nothing: W again until the card opens over the window.
    bool opened = false;
    for (int attempt = 0; attempt < 4 && !opened; ++attempt) {
      press_w(window);
      opened = until_on_ui(wake, card_over_window, std::chrono::seconds(15));
    }
    ASSERT_TRUE(opened) << "W never opened this launcher's arcade\n" << guest_state(wake);
    ASSERT_TRUE(until_on_ui(wake, [](Ui&) {
      const WorldGame* w = guest_world();
      return w && w->in_party_world && w->banner == "Joined the party's world" &&
             w->party_status == "In the party leader's world";
    })) << "the guest never joined\n" << relay_lines(relay) << guest_state(wake) << host.output();
    const auto join = relay.find(std::string("ARCADE JOIN ") + ServiceWorld::kToken);
    ASSERT_TRUE(join);
    const auto data_link =
        relay.find(std::string("ARCADE DATA ") + ServiceWorld::kSecondToken + " " + std::to_string(*join));
    ASSERT_TRUE(data_link);

    // The host's figure beside the guest, standing on a block of the
    // host's world; the guest itself only once, under its own id.
    std::int32_t cell_x = 0;
    std::int32_t cell_y = 0;
    RemotePlayer seen;
    ASSERT_TRUE(until_on_ui(wake, [&](Ui&) {
      const WorldGame* w = guest_world();
      const RemotePlayer* p = w->players.get(ServiceWorld::kSecondPlayer);
      if (!p) return false;
      cell_x = static_cast<std::int32_t>(std::floor(p->x));
      cell_y = static_cast<std::int32_t>(std::lround(p->y));
      if (std::abs(p->y - cell_y) > 0.01 || w->overworld.block_at(cell_x, cell_y) == 0) return false;
      seen = *p;
      return true;
    })) << "the host never stood in the guest's view";
    ASSERT_TRUE(on_ui(wake, [&](Ui&) {
      const WorldGame* w = guest_world();
      EXPECT_EQ(w->players.size(), 1U) << "the guest drawn beside itself";
      EXPECT_EQ(seen.level, "world");
      EXPECT_FALSE(seen.down);
      EXPECT_LT(std::abs(w->px - seen.x), 2.0) << "landed beside the host";
      const auto drawn = dori_world::jmap::players_in_level(w->players, "world");
      EXPECT_EQ(drawn.size(), 1U) << "the host's figure is drawn";
    }));

    // The leader breaks the block under its feet with its pickaxe: the
    // pointer at its feet, as its window shows them.
    const auto size = host.size();
    ASSERT_TRUE(size);
    const double tile = dori_world::world_game::draw::view_scale(size->second) * 16;
    const double cam_x = seen.x + seen.facing * 1.2;
    const double cam_y = seen.y - 1.6;
    const int at_x = static_cast<int>(std::lround(size->first / 2.0 + tile * (seen.x - cam_x)));
    const int at_y = static_cast<int>(std::lround(size->second / 2.0 + tile * (cell_y + 0.5 - cam_y)));
    ASSERT_TRUE(at_x > 0 && at_x < size->first && at_y > 0 && at_y < size->second)
        << at_x << ", " << at_y << " in " << size->first << " x " << size->second;
    // A press the host's loaded window took before its view settled on
    // its figure breaks nothing there: pressed again until the block goes.
    bool broken = false;
    for (int attempt = 0; attempt < 4 && !broken; ++attempt) {
      ASSERT_TRUE(host.input(at_x, at_y, {"mousedown", "1"}));
      broken = until_on_ui(
          wake, [&](Ui&) { return guest_world()->overworld.block_at(cell_x, cell_y) == 0; }, std::chrono::seconds(15));
      ASSERT_TRUE(host.input(at_x, at_y, {"mouseup", "1"}));
    }
    const std::string to_guest = relay.in(*data_link);
    ASSERT_TRUE(broken) << "the host's broken block never went on the guest\n"
                        << host.perf() << host.output() << guest_state(wake) << "the host's last lines to the guest:\n"
                        << to_guest.substr(to_guest.size() - std::min<std::size_t>(2000, to_guest.size()));
    EXPECT_NE(to_guest.find(R"({"t":"set","l":"world","x":)" + std::to_string(cell_x) + R"(,"y":)" +
                            std::to_string(cell_y) + R"(,"id":0})"),
              std::string::npos)
        << to_guest;
  });
}

}  // namespace
}  // namespace dori_launcher::testing
