#pragma once
// The launcher's start run in the test process on the real X display: the
// App, its shell and the event loop as the program runs them (setup and
// begin inside the loop's start), so a test reads the node tree on the UI
// thread instead of guessing from pixels.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "dori/clock.hpp"
#include "dori/core/data/catalog/catalog.hpp"
#include "dori/core/endpoints.hpp"
#include "dori/core/instance/instance.hpp"
#include "dori/core/json.hpp"
#include "dori/core/settings/json_file.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/app/first_start.hpp"
#include "dori/launcher/app/setup.hpp"
#include "dori/launcher/app/start.hpp"
#include "dori/launcher/common/res.hpp"
#include "dori/launcher/perf/perf.hpp"
#include "dori/launcher/screens/home/arcade/card.hpp"
#include "dori/launcher/screens/home/player.hpp"
#include "dori/launcher/screens/profile/page.hpp"
#include "dori/launcher/screens/store/view/page.hpp"
#include "dori/launcher/voice/voice.hpp"
#include "dori/spawn.hpp"
#include "dori/system/connectivity.hpp"
#include "dori/testsupport/wait.hpp"
#include "dori/ui/app/run.hpp"
#include "dori/ui/css/sheets.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/scene3d/view.hpp"
#include "dori/unique_fd.hpp"
#include "live/on_ui.hpp"
#include "live/x_window.hpp"
#include "start/start_fixture.hpp"
#include "start/wing_fixture.hpp"

