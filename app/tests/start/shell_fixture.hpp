#pragma once
// The main window's shell built headless at 1240 x 790 in a temporary data
// folder, with the launcher's style sheet and fonts.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dori/core/instance/instance.hpp"
#include "dori/core/settings/servers.hpp"
#include "dori/launcher/app/activity.hpp"
#include "dori/launcher/app/play_target.hpp"
#include "dori/launcher/common/res.hpp"
#include "dori/launcher/shell/build.hpp"
#include "dori/testsupport/fake_clock.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/css/sheets.hpp"
#include "dori/ui/glass/backdrop.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/render_gate.hpp"
#include "start/start_fixture.hpp"

namespace dori_launcher::testing {

// The profile the shell tests play: "Survival" on 1.21.4, id "survival".
inline dori_core::instance::Instance survival_profile() {
  dori_core::instance::Instance p;
  p.id = "survival";
  p.name = "Survival";
  p.mc_version = "1.21.4";
  return p;
}

// A saved server: its name (none when empty), host and port.
struct ServerEntry {
  const char* name;
  const char* host;
  std::int32_t port;
};

// Whether the shell's backdrop shows its scene or picture: the scene's
// worker paints it, so a picture of the window waits for it.
inline bool backdrop_shown(dori_ui::ui::Ui& ui, const shell::Shell& handles) {
  const dori_ui::glass::backdrop::Layers& layers = handles.backdrop->layers();
  const dori_ui::node::Node* base = ui.node(layers.base);
  const dori_ui::node::Node* picture = ui.node(layers.picture);
  return (base && base->kind.get<dori_ui::node::ImageViewData>()->image) || (picture && picture->visible);
}

struct BuiltShell {
  StartWorld world;
  app::AppPtr app;
  shell::Shell handles;

  explicit BuiltShell(bool scripted = false, dori_system::app_update::InstallInfo install = {},
                      ServiceOptions options = {}) {
    world.ui.add_stylesheet("launcher.css", dori_ui::css::embedded::launcher_css());
    res::register_fonts();
    app = world.set_up(scripted, std::move(install), std::move(options));
    // The render gate is the thread's: no animation of an earlier test's Ui is in it.
    dori_ui::render_gate::gate() = dori_ui::render_gate::Gate{};
    shell::build(app, world.ui, std::pair{1240.0, 790.0});
    handles = app->shell_handles();
    // The scene held still before it ever moved: no star blinks and nothing
    // falls between two pictures.
    handles.backdrop->set_animated(world.ui, false);
    app->set_theme(world.ui, app->theme());
    world.ui.set_opacity(handles.root, 1);
    world.show_hidden_pictures(app);
    world.ui.layout();
    // The scene's worker paints "sunset": pictures show it once it came.
    EXPECT_TRUE(world.pulse_until([this] { return scene_shown(); }));
  }
  ~BuiltShell() { dori_ui::render_gate::gate() = dori_ui::render_gate::Gate{}; }
  BuiltShell(const BuiltShell&) = delete;
  BuiltShell& operator=(const BuiltShell&) = delete;

  bool scene_shown() { return backdrop_shown(ui(), handles); }

  dori_ui::ui::Ui& ui() { return world.ui; }

  // The page the content area shows last (the one on top); none without one.
  dori_ui::node::NodeId shown_page() {
    const std::vector<dori_ui::node::NodeId> pages = ui().children(handles.content_host);
    return pages.empty() ? dori_ui::node::NodeId{} : pages.back();
  }

