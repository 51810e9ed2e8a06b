#pragma once
// The event loop: hands the calling (main) thread to the interface until
// the last window closes or the quit is requested.

#include <filesystem>
#include <functional>
#include <string>

#include "dori/result.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_ui::app {

// What the application hands the loop at start.
struct Startup {
  // The data folder: smoke and window-script runs refuse to run outside
  // their own home.
  std::filesystem::path data_dir;
  // Shows the graphics notice 2.5 s after start (the application logs it
  // and shows a toast); none keeps it on standard error only.
  std::function<void(ui::Ui&, const std::string&)> show_notice;
  // The application's start-up steps: run on the UI thread once the loop
  // exists, before its first turn (perf marks "setup_called" before and
  // "created" after). Must not throw.
  std::function<void(ui::Ui&)> start;
};

// Runs the loop over SDL's event queue with the Ui's windows. Fails when
// SDL's video cannot start or a window cannot be opened.
dori::Status run(ui::Ui& ui, const Startup& startup = {});

// Software presenting is forced by DORI_SOFTWARE ("true" or "1") or the
// launcher property dori.software (given bare or as "true").
bool software_forced();

}  // namespace dori_ui::app
