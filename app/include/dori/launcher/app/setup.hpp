#pragma once
// The first start-up step: the system services, the data folders, the
// initial theme, the App and its listeners.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dori/core/env.hpp"
#include "dori/core/settings/settings.hpp"
#include "dori/core/theme/theme.hpp"
#include "dori/launcher/app/app.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::app {

// What the process entry hands the UI run.
struct StartRecord {
  std::optional<std::string> launch;  // this start's --launch request
  // What the pre-UI boot learned about the installation (the hop included).
  std::shared_ptr<dori_system::update_service::UpdateService> update_context;
  dori_core::Env env;
  std::shared_ptr<const dori_net::core::ServiceContext> net;
};

// Builds the App (UI thread): the instant-play service (the process keeps
// the first one made), the data folders (one retry), the theme named in
// config/theme.json, the App reachable through `app()` (the first one
// stays), this start's own launch request for finishing start-up, and the
// App's listeners.
AppPtr setup(dori_ui::ui::Ui& ui, StartRecord start, bool scripted);

// The launcher settings of config/launcher-settings.json under `data_dir`
// as the process holds them (the defaults for a missing or broken file):
// read from memory, as last saved, never from the file once it was read.
dori_core::settings::Settings load_launcher_settings(const std::filesystem::path& data_dir);

// The theme `name` names: the last custom theme of that name, else the first
// built-in preset of it, else (also without a name) the first preset.
dori_core::theme::LauncherTheme choose_theme(const std::optional<std::string>& name,
                                             const std::vector<dori_core::theme::LauncherTheme>& custom);

// The theme name of config/theme.json under `data_root`; none when the file
// is missing, unreadable or names none.
std::optional<std::string> chosen_theme_name(const std::filesystem::path& data_root);

// Takes this start's launch request out of the UI thread's slot.
std::optional<std::string> take_pending_launch();

// The App's listeners (account, party, running games, voice).
void install_listeners(const AppPtr& app, dori_ui::ui::Ui& ui);

}  // namespace dori_launcher::app
