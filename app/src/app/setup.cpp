#include "dori/launcher/app/setup.hpp"

#include <algorithm>

#include "dori/core/files/files.hpp"
#include "dori/launcher/common/log.hpp"
#include "dori/net/auth/session.hpp"
#include "dori/net/auth/shared_handle.hpp"
#include "dori/system/game/instant_play.hpp"

namespace dori_launcher::app {
namespace {

thread_local std::optional<std::string> t_pending_launch;

}  // namespace

dori_core::settings::Settings load_launcher_settings(const std::filesystem::path& data_dir) {
  return dori_core::settings::Settings::held(data_dir);
}

dori_core::theme::LauncherTheme choose_theme(const std::optional<std::string>& name,
                                             const std::vector<dori_core::theme::LauncherTheme>& custom) {
  std::vector<dori_core::theme::LauncherTheme> presets = dori_core::theme::builtin_themes();
  if (name) {
    const auto named = [&](const dori_core::theme::LauncherTheme& t) { return t.name == *name; };
    if (auto it = std::find_if(custom.rbegin(), custom.rend(), named); it != custom.rend()) return *it;
    if (auto it = std::find_if(presets.begin(), presets.end(), named); it != presets.end()) return *it;
  }
  return presets.front();
}

std::optional<std::string> chosen_theme_name(const std::filesystem::path& data_root) {
  dori_core::Env env;
  env.data_dir = data_root;
  const auto choice = dori_core::theme::load_theme_choice(env);
  return choice ? choice->theme_name : std::nullopt;
}

std::optional<std::string> take_pending_launch() { return std::exchange(t_pending_launch, std::nullopt); }

AppPtr setup(dori_ui::ui::Ui& ui, StartRecord start, bool scripted) {
  auto service = dori_net::auth::make_shared_handle(*start.net);

  // The process keeps the first instant-play service made.
  if (!dori_system::game::InstantPlay::has_instance()) {
    dori_system::game::InstantPlay::install(dori_system::game::InstantPlay::create(start.env));
  }
  auto services = std::make_shared<Services>();
  services->env = start.env;
  services->service = service;
  services->instant_play = dori_system::game::InstantPlay::current();
  services->accounts = std::make_shared<dori_net::auth::session::AccountStore>(start.env);

  if (auto st = dori_core::files::ensure_data_dirs(start.env); !st) {
    log_info("Failed to create the Dori Client folders: " + st.error().full());
    (void)dori_core::files::ensure_data_dirs(start.env);
  }

  AppParts parts;
  parts.theme = choose_theme(chosen_theme_name(start.env.data_dir), dori_core::theme::load_custom_themes(start.env));
  parts.env = start.env;
  parts.net = start.net;
  parts.services = std::move(services);
  parts.update_context = start.update_context;
  parts.scripted = scripted;
  auto app = std::make_shared<App>(std::move(parts));

  detail::install_app(app);
  t_pending_launch = std::move(start.launch);
  install_listeners(app, ui);
  return app;
}

}  // namespace dori_launcher::app