  // Background work done and every finite animation ended, in the window
  // and its popup layers (an entrance starts a frame after its node's first
  // one); false when that did not come. A completion may start more work
  // in the pulses after it (a page built again asks for its data once its
  // first frame is painted): the rounds go on until one ends with none.
  bool settle_motion() {
    for (int round = 0; round < 10; ++round) {
      if (!world.settle()) return false;
      world.pulses(2);
      if (!world.pulse_until([&] { return !in_motion(); })) return false;
      if (world.settled()) {
        ui().layout();
        return true;
      }
    }
    return false;
  }
  // Pulses until the start's warm-up holder (three nodes) has gone, 25 s of
  // frames after the start: a loaded machine reaches that time between two
  // counts of the window's nodes, so a count meant to stay level waits for it.
  bool warm_up_over() {
    return world.pulse_until([this] { return ui().lookup_all(handles.window_root, ".warm-up-holder").empty(); });
  }
  // The window minimised until the idle release has taken the page down:
  // the test's clock moved to the release's deadline, the frames run until
  // the idle timer has acted. The window's activity handlers are those of
  // a start, installed here once.
  bool minimise_past_release(dori::testsupport::FakeClock& clock) {
    if (!app->idle().borrow()->delay) app::install_window_activity(app, ui());
    window_state(false, true, dori_ui::event::kWindowMinimizedChanged);
    const std::optional<dori::clock::SteadyTime> deadline = app->idle().borrow()->deadline;
    if (!deadline) return false;
    clock.advance(*deadline - dori::clock::steady_now());
    return world.pulse_until([this] { return app->idle().borrow()->released; });
  }
  // The window shown and focused again, as a player brings it back.
  void bring_back() {
    window_state(true, false, dori_ui::event::kWindowMinimizedChanged);
    window_state(true, false, dori_ui::event::kWindowFocusChanged);
  }
  void window_state(bool focused, bool minimised, std::uint8_t kind) {
    ui().windows()[handles.window].system_focus = focused;
    ui().windows()[handles.window].minimized = minimised;
    ui().fire_with(handles.window, kind);
  }
  // Whether a finite animation runs in the window or its popup layers.
  bool in_motion() {
    if (finite_motion_under(ui(), handles.window_root)) return true;
    for (const auto layer : ui().windows()[handles.window].layers) {
      if (finite_motion_under(ui(), layer)) return true;
    }
    return false;
  }

  // Stores the profile and its mods folder's files, and reads the Play data
  // again.
  void add_profile(const dori_core::instance::Instance& profile, const std::vector<std::string>& mod_files = {}) {
    EXPECT_TRUE(dori_core::instance::Instance::save(data_dir(), profile));
    const auto mods = dori_core::instance::mods_dir(data_dir(), profile.id.value_or(""));
    for (const std::string& file : mod_files) dori::testsupport::write_file(mods / file, "x");
    read_play_data();
  }
  void save_servers(const std::vector<ServerEntry>& entries) {
    std::vector<dori_core::settings::SavedServer> servers;
    for (const ServerEntry& e : entries) {
      dori_core::settings::SavedServer s;
      if (*e.name) s.name = e.name;
      s.host = e.host;
      s.port = e.port;
      servers.push_back(s);
    }
    EXPECT_TRUE(dori_core::settings::SavedServer::save_all(data_dir(), servers));
    read_play_data();
  }
  // The App's Play data read again now, as its background read does.
  void read_play_data() { app->set_play_data(app::read_play_data(app->env())); }
  void sign_in() {
    dori_net::auth::session::MinecraftSession s;
    s.uuid = "0123456789abcdef0123456789abcdef";
    s.username = "Steve";
    app->state().borrow_mut()->account = s;
  }
  std::filesystem::path data_dir() const { return world.home.data_dir(); }

  // The texts shown in the window and its popups, in tree order.
  std::vector<std::string> texts() {
    std::vector<std::string> out = texts_under(handles.window_root);
    for (const auto layer : ui().windows()[handles.window].layers) {
      const auto above = texts_under(layer);
      out.insert(out.end(), above.begin(), above.end());
    }
    return out;
  }
  // The texts of the toasts on the window, oldest first.
  std::vector<std::string> toasts() {
    std::vector<std::string> out;
    for (const auto t : ui().lookup_all(ui().windows()[handles.window].root, ".toast"))
      out.push_back(ui().text(ui().children(t).back()));
    return out;
  }
  // The first node of the subtree showing exactly the text.
  std::optional<dori_ui::node::NodeId> find_text(dori_ui::node::NodeId root, const std::string& text) {
    return testing::find_text(ui(), root, text);
  }
  // The texts of the subtree, inner parts of controls left out.
  std::vector<std::string> texts_under(dori_ui::node::NodeId node) {
    std::vector<std::string> out;
    const dori_ui::node::Node* n = ui().node(node);
    if (!n) return out;
    if (const std::string t = ui().text(node); !t.empty() && !n->internal) out.push_back(t);
    for (const auto child : n->children) {
      const auto below = texts_under(child);
      out.insert(out.end(), below.begin(), below.end());
    }
    return out;
  }
};

}  // namespace dori_launcher::testing