namespace dori_launcher::testing {

// The names every real-window test of the launcher speaks in.
using dori_ui::node::NodeId;
using dori_ui::testing::on_ui;
using dori_ui::testing::until_on_ui;
using dori_ui::ui::Ui;

// Clicks the middle of the node (window coordinates read on the UI thread).
inline void click(const dori_ui::app::Wake& wake, const std::string& window, dori_ui::node::NodeId node) {
  dori_ui::ui::Bounds box;
  ASSERT_TRUE(dori_ui::testing::on_ui(wake, [&](dori_ui::ui::Ui& u) { box = u.bounds_in_scene(node); }));
  const auto x = static_cast<long>(std::lround(box.x + box.width / 2));
  const auto y = static_cast<long>(std::lround(box.y + box.height / 2));
  auto ran = dori::spawn::run({"xdotool", "mousemove", "--window", window, std::to_string(x), std::to_string(y), "click",
                               "1"},
                              dori::spawn::Stderr::Merge);
  ASSERT_TRUE(ran && ran->code == 0) << (ran ? ran->bytes : ran.error().full());
}

// Clicks the node `find` gives once it is live and nothing in the window
// moves any more (a node read during the page's entrance would be clicked
// where it was).
inline void click_at_rest(const dori_ui::app::Wake& wake, const std::string& window,
                          const std::function<dori_ui::node::NodeId(dori_ui::ui::Ui&)>& find) {
  dori_ui::node::NodeId node;
  bool moving = false;
  ASSERT_TRUE(dori_ui::testing::until_on_ui(wake, [&](dori_ui::ui::Ui& u) {
    moving = finite_motion_under(u, app::app()->shell_handles().window_root);
    if (moving) return false;
    node = find(u);
    return u.live(node);
  })) << "the node never showed at rest (at the last look " << (moving ? "the window still moved" : "no node was found")
      << ")";
  click(wake, window, node);
}

// Scrolls the nearest pane around `node` that scrolls up and down so that
// the node's top comes into view, and lays the window out again; false
// while no pane around it scrolls yet (before its first layout). UI thread.
inline bool scroll_to(dori_ui::ui::Ui& u, dori_ui::node::NodeId node) {
  for (std::optional<dori_ui::node::NodeId> p = u.node(node)->parent; p; p = u.node(*p)->parent) {
    const auto* data = u.node(*p)->kind.get<dori_ui::node::ScrollPaneData>();
    if (!data || !data->content) continue;
    const double range = data->content_height - data->viewport_height;
    if (!(range > 0)) continue;
    const double top = u.bounds_in_scene(node).y - u.bounds_in_scene(*data->content).y;
    u.set_vvalue(*p, std::clamp(top / range, 0.0, 1.0));
    u.layout();
    return true;
  }
  return false;
}

// Steve signed in with a token that lasts a day. UI thread.
inline void sign_in_steve() {
  dori_net::auth::session::MinecraftSession s;
  s.uuid = "0123456789abcdef0123456789abcdef";
  s.username = "Steve";
  s.minecraft_access_token = "token";
  s.access_token_expires_at_epoch_millis = dori::clock::now_millis() + 24 * 3'600'000LL;
  app::app()->state().borrow_mut()->account = s;
}

// The shell's content host, where pages show.
inline dori_ui::node::NodeId content_host() { return app::app()->shell_handles().content_host; }

// A profile ("live" unless named, "Live", on 1.21.4) stored in the data
// folder. The page remembers a profile's last tab for the process: a test
// that leaves its page on another tab than Mods uses an id of its own.
inline dori_core::instance::Instance save_live_profile(const std::filesystem::path& data,
                                                      const std::string& id = "live") {
  dori_core::instance::Instance profile;
  profile.id = id;
  profile.name = "Live";
  profile.mc_version = "1.21.4";
  EXPECT_TRUE(dori_core::instance::Instance::save(data, profile));
  return profile;
}

// Clicks the first node under `within` (the page area) showing the text,
// once nothing in the window moves.
inline void click_label(const dori_ui::app::Wake& wake, const std::string& window, const std::string& text,
                        const std::function<dori_ui::node::NodeId(dori_ui::ui::Ui&)>& within =
                            [](dori_ui::ui::Ui&) { return content_host(); }) {
  SCOPED_TRACE(text);
  click_at_rest(wake, window,
                [&](dori_ui::ui::Ui& u) { return find_text(u, within(u), text).value_or(dori_ui::node::NodeId{}); });
}

// The first node showing the text in the window's popup layers (dialogs).
inline std::optional<dori_ui::node::NodeId> in_layers(dori_ui::ui::Ui& ui, const std::string& text) {
  for (const dori_ui::node::NodeId layer : ui.windows()[app::app()->shell_handles().window].layers) {
    if (auto hit = find_text(ui, layer, text)) return hit;
  }
  return std::nullopt;
}

// The nodes of the window's popup layers that match the selector.
inline std::vector<dori_ui::node::NodeId> in_layers_all(dori_ui::ui::Ui& ui, std::string_view selector) {
  std::vector<dori_ui::node::NodeId> out;
  for (const dori_ui::node::NodeId layer : ui.windows()[app::app()->shell_handles().window].layers) {
    const auto found = ui.lookup_all(layer, selector);
    out.insert(out.end(), found.begin(), found.end());
  }
  return out;
}

// Clicks the node the finder gives once nothing in the window or its popup
// layers moves.
inline void click_when_still(const dori_ui::app::Wake& wake, const std::string& window,
                             const std::function<std::optional<dori_ui::node::NodeId>(dori_ui::ui::Ui&)>& find) {
  dori_ui::node::NodeId node;
  ASSERT_TRUE(dori_ui::testing::until_on_ui(wake, [&](dori_ui::ui::Ui& u) {
    if (finite_motion_under(u, app::app()->shell_handles().window_root)) return false;
    for (const dori_ui::node::NodeId layer : u.windows()[app::app()->shell_handles().window].layers) {
      if (finite_motion_under(u, layer)) return false;
    }
    const auto found = find(u);
    if (!found || !u.live(*found)) return false;
    node = *found;
    return true;
  }));
  click(wake, window, node);
}

// The processor time this process has used, user and system, in seconds.
inline double process_cpu_seconds() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// What the window costs at rest: once no frame has been painted for 2 s
// (waited for at most 60 s), the process's processor time over `span` as a
// share of one core, and the frames painted meanwhile.
struct AtRest {
  double seconds = 0;
  double percent = 0;
  std::uint64_t frames = 0;
};
inline AtRest measure_at_rest(const dori_ui::app::Wake& wake, std::chrono::seconds span) {
  std::uint64_t painted = 0;
  const auto frames_painted = [&] { EXPECT_TRUE(on_ui(wake, [&](dori_ui::ui::Ui& u) { painted = u.paint_frames(); })); };
  frames_painted();
  std::uint64_t seen = painted;
  auto since = std::chrono::steady_clock::now();
  const auto deadline = since + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() - since < std::chrono::seconds(2) &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    frames_painted();
    if (painted != seen) {
      seen = painted;
      since = std::chrono::steady_clock::now();
    }
  }
  const double cpu_before = process_cpu_seconds();
  const auto start = std::chrono::steady_clock::now();
  // The measurement's own span, not a wait for something to happen.
  std::this_thread::sleep_for(span);
  AtRest rest;
  rest.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  rest.percent = (process_cpu_seconds() - cpu_before) / rest.seconds * 100;
  frames_painted();
  rest.frames = painted - seen;
  return rest;
}

// Whether a card covers Home and the rest of the launcher's window: a child
// of its root above the shell, or a popup layer (a dialog, a menu). UI thread.
inline bool covers_home(dori_ui::ui::Ui& ui) {
  const app::AppPtr a = app::app();
  return a->overlay_open(ui) || !ui.windows()[a->shell_handles().window].layers.empty();
}

