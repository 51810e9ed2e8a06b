#pragma once
// A launcher start without a window: a temporary home, every outside
// service on a loopback fixture server, and a Ui driven pulse by pulse.

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include "dori/core/data/pets.hpp"
#include "dori/core/endpoints.hpp"
#include "dori/core/env.hpp"
#include "dori/core/settings/json_file.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/app/first_start.hpp"
#include "dori/launcher/app/free_in_steps.hpp"
#include "dori/launcher/app/setup.hpp"
#include "dori/launcher/app/start.hpp"
#include "dori/launcher/common/res.hpp"
#include "dori/launcher/common/services.hpp"
#include "dori/launcher/common/ui_hooks.hpp"
#include "dori/launcher/screens/cosmetics/cosmetic_ui.hpp"
#include "dori/launcher/screens/cosmetics/figure_maker.hpp"
#include "dori/launcher/screens/customize/file/documents.hpp"
#include "dori/launcher/screens/home/player.hpp"
#include "dori/launcher/screens/kit/kit.hpp"
#include "dori/launcher/screens/news/news_ui/pictures.hpp"
#include "dori/launcher/shell/build.hpp"
#include "dori/launcher/shell/top_bar.hpp"
#include "dori/launcher/voice/voice.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/favicon.hpp"
#include "dori/launcher/widgets/head.hpp"
#include "dori/launcher/widgets/held_animations.hpp"
#include "dori/net/core/context.hpp"
#include "dori/net/social/social.hpp"
#include "dori/system/app_update/install.hpp"
#include "dori/system/connectivity.hpp"
#include "dori/system/update_service/update_service.hpp"
#include "dori/testsupport/fake_clock.hpp"
#include "dori/testsupport/fixture_server.hpp"
#include "dori/testsupport/loopback_endpoints.hpp"
#include "dori/testsupport/scoped_env.hpp"
#include "jobs_at_exit.hpp"
#include "late_night_note.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/ui/anim/animation.hpp"
#include "dori/ui/anim/pulse.hpp"
#include "dori/ui/css/sheets.hpp"
#include "dori/ui/render_gate.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::testing {

// Every outside service answers from the fixture server (404 unless routed),
// as the tests' endpoints file has it, the reachability probe too; no market
// (a test that shows it sets its addresses).
inline dori_core::endpoints::Endpoints loopback(const std::string& base) {
  const dori::testsupport::TempDir dir;
  dori::testsupport::write_loopback_endpoints(dir.path(), base);
  dori_core::endpoints::Endpoints e = dori_core::endpoints::load(dir.path());
  // The fixture server takes the reachability probe too: the network is up.
  e.connectivity_probes = {e.staff_panel_site};
  e.market_api = e.market_site = e.market_pictures = "";
  return e;
}

// The running build the launchers of the tests are: 2.0.0, no tester
// build, unless a test's ScopedBuild says otherwise.
struct Build {
  std::string version = "2.0.0";
  bool tester = false;
};
inline Build& current_build() {
  static Build build;
  return build;
}
// Launchers set up while it lives are that build.
struct ScopedBuild {
  explicit ScopedBuild(Build build) { current_build() = std::move(build); }
  ~ScopedBuild() { current_build() = Build{}; }
  ScopedBuild(const ScopedBuild&) = delete;
  ScopedBuild& operator=(const ScopedBuild&) = delete;
};

// The launcher's folders in a temporary home with its resource folder.
inline dori_core::Env start_env(const dori::testsupport::TempHome& home, const dori::testsupport::TempDir& resources) {
  dori_core::Env e;
  e.launcher_version = current_build().version;
  e.dev = current_build().tester;
  e.data_dir = home.data_dir();
  e.game_data_dir = home.data_dir();
  e.resources_dir = resources.path();
  return e;
}

// The first node of the subtree showing exactly the text (inner parts of
// controls left out, a scroll pane's content included).
inline std::optional<dori_ui::node::NodeId> find_text(const dori_ui::ui::Ui& ui, dori_ui::node::NodeId root,
                                                      std::string_view text) {
  const dori_ui::node::Node* n = ui.node(root);
  if (!n) return std::nullopt;
  if (!n->internal && ui.text(root) == text) return root;
  for (const dori_ui::node::NodeId child : n->children) {
    if (const auto hit = find_text(ui, child, text)) return hit;
  }
  return std::nullopt;
}

