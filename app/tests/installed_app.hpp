#pragma once
// The application object of a test over a data folder, installed while the
// member lives, for code that asks `app::app()` without a shell.

#include <filesystem>
#include <memory>
#include <utility>

#include "dori/core/theme/theme.hpp"
#include "dori/launcher/app/app.hpp"

namespace launcher_test {

class InstalledApp {
 public:
  explicit InstalledApp(const std::filesystem::path& data_dir, bool scripted = true) {
    dori_launcher::app::detail::forget_app();
    dori_launcher::app::AppParts parts;
    parts.env.data_dir = data_dir;
    parts.scripted = scripted;
    parts.theme = dori_core::theme::builtin_themes().at(0);
    app_ = std::make_shared<dori_launcher::app::App>(std::move(parts));
    dori_launcher::app::detail::install_app(app_);
  }
  ~InstalledApp() { dori_launcher::app::detail::forget_app(); }
  InstalledApp(const InstalledApp&) = delete;
  InstalledApp& operator=(const InstalledApp&) = delete;

 private:
  dori_launcher::app::AppPtr app_;
};

}  // namespace launcher_test