// Runs xdotool with the arguments; fails the test when it fails.
inline void xdotool(const std::vector<std::string>& args) {
  std::vector<std::string> argv{"xdotool"};
  argv.insert(argv.end(), args.begin(), args.end());
  auto ran = dori::spawn::run(argv, dori::spawn::Stderr::Merge);
  ASSERT_TRUE(ran && ran->code == 0) << (ran ? ran->bytes : ran.error().full());
}

// The player moves over the window, which opens the render gate: an
// untouched window plays nothing (its first focus is the window manager's).
inline void move_over(const std::string& window) {
  xdotool({"mousemove", "--window", window, "640", "400"});
  xdotool({"mousemove", "--window", window, "660", "420"});
}

// A loopback port nobody listens on, and later a listener on it. The port
// stays bound from the start, so no other process takes it meanwhile (a
// port let go and bound again could be taken by a test beside this one); a
// bound socket that does not listen refuses connections.
class ProbePort {
 public:
  ProbePort() : socket_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(socket_.get(), reinterpret_cast<sockaddr*>(&at), sizeof at) != 0) return;
    socklen_t len = sizeof at;
    ::getsockname(socket_.get(), reinterpret_cast<sockaddr*>(&at), &len);
    port_ = ntohs(at.sin_port);
  }

  std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
  // Opens the port: connections are accepted into the backlog from now on.
  bool open() { return port_ != 0 && ::listen(socket_.get(), 16) == 0; }

 private:
  dori::UniqueFd socket_;
  std::uint16_t port_ = 0;
};

// The launcher's start in a temporary home, every outside service on the
// fixture server and the connectivity probe on `probe`; a home that has seen
// a start before, or (`first_start`) an empty one, whose welcome card opens.
class LiveShell {
 public:
  explicit LiveShell(const std::string& probe, bool first_start = false) : first_start_(first_start) {
    dori_core::endpoints::Endpoints endpoints = loopback(world_.server.base_url());
    endpoints.connectivity_probes = {probe};
    dori_core::endpoints::install(endpoints);
    app::detail::forget_app();
    // Online, as a new process starts: an earlier test of the process may
    // have left the launcher offline, and a start that finds it offline
    // again changes nothing the banner listens for.
    dori_system::connectivity::set_offline(false);
    // The signed-in player chooses the per-account config folder for the
    // whole process: a test starts and ends with none.
    dori_core::data::cape_library::set_player(std::nullopt);
    // The Store's tab and open bundle last a process's run: an earlier
    // test's bundle page would be the Store this one opens.
    screens::store::view::page_state() = screens::store::view::PageState{};
    if (!first_start_) write_returning_home(world_.home.data_dir());
    ui_.set_base_sheet(dori_ui::css::default_stylesheet());
    ui_.add_stylesheet("launcher.css", dori_ui::css::embedded::launcher_css());
    res::register_fonts();
  }
  ~LiveShell() {
    // Voice ends with the window, as the launcher's exit ends it: no voice
    // thread of this start runs into a later test or past the process's exit.
    if (const std::shared_ptr<voice::VoiceShared> voice_state = voice::current()) {
      EXPECT_TRUE(voice::end(voice_state, std::chrono::steady_clock::now() + dori::testsupport::kGenerousWait))
          << "a voice thread still ran";
    }
    stop_presence(app_);
    app_.reset();
    app::detail::forget_app();
    dori_core::data::cape_library::set_player(std::nullopt);
    dori_core::endpoints::install(loopback("http://127.0.0.1:1"));
  }
  LiveShell(const LiveShell&) = delete;
  LiveShell& operator=(const LiveShell&) = delete;

  // Only the home, folders and fixture server of the headless start: the
  // window here is real.
  struct World {
    dori::testsupport::TempHome home;
    dori::testsupport::TempDir resources;
    dori::testsupport::FixtureServer server;
    // The launcher's own Java (JAVA_HOME at a start); none by default.
    std::filesystem::path java_home;
    std::uint32_t java_major = 0;
    dori_core::Env env() const {
      dori_core::Env e = start_env(home, resources);
      e.java_home = java_home;
      e.java_major = java_major;
      return e;
    }
  };
  // What a test prepares before `run`: profiles, files, catalogue replies.
  World& world() { return world_; }

