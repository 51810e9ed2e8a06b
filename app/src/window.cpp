/*
 * Opens the launcher's main window and keeps its placement between runs. run_window builds the
 * tree, opens the window, attaches the window's helpers and hands over to the UI loop. Placement
 * is restored through a callback in the window spec; changes are captured by window handlers and
 * written by an exit hook. The config folder under the data folder serves both ends.
 */
#include "dori/launcher/window.hpp"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dori/launcher/log.hpp"
#include "dori/ui/app/exit_hook.hpp"
#include "dori/ui/app/placement.hpp"
#include "dori/ui/app/run.hpp"
#include "dori/ui/css/sheets.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/perf.hpp"
#include "dori/ui/render_gate.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/ui/ui_motion/motion.hpp"
#include "dori/ui/ui_sounds/sounds.hpp"

namespace dori_launcher {

namespace {

// A variable that is set but empty counts as not set.
bool set(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

}  // namespace

// The headless switch wins over any display: with both DORI_UI_HEADLESS and DISPLAY set the answer
// is no.
bool has_display() { return !set("DORI_UI_HEADLESS") && (set("DISPLAY") || set("WAYLAND_DISPLAY")); }

dori_ui::ui::WindowSpec main_window_spec(const std::filesystem::path& config_dir) {
  dori_ui::ui::WindowSpec spec;
  spec.title = "Dori Client";
  // Restoring is left to a callback because it needs the list of displays, which is not known
  // here. The folder is captured by value, so the spec may outlive the argument.
  spec.placement = std::make_shared<const dori_ui::ui::WindowPlacement>(
      [config_dir](const std::vector<dori_ui::app::DisplayRect>& displays) {
        return dori_ui::app::restore_window_placement(config_dir, displays);
      });
  return spec;
}

// The window must be open already, since its index is used at once.
void keep_window_state(dori_ui::ui::Ui& ui, std::size_t window, const std::filesystem::path& config_dir) {
  // Shared by the handlers, which write it, and the exit hook, which reads it; shared ownership
  // lets the hook outlive the Ui. It stays empty until the first size, move or maximise event.
  auto kept = std::make_shared<std::optional<dori_ui::app::WindowState>>();
  const auto capture = std::make_shared<const std::function<void(dori_ui::ui::Ui&, std::size_t)>>(
      [kept](dori_ui::ui::Ui& u, std::size_t w) {
        // The index is checked because the window may no longer be in the list. The last state
        // goes in with the new one, so the capture can build on it.
        if (w < u.windows().size()) *kept = dori_ui::app::capture_window_state(u.windows()[w], *kept);
      });
  namespace ev = dori_ui::event;
  for (const std::uint8_t kind : {ev::kWindowSize, ev::kWindowMoved, ev::kWindowMaximizedChanged}) {
    ui.windows()[window].handlers.push_back({kind, capture});
  }
  dori_ui::app::set_exit_hook([config_dir, kept] {
    dori_ui::perf::mark("stopped");
    // A failed save is logged and does not stop the exit.
    if (const dori::Status st = dori_ui::app::save_window_state(config_dir, *kept); !st) {
      log_warn("Couldn't save the window state", st.error());
    }
  });
}

int run_window(const std::filesystem::path& data_dir) {
  dori_ui::ui::Ui ui;
  ui.set_base_sheet(dori_ui::css::default_stylesheet());
  ui.add_stylesheet("launcher.css", dori_ui::css::embedded::launcher_css());
  // A plain root until the pages exist.
  const dori_ui::node::NodeId title =
      ui.label(dori_ui::node::kLabel, "Label", {"label"}, "Dori Client Launcher");
  const dori_ui::node::NodeId root = ui.create(dori_ui::node::Kind::plain(dori_ui::node::KindTag::StackPane), "StackPane", {}, {title});
  const std::filesystem::path config_dir = data_dir / "config";
  // The calls below need the index this returns, so the window is opened before they run.
  const std::size_t window = ui.open_window(main_window_spec(config_dir), root);
  dori_ui::render_gate::install(ui, window);
  keep_window_state(ui, window, config_dir);
  dori_ui::ui_motion::install_pointer_motion(ui, root);
  dori_ui::ui_sounds::set_data_folder(data_dir);
  // Started from the loop, once its SDL_Init is done: SDL's start-up
  // counters are not safe against the sound thread's own.
  ui.post_task([root](dori_ui::ui::Ui& u) { dori_ui::ui_sounds::install(u, root); }, "sounds");
  dori_ui::app::Startup startup;
  startup.data_dir = data_dir;
  startup.show_notice = [](dori_ui::ui::Ui&, const std::string& notice) { log_info(notice); };
  // Everything the loop relies on has to be in place before this call. A failure goes to stderr as
  // well as to the log, and gives exit code 1.
  const dori::Status st = dori_ui::app::run(ui, startup);
  if (!st) {
    log_warn("The launcher window could not open", st.error());
    std::fprintf(stderr, "Dori Client Launcher could not open its window: %s\n", st.error().full().c_str());
    return 1;
  }
  return 0;
}

}  // namespace dori_launcher