// Whether any finite animation runs, whatever it drives (also the colour
// glides of the rail's icons, which drive a setter and no node).
inline bool any_finite_motion(dori_ui::ui::Ui& ui) {
  for (std::size_t i = 0; i < ui.animation_count(); ++i) {
    const dori_ui::anim::Animation* a = ui.animation(i);
    if (!a || a->cycle_count < 0 || a->state != dori_ui::anim::State::Running) continue;
    const dori_ui::anim::Animation* parent = a->parent ? ui.animation(*a->parent) : nullptr;
    if (parent && parent->cycle_count < 0) continue;
    return true;
  }
  return false;
}

// The animation records the Ui holds, its free slots left out.
inline std::size_t animation_records(const dori_ui::ui::Ui& ui) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < ui.animation_count(); ++i) n += ui.animation(i) != nullptr;
  return n;
}

// True while a running animation that ends (an entrance, a fade, the
// staggered cards of a page, waiting out its delay or not) writes to a node
// of the subtree; endless ones (a breathing shadow) do not count.
inline bool finite_motion_under(dori_ui::ui::Ui& ui, dori_ui::node::NodeId root) {
  namespace anim = dori_ui::anim;
  const auto inside = [&ui, root](dori_ui::node::NodeId n) {
    for (std::optional<dori_ui::node::NodeId> at = n; at; at = ui.node(*at)->parent) {
      if (*at == root) return true;
    }
    return false;
  };
  for (std::size_t i = 0; i < ui.animation_count(); ++i) {
    const anim::Animation* a = ui.animation(i);
    if (!a || a->cycle_count < 0) continue;
    const anim::Animation* parent = a->parent ? ui.animation(*a->parent) : nullptr;
    if (parent && parent->cycle_count < 0) continue;
    if (a->state != anim::State::Running && (!parent || parent->state != anim::State::Running)) continue;
    // A transition makes its key frames when it starts: asked here before.
    const std::vector<anim::KeyFrame> frames =
        a->resolved ? *a->resolved : a->factory ? (*a->factory)(ui) : a->key_frames;
    for (const anim::KeyFrame& frame : frames) {
      for (const anim::KeyValue& value : frame.values) {
        // A setter of its own (a rail icon's colour) may paint anywhere.
        if (!value.target.is_node()) return true;
        if (ui.node(value.target.node) && inside(value.target.node)) return true;
      }
    }
  }
  return false;
}

// Endless animations (a breathing shadow) back to the start of their first
// cycle: after the next pulse they stand where they stand in every run, how
// many pulses came before left out.
inline void rewind_endless(dori_ui::ui::Ui& ui) {
  for (std::size_t i = 0; i < ui.animation_count(); ++i) {
    dori_ui::anim::Animation* a = ui.animation(i);
    if (!a || a->cycle_count >= 0 || a->state != dori_ui::anim::State::Running) continue;
    a->elapsed = 0;
    a->cycle_reached = 0;
  }
}

// An App's social presence loop ends with the test that started it: left
// running, it would go on asking (and sleeping on the clock of) later tests.
inline void stop_presence(const app::AppPtr& app) {
  if (app && app->net() && app->net()->social) app->net()->social->stop_presence();
}

// A plain node carrying the figure's record, standing in for a figure.
inline dori_ui::node::NodeId plain_figure(dori_ui::ui::Ui& ui, const screens::figure::Look& look) {
  const dori_ui::node::NodeId n = ui.create(dori_ui::node::Kind::plain(dori_ui::node::KindTag::Region), "Region",
                                            {"player-figure"});
  auto state = std::make_shared<screens::figure::IdleFigure>();
  state->look = look;
  ui.set_data(n, std::move(state));
  return n;
}

// Home's figures as plain nodes: the player's a region, a lobby member's the
// head. A 3-D figure draws its picture on the processor at every frame, which
// under the sanitizers holds a headless page's settling for seconds a frame;
// the 3-D maker has tests of its own, and a test that wants it sets it.
class PlainFigures final : public screens::figure::FigureMaker {
 public:
  using Look = screens::figure::Look;
  std::optional<dori_ui::node::NodeId> idle_viewer(dori_ui::ui::Ui& ui, const Look& look) override {
    if (!look.skin.png || look.skin.png->empty()) return std::nullopt;
    return plain_figure(ui, look);
  }
  std::optional<dori_ui::node::NodeId> dressed_viewer(dori_ui::ui::Ui& ui, const Look& look) override {
    return idle_viewer(ui, look);
  }
  std::optional<dori_ui::node::NodeId> member_viewer(dori_ui::ui::Ui& ui, std::string_view member_id,
                                                     std::string_view name, const std::optional<Look>& look) override {
    const dori_ui::node::NodeId n = widgets::head(ui, member_id, name, 96);
    auto state = std::make_shared<screens::figure::IdleFigure>();
    state->look = look.value_or(Look{});
    ui.set_data(n, std::move(state));
    return n;
  }
  void dress_member(dori_ui::ui::Ui& ui, dori_ui::node::NodeId figure, const Look& look) override {
    if (auto state = screens::figure::idle_state(ui, figure)) state->look = look;
  }
  void attach_aura(dori_ui::ui::Ui&, dori_ui::node::NodeId, std::string_view) override {}
};