  // Runs the launcher's loop here and `side` on a thread of its own once
  // Home is shown and the entrance has ended; the window closes after it.
  void run(const std::function<void(const dori_ui::app::Wake&, const std::string& window)>& side) {
    dori_ui::app::Startup startup;
    startup.data_dir = world_.home.data_dir();
    startup.setup = [this](dori_ui::ui::Ui& u) {
      // A profile page opens on Mods, whatever tab an earlier test of this
      // process left its profile on.
      screens::instance::last_tab().clear();
      // Home's figure record belongs to the UI thread too: an earlier test's
      // points at the nodes of its own window, and a look kept from there
      // would never be built again here.
      *screens::home_player::player().borrow_mut() = {};
      app::StartRecord record;
      record.env = world_.env();
      // The launcher properties of the program's start (the arcade relay's
      // address among them), from the process's environment.
      record.net = make_service_context(record.env, std::make_shared<UiHooks>(u.waker()), service_options({}));
      record.update_context = dori_system::update_service::UpdateService::create(record.env, {}, nullptr);
      app_ = app::setup(u, std::move(record), false);
    };
    startup.begin = [this](dori_ui::ui::Ui& u) { app::begin(app_, u, std::nullopt); };
    std::thread x_side([&, wake = ui_.waker()] {
      if (const std::optional<std::string> window = ready(wake, first_start_)) side(wake, *window);
      dori_ui::testing::on_ui(wake, [](dori_ui::ui::Ui& u) {
        // Home's arcade card belongs to the UI thread, which the next test of
        // this process runs on too: a test's arcade goes with its window.
        screens::home::arcade::stop_for_launch(u);
        u.close_window(app::app()->shell_handles().window);
      });
    });
    // A loop that returned early (a window closed meanwhile, or none opened)
    // ends the X side's waits at once instead of one whole wait each.
    const dori::Status ran = dori_ui::testing::run_beside(ui_, x_side, startup);
    ASSERT_TRUE(ran.ok()) << ran.error().full();
  }

