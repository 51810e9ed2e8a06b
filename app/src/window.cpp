#include "dori/launcher/window.hpp"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "dori/launcher/log.hpp"
#include "dori/ui/app/run.hpp"
#include "dori/ui/css/sheets.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/ui/ui_sounds/sounds.hpp"

namespace dori_launcher {

namespace {

bool set(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

}  // namespace

bool has_display() { return !set("DORI_UI_HEADLESS") && (set("DISPLAY") || set("WAYLAND_DISPLAY")); }

int run_window(const std::filesystem::path& data_dir) {
  dori_ui::ui::Ui ui;
  ui.set_base_sheet(dori_ui::css::default_stylesheet());
  ui.add_stylesheet("launcher.css", dori_ui::css::embedded::launcher_css());
  // A plain root until the pages exist.
  const dori_ui::node::NodeId title =
      ui.label(dori_ui::node::kLabel, "Label", {"label"}, "Dori Client Launcher");
  const dori_ui::node::NodeId root = ui.create(dori_ui::node::Kind::plain(dori_ui::node::KindTag::StackPane), "StackPane", {}, {title});
  dori_ui::ui::WindowSpec spec;
  spec.title = "Dori Client";
  spec.width = 1240;
  spec.height = 790;
  spec.min_width = 960;
  spec.min_height = 600;
  ui.open_window(spec, root);
  dori_ui::ui_sounds::set_data_folder(data_dir);
  // Started from the loop, once its SDL_Init is done: SDL's start-up
  // counters are not safe against the sound thread's own.
  ui.post_task([root](dori_ui::ui::Ui& u) { dori_ui::ui_sounds::install(u, root); }, "sounds");
  dori_ui::app::Startup startup;
  startup.data_dir = data_dir;
  startup.show_notice = [](dori_ui::ui::Ui&, const std::string& notice) { log_info(notice); };
  const dori::Status st = dori_ui::app::run(ui, startup);
  if (!st) {
    log_warn("The launcher window could not open", st.error());
    std::fprintf(stderr, "Dori Client Launcher could not open its window: %s\n", st.error().full().c_str());
    return 1;
  }
  return 0;
}

}  // namespace dori_launcher