// What a returning player's first run left in the data folder: the start
// marker and both in-game menu looks chosen (the first run's defaults), so
// no start-up look prompt comes.
inline void write_returning_home(const std::filesystem::path& data_dir) {
  dori::testsupport::write_file(app::first_start_marker(data_dir), "2025-01-01T00:00:00.000Z");
  dori::testsupport::write_file(data_dir / "config" / "dori-screens.json",
                                "{\n  \"advancements\": true,\n  \"controls\": true,\n  \"statistics\": true,\n"
                                "  \"resourcePacks\": true,\n  \"title\": true,\n  \"pause\": true,\n"
                                "  \"servers\": true,\n  \"worlds\": true,\n  \"dialogs\": true,\n"
                                "  \"chosen\": true\n}");
  dori::testsupport::write_file(data_dir / "config" / "menu-theme.json", R"({"theme":"glass","chosen":true})");
}
// Both menu look files gone: nothing chosen yet.
inline void forget_menu_looks(const std::filesystem::path& data_dir) {
  std::filesystem::remove(data_dir / "config" / "dori-screens.json");
  std::filesystem::remove(data_dir / "config" / "menu-theme.json");
}

struct StartWorld {
  // The date held at 10 March 2026 (noon when the world is made): Home's
  // Advent button (1 to 26 December) and December's pets come with the
  // date, and a test's own clock, installed before, keeps its time.
  dori::testsupport::WallClockFrom held_date{dori::testsupport::local_noon(2026, 3, 10),
                                             dori::testsupport::WallClockFrom::Over::RealClockOnly};
  dori::testsupport::TempHome home;
  dori::testsupport::TempDir resources;
  dori::testsupport::ScopedEnv headless{"DORI_UI_HEADLESS", "1"};
  testing::LateNightNote no_late_night_note;
  dori::testsupport::FixtureServer server;
  dori_ui::ui::Ui ui;
  // Background jobs of this world have larger ids: completions that earlier
  // tests of the thread left parked are not waited for.
  std::uint64_t first_job = widgets::completions::last_id();

  // Not a first start, unless a test removes the marker.
  explicit StartWorld(bool first_start = false) {
    dori_core::endpoints::install(loopback(server.base_url()));
    // Online, the render gate as a new process has it, no held animations,
    // no Home figure, no remembered skin, favicon or news picture, whatever
    // an earlier test of the process left behind.
    dori_system::connectivity::set_offline(false);
    // The signed-in player chooses the per-account config folder for the
    // whole process: a test starts and ends with none.
    dori_core::data::cape_library::set_player(std::nullopt);
    dori_ui::render_gate::gate() = {};
    widgets::forget_held();
    widgets::forget_favicons();
    // The pets in use are decided at their first use by the month then.
    dori_core::data::pets::detail::forget_builtins_for_tests();
    screens::news::news_ui::forget_pictures();
    *screens::home_player::player().borrow_mut() = {};
    screens::figure::set_maker(std::make_unique<PlainFigures>());
    screens::cosmetic_ui::cache() = {};
    screens::customize_file::forget_documents();
    app::detail::forget_app();
    // The voice slot is filled before any start: a start then runs no
    // "dori-voice", whose endless turns would sleep on a later test's fake
    // clock.
    voice::install(std::make_shared<voice::VoiceShared>());
    ui.set_base_sheet(dori_ui::css::default_stylesheet());
    if (!first_start) write_returning_home(home.data_dir());
  }
  // Threads started by the start that outlive the test find every service
  // refusing them: never the real ones.
  ~StartWorld() {
    stop_presence(app::detail::installed_app());
    app::detail::forget_app();
    screens::figure::set_maker(nullptr);
    dori_core::data::cape_library::set_player(std::nullopt);
    dori_core::endpoints::install(loopback("http://127.0.0.1:1"));
  }
  StartWorld(const StartWorld&) = delete;
  StartWorld& operator=(const StartWorld&) = delete;

