#pragma once
// The event loop: hands the calling (main) thread to the interface until
// the last window closes or the quit is requested.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "dori/result.hpp"
#include "dori/ui/app/gates.hpp"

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
  // The application's start-up steps, run on the UI thread once the loop
  // exists and before its first turn: `setup` (perf marks "setup_called"
  // before and "created" after), then `begin`. Neither may throw.
  std::function<void(ui::Ui&)> setup;
  std::function<void(ui::Ui&)> begin;
  // Given the profile named by dori.autoLaunch (not blank), after `setup`.
  std::function<void(ui::Ui&, std::string)> auto_launch;
  // Starts the measuring tours the gates chose, right after `setup`.
  std::function<void(ui::Ui&, const Gates&)> tours;
  // Installs the page walk or the window script of a smoke run (the gates
  // chose one, inside the gate's home), right after `begin`.
  std::function<void(ui::Ui&, const Gates&)> walkers;
};

// Tells SDL to leave SIGTERM and SIGINT to the process: SDL's own handlers
// would turn them into a quit request, which closes the first window and
// leaves the process running. Called before each start of SDL (the loop's,
// the sound sinks'); a program's own handlers stay as they are.
void keep_process_signals();

// Runs the loop over SDL's event queue with the Ui's windows. Fails when
// SDL's video cannot start or a window cannot be opened. However it ends,
// the windows are hidden and then the exit steps run.
dori::Status run(ui::Ui& ui, const Startup& startup = {});

// The presenting chosen by DORI_SOFTWARE ("true" or "1", "false" or "0"),
// else by the launcher property dori.software (given bare or as "true", or
// as "false"): true forces software presenting, false keeps OpenGL also
// where it would draw on the CPU. None leaves it to the loop: software
// where the display offers OpenGL no graphics card or its renderer is a
// software rasteriser, else OpenGL.
std::optional<bool> software_choice();
// software_choice() is true.
bool software_forced();

}  // namespace dori_ui::app