 private:
  // The X window once Home is built and the splash has gone (on a first
  // start, under the welcome card); none (with a failure) when that never
  // came.
  static std::optional<std::string> ready(const dori_ui::app::Wake& wake, bool first_start) {
    // What the start showed at the last look, for a start that never came.
    std::string seen = "the UI thread never ran a step (its loop ended, or it was busy)";
    const bool shown = dori_ui::testing::until_on_ui(wake, [&](dori_ui::ui::Ui& u) {
      seen = waiting_for_home(u, first_start);
      return seen.empty();
    });
    EXPECT_TRUE(shown) << "Home never came: " << seen;
    if (!shown) return std::nullopt;
    std::string window;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (window.empty() && std::chrono::steady_clock::now() < end) {
      auto found = dori::spawn::run({"xdotool", "search", "--name", std::string("^") + kTitle + "$"},
                                    dori::spawn::Stderr::Discard);
      if (found && found->code == 0) window = found->bytes.substr(0, found->bytes.find('\n'));
      if (window.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_FALSE(window.empty()) << "no X window called " << kTitle;
    return window.empty() ? std::nullopt : std::optional<std::string>(window);
  }

  // What Home still waits for; empty once it is built, its entrance has
  // ended and (unless on a first start) no card covers it. UI thread.
  static std::string waiting_for_home(dori_ui::ui::Ui& u, bool first_start) {
    if (!perf::home_built()) return "Home was never built";
    const app::AppPtr a = app::app();
    if (!first_start && a->overlay_open(u)) {
      const std::vector<dori_ui::node::NodeId> over = u.children(a->shell_handles().window_root);
      const std::optional<dori_ui::node::NodeId> text = over.empty() ? std::nullopt : first_text(u, over.back());
      return "a card covers Home (" + (text ? "\"" + u.text(*text) + "\"" : std::string("no text")) + ")";
    }
    const dori_ui::node::Node* column = u.node(a->shell_handles().main_column);
    if (!column) return "Home has no main column";
    if (column->opacity < 1 || column->translate_y != 0) {
      return "Home's entrance still plays (opacity " + std::to_string(column->opacity) + ", " +
             std::to_string(column->translate_y) + " px below its place)";
    }
    return {};
  }
  // The first node under `node`, depth first, that shows a text.
  static std::optional<dori_ui::node::NodeId> first_text(const dori_ui::ui::Ui& u, dori_ui::node::NodeId node) {
    if (!u.text(node).empty()) return node;
    for (const dori_ui::node::NodeId child : u.children(node)) {
      if (auto found = first_text(u, child)) return found;
    }
    return std::nullopt;
  }

  bool first_start_ = false;
  World world_;
  // Drawing on the CPU: no OpenGL driver to wait for.
  dori::testsupport::ScopedEnv software_{"DORI_SOFTWARE", "1"};
  dori_ui::ui::Ui ui_;
  app::AppPtr app_;
};

// The Store's catalogue: one collection, "Sky Six", of six wings on sale.
inline void install_sky_six(const dori_core::Env& env, bool models = false) {
  dori_core::Json catalogue = dori_core::Json::parse(
      R"({"items":[],"collections":[{"id":"six","name":"Sky Six","tag":"limited drop"}]})");
  // The Store's hero shows the player's figure wearing them only when it can
  // build them: their mesh and feathers in the data folder's cosmetics files.
  std::optional<std::pair<std::string, std::string>> files;
  if (models) files = write_wing_files(env.data_dir);
  for (int i = 1; i <= 6; ++i) {
    catalogue["items"].push_back({{"id", "wings_w" + std::to_string(i)}, {"type", "wings"},
                                  {"name", "Wing " + std::to_string(i)}, {"collection", "six"},
                                  {"price", 1000}, {"inStore", true}});
    if (files) catalogue["items"].back()["files"] = {{"mesh", files->first}, {"texture", files->second}};
  }
  dori_core::data::catalog::install(env, std::move(catalogue));
}

// The Locker item cell that shows the name (the stage may show it too).
inline NodeId locker_cell(Ui& ui, const std::string& name) {
  for (const char* kind : {".locker-cell", ".locker-cell-worn"}) {
    for (const NodeId cell : ui.lookup_all(content_host(), kind)) {
      if (find_text(ui, cell, name)) return cell;
    }
  }
  return NodeId{};
}

// Presses in the middle of the node, moves 100 px right in five steps and
// lets go.
inline void drag_right(const dori_ui::app::Wake& wake, const std::string& window, NodeId node) {
  dori_ui::ui::Bounds box;
  ASSERT_TRUE(on_ui(wake, [&](Ui& u) { box = u.bounds_in_scene(node); }));
  const long x = std::lround(box.x + box.width / 2), y = std::lround(box.y + box.height / 2);
  std::vector<std::string> steps{"xdotool", "mousemove", "--window", window, std::to_string(x), std::to_string(y), "mousedown", "1"};
  for (int dx = 20; dx <= 100; dx += 20) {
    steps.insert(steps.end(), {"mousemove", "--window", window, std::to_string(x + dx), std::to_string(y)});
  }
  steps.insert(steps.end(), {"mouseup", "1"});
  const auto ran = dori::spawn::run(steps, dori::spawn::Stderr::Merge);
  ASSERT_TRUE(ran && ran->code == 0) << (ran ? ran->bytes : ran.error().full());
}

// Drags 100 px right across a 3-D viewer and waits until its turntable has
// turned by at least 45 degrees.
inline void drag_turns(const dori_ui::app::Wake& wake, const std::string& window, NodeId viewer) {
  double before = 0;
  ASSERT_TRUE(on_ui(wake, [&](Ui& u) { before = *dori_ui::scene3d::view::viewer_handle_of(u, viewer)->yaw; }));
  drag_right(wake, window, viewer);
  ASSERT_TRUE(until_on_ui(wake, [&](Ui& u) {
    return *dori_ui::scene3d::view::viewer_handle_of(u, viewer)->yaw >= before + 45;
  })) << "a 100 px drag turns the figure by about 50 degrees";
}

// Right-clicks the middle of the node `find` gives once nothing moves, and
// waits for a menu at the pointer that shows every one of the texts.
inline void right_click_menu_at(const dori_ui::app::Wake& wake, const std::string& window,
                                const std::function<NodeId(Ui&)>& find, const std::vector<std::string>& texts) {
  dori_ui::ui::Bounds box;
  ASSERT_TRUE(until_on_ui(wake, [&](Ui& u) {
    if (finite_motion_under(u, app::app()->shell_handles().window_root)) return false;
    const NodeId node = find(u);
    if (!u.live(node)) return false;
    box = u.bounds_in_scene(node);
    return true;
  }));
  const long x = std::lround(box.x + box.width / 2);
  const long y = std::lround(box.y + box.height / 2);
  xdotool({"mousemove", "--window", window, std::to_string(x), std::to_string(y), "click", "3"});
  ASSERT_TRUE(until_on_ui(wake, [&](Ui& u) {
    for (const auto& popup : u.popups()) {
      const bool all = std::all_of(texts.begin(), texts.end(),
                                   [&](const std::string& t) { return find_text(u, popup.content, t).has_value(); });
      if (all && std::abs(popup.x - x) <= 2 && std::abs(popup.y - y) <= 2) return true;
    }
    return false;
  })) << "the menu opened at the pointer";
}

}  // namespace dori_launcher::testing
