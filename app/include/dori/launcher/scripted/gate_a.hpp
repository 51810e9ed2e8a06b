#pragma once
// The scripted smoke-test mode, chosen by the launcher property
// dori.gateTour, and the picture and window description every step of it
// leaves in the output folder.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "dori/launcher/app/app.hpp"
#include "dori/launcher/app/setup.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::gate_a {

// The gate run, instead of the launcher: inside the throw-away home only
// (else its refusal and 2), the output folder made (else 2), the launcher
// built at 1536 x 940 with its frames pumped here, "00-splash", then each
// step of dori.gateSteps and the lines of dori.gateScript; 0 once their
// files are written.
int run(dori_ui::ui::Ui& ui, app::StartRecord record, const std::string& folder);
// Without a display no window manager focuses the main window: the run
// stands it as the window a player looks at, focused, so that the render
// gate is open and what plays only while it is seen (the arcade, the paced
// pictures) plays in the pictures.
void face_the_window(const app::App& app, dori_ui::ui::Ui& ui);
// `count` frames of 16 ms of launcher time, each followed by the pause
// (none when it is 0; a signal does not cut it short).
void frames(dori_ui::ui::Ui& ui, std::uint32_t count, std::chrono::milliseconds pause = std::chrono::milliseconds(2));
// Opens what the step's name names; false for a name it does not know.
bool step(const app::AppPtr& app, dori_ui::ui::Ui& ui, const std::string& folder, const std::string& name);
// One step and its common tail (frames, the pointer at the window's centre,
// frames, its files, an open popover closed); "unknown step {name}" for a
// name `step` does not know.
void run_step(const app::AppPtr& app, dori_ui::ui::Ui& ui, const std::string& folder, const std::string& name);
// The gate script's lines: "name action;wait:ms;..." each ending in the
// files of its name.
void run_script(dori_ui::ui::Ui& ui, const app::AppPtr& app, const std::string& folder, std::string_view text);

// Writes "{name}.png" and "{name}.json" (the window description, compact)
// of the main window into the folder, as write_picture and write_text do.
// The name is used as given: a "/" writes into a subfolder, a repeated name
// overwrites. Each failure is one "{name}: {error}" line on standard error;
// the run goes on.
void shoot(dori_ui::ui::Ui& ui, const std::string& folder, const std::string& name);
// The same pair for another window, as "{name}-window.png" and
// "{name}-window.json"; nothing for a window that is not open.
void shoot_window(dori_ui::ui::Ui& ui, std::size_t window, const std::string& folder, const std::string& name);
// The picture alone of another window under the file name given; nothing
// for a window that is not open.
void shoot_picture(dori_ui::ui::Ui& ui, std::size_t window, const std::string& folder, const std::string& file);

// The scripted runs' files go to the writer thread of the launcher's own
// files (the look writer), in the order they were asked for: the calling
// thread, the interface's, only takes the picture or the text. A failure is
// the line "{name}: {error}" on standard error; an empty name tells none.
void write_picture(dori_ui::ui::Ui& ui, std::size_t window, const std::string& path, const std::string& name);
// The text file replaced; its folder must be there.
void write_text(const std::string& path, std::string text, const std::string& name);
// Runs `then` on the UI thread once every file asked for so far is written.
void after_files(dori_ui::ui::Ui& ui, std::function<void(dori_ui::ui::Ui&)> then);
// Frames of 16 ms until then.
void wait_for_files(dori_ui::ui::Ui& ui);

}  // namespace dori_launcher::gate_a