  dori_core::Env env() const { return start_env(home, resources); }
  // The network down or up as a player meets it: the reachability probe
  // refuses or takes the connection. A check that runs meanwhile, such as a
  // re-check an earlier test of the process left asleep, or a start's probe
  // whose thread came late, finds the network the test has.
  void probes(bool up) {
    dori_core::endpoints::Endpoints e = dori_core::endpoints::current();
    e.connectivity_probes = {up ? "127.0.0.1:" + std::to_string(server.port()) : "127.0.0.1:1"};
    dori_core::endpoints::install(e);
  }
  // The probe, then the state the launcher learns.
  void network(bool up) {
    probes(up);
    dori_system::connectivity::set_offline(!up);
  }
  // A client mod jar shipped with the launcher: no download needed.
  void ship_client_jar() const { dori::testsupport::write_file(resources / "gamejars/26.2.jar", "jar of 26.2"); }

  app::AppPtr set_up(bool scripted = false, dori_system::app_update::InstallInfo install = {},
                     ServiceOptions options = {}) {
    app::StartRecord record;
    record.env = env();
    record.net = make_service_context(record.env, std::make_shared<UiHooks>(ui.waker()), std::move(options));
    record.update_context = dori_system::update_service::UpdateService::create(record.env, std::move(install), nullptr);
    return app::setup(ui, std::move(record), scripted);
  }
  app::AppPtr start(std::optional<std::pair<double, double>> fixed = std::nullopt, bool scripted = false) {
    app::AppPtr app = set_up(scripted);
    app::begin(app, ui, fixed);
    return app;
  }

  // The App set up and the main window's shell built at 1240 x 790 with the
  // launcher's style sheet and fonts, shown and laid out.
  app::AppPtr build_shell() {
    ui.add_stylesheet("launcher.css", dori_ui::css::embedded::launcher_css());
    res::register_fonts();
    app::AppPtr app = set_up();
    shell::build(app, ui, std::pair{1240.0, 790.0});
    ui.set_opacity(app->shell_handles().root, 1);
    show_hidden_pictures(app);
    ui.layout();
    return app;
  }
  // The pictures a start decodes once its splash has played (the rail's
  // logo, the coin) shown at once in a shell built without the splash.
  void show_hidden_pictures(const app::AppPtr& app) {
    const shell::Shell handles = app->shell_handles();
    ui.set_image(handles.rail_logo, res::image("logo.png", shell::kRailLogo, shell::kRailLogo));
    ui.set_image(handles.top_bar->coin, res::image("dori-coin.png", shell::kCoinBox, shell::kCoinBox));
  }

  // One frame pulse of 16 ms.
  void pulse() { dori_ui::anim::pulse(ui, true); }
  void pulses(int n) {
    for (int i = 0; i < n; ++i) pulse();
  }
  // Pulses past the longest entrance a page plays (a card's stagger waits up
  // to 900 ms, then moves for 380; Home's figure, arriving late, cleans up
  // after its spawn 2.4 s after it came): the entrances of a page already
  // gone, which run out on no node and so count as no motion in the window,
  // have ended too.
  void past_entrances() { pulses(160); }
  // Whether every background completion of this world has run, every row a
  // fill spread over the frames is in and every page replaced is freed.
  bool settled() {
    return widgets::completions::waiting_after(first_job) == 0 && screens::kit::rows_waiting(ui) == 0 &&
           app::subtrees_to_free(ui) == 0;
  }
  // Pulses until it is.
  bool settle() {
    return pulse_until([this] { return settled(); });
  }
  // Waits, without a pulse, until the condition holds; false after 60 s.
  static bool wait_for(const std::function<bool()>& done) {
    return poll(done, [] {});
  }
  // Pulses until the condition holds; other threads get real time between
  // pulses. False when 60 s passed without it.
  bool pulse_until(const std::function<bool()>& done) {
    return poll(done, [this] { pulse(); });
  }

 private:
  static bool poll(const std::function<bool()>& done, const std::function<void()>& step) {
    // A page that settles in 4 s alone took over 20 s on a loaded two-core
    // machine, and a 300-cell grid over 60 s at four times as many jobs as
    // cores: the limit only ends a wait that would never end.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(240);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      step();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
};

}  // namespace dori_launcher::testing
