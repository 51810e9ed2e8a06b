/*
 * Plays the launcher without a person and saves what it shows, as pictures with JSON descriptions
 * beside them. `run` checks the home folder, prepares the output folder, starts the app, then
 * hands each comma-separated step name to `run_step` and an optional script to `run_script`. Time
 * moves by `frames`, which pulses the interface from this thread. Captures are taken at once,
 * while their files go through one ordered writer, so `wait_for_files` has to come after the last
 * request.
 */
#include "dori/launcher/scripted/gate_a.hpp"

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <utility>

#include "dori/clock.hpp"
#include "dori/core/files/append.hpp"
#include "dori/core/files/files.hpp"
#include "dori/guards.hpp"
#include "dori/launcher/app/start.hpp"
#include "dori/launcher/screens/store/item_pages/look_writer.hpp"
#include "dori/launcher/scripted/gate_flow.hpp"
#include "dori/launcher/shell/popover.hpp"
#include "dori/system/properties.hpp"
#include "dori/ui/anim/pulse.hpp"
#include "dori/ui/app/gates.hpp"
#include "dori/ui/event/routing.hpp"
#include "dori/ui/render_gate.hpp"
#include "dori/ui/scene3d/view.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/utf8.hpp"

namespace dori_launcher::gate_a {
namespace {

namespace fs = std::filesystem;
namespace look_writer = screens::store::item_pages::look_writer;

// A gate script larger than this is not read.
constexpr std::size_t kScriptLimit = 1 << 20;

void report(const std::string& name, const std::string& error) {
  std::fputs((name + ": " + error + "\n").c_str(), stderr);
}

// The range check comes first, so an index past the list counts as a closed window.
bool window_open(const dori_ui::ui::Ui& ui, std::size_t window) {
  return window < ui.windows().size() && ui.windows()[window].open;
}

// Runs the write on the writer of the launcher's own files, after every
// file asked for before it; its failure is told there.
void write_later(std::string name, std::function<dori::Status()> write) {
  look_writer::write([name = std::move(name), write = std::move(write)] {
    // An empty name asks for silence: the failure is then dropped without a message.
    if (const dori::Status st = write(); !st && !name.empty()) report(name, st.error().full());
  });
}

// The file replaced through a temporary beside it: its folder must be there.
dori::Status write_file(const fs::path& path, const std::string& text) {
  dori::thread::note_blocking("gate_a::write_file", path.native());
  return dori_core::files::write_through_temp(path, dori_core::files::sibling_temp_path(path), text);
}

void picture(dori_ui::ui::Ui& ui, std::size_t window, const std::string& folder, const std::string& file,
             const std::string& name) {
  write_picture(ui, window, (fs::path(folder) / file).string(), name);
}

void pair(dori_ui::ui::Ui& ui, std::size_t window, const std::string& folder, const std::string& stem,
          const std::string& name) {
  // Picture and description are both taken before another frame runs, so they show the same state;
  // a failed picture still leaves the JSON.
  picture(ui, window, folder, stem + ".png", name);
  // A name with a missing subfolder fails.
  write_text((fs::path(folder) / (stem + ".json")).string(), ui.window_info(window).dump(), name);
}

}  // namespace

void frames(dori_ui::ui::Ui& ui, std::uint32_t count, std::chrono::milliseconds pause) {
  for (std::uint32_t i = 0; i < count; ++i) {
    dori_ui::anim::pulse(ui, true);
    // The process clock's sleep resumes after a signal with the time left.
    if (pause.count() > 0) dori::clock::sleep(pause);
  }
}

void run_step(const app::AppPtr& app, dori_ui::ui::Ui& ui, const std::string& folder, const std::string& name) {
  if (!step(app, ui, folder, name)) {
    // `step` also answers false when a known name lacks its data, such as 02-profile without
    // profiles; no picture follows then.
    std::fputs(("unknown step " + name + "\n").c_str(), stderr);
    return;
  }
  // The player-look steps keep the figure where its drag left it.
  frames(ui, name.starts_with('6') ? 25 : 318);
  // This is the middle of the 1536 by 940 size that `run` starts with, so an earlier step's
  // pointer position does not carry into the shot.
  dori_ui::event::handle_pointer_moved(ui, app->shell_handles().window, std::pair{768.0, 470.0});
  frames(ui, 7);
  shoot(ui, folder, name);
  // Closed after the shot, or the popover would stay over the next step.
  shell::popover::close(ui);
}

void run_script(dori_ui::ui::Ui& ui, const app::AppPtr& app, const std::string& folder, std::string_view text) {
  const std::size_t window = app->shell_handles().window;
  app->navigate(ui, "home");
  frames(ui, 375);
  for (const dori_ui::app::ScriptLine& line : dori_ui::app::script_lines(text)) {
    for (const std::string_view action : dori_ui::app::script_pieces(line.actions)) {
      // The division rounds down: wait:100 pumps 6 frames, wait:15 none.
      if (action.starts_with("wait:")) {
        // Milliseconds of 16 ms frames; what is not a number waits for nothing.
        frames(ui, dori_ui::app::plus_decimal<std::uint32_t>(action.substr(5)).value_or(0) / 16);
      } else {
        gate_flow::run_command(ui, window, action);
        frames(ui, 56);
      }
    }
    frames(ui, 162);
    shoot(ui, folder, std::string(line.name));
  }
}

int run(dori_ui::ui::Ui& ui, app::StartRecord record, const std::string& folder) {
  // Checked before anything else, so a refused run creates no folder and does not start the app.
  if (!dori_ui::app::inside_gate_home(record.env.data_dir)) {
    std::fputs("the gate only runs with HOME inside ~/.cache/dori-rs-gate/app\n", stderr);
    return 2;
  }
  std::error_code made;
  fs::create_directories(folder, made);
  // An existing folder is no error above; this also turns away a path that is something other than
  // a folder.
  if (made || !fs::is_directory(folder)) return 2;

  // Read before this thread becomes the interface's: an unreadable script,
  // or one that is no UTF-8, plays nothing.
  std::optional<std::string> script;
  if (const std::optional<std::string> path = dori_system::properties::get("dori.gateScript")) {
    dori::Result<std::string> text = dori_core::files::read_at_most(*path, kScriptLimit);
    if (text && dori::utf8::valid(*text)) script = std::move(*text);
  }

  // This thread runs the interface for the whole run; the pulses render
  // the 3-D frames asked for.
  const auto ui_thread = dori::thread::mark_ui_thread();
  dori_ui::scene3d::view::set_defer_to_pulse(true);
  // The record is moved away here, so its `env` has to be read before.
  const app::AppPtr app = app::setup(ui, std::move(record), true);
  app::begin(app, ui, std::pair{1536.0, 940.0});
  face_the_window(*app, ui);
  frames(ui, 12);
  shoot(ui, folder, "00-splash");
  frames(ui, 312);

  const std::string steps = dori_system::properties::get("dori.gateSteps").value_or("01-home,01a-library,03-settings");
  // With `a,b` the first pass finds the comma at 1 and plays `a`; the second finds none, plays the
  // rest and leaves. An empty piece is still passed on and reported as unknown.
  for (std::size_t start = 0;;) {
    const std::size_t comma = steps.find(',', start);
    run_step(app, ui, folder, steps.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  if (script) run_script(ui, app, folder, *script);
  wait_for_files(ui);
  return 0;
}

void face_the_window(const app::App& app, dori_ui::ui::Ui& ui) {
  const std::size_t window = app.shell_handles().window;
  // The index is not checked, so the shell's window has to exist; `run` calls this after `begin`.
  ui.windows()[window].system_focus = true;
  dori_ui::render_gate::open_for_window(ui, window);
  // The player there is activity too.
  dori_ui::render_gate::open(ui);
}

void shoot(dori_ui::ui::Ui& ui, const std::string& folder, const std::string& name) {
  pair(ui, app::app()->shell_handles().window, folder, name, name);
}

void shoot_window(dori_ui::ui::Ui& ui, std::size_t window, const std::string& folder, const std::string& name) {
  // The suffix keeps these files apart from the main window's pair, which `run_step` writes under
  // the bare name.
  if (window_open(ui, window)) pair(ui, window, folder, name + "-window", name);
}

void shoot_picture(dori_ui::ui::Ui& ui, std::size_t window, const std::string& folder, const std::string& file) {
  if (window_open(ui, window)) picture(ui, window, folder, file, file);
}

void write_picture(dori_ui::ui::Ui& ui, std::size_t window, const std::string& path, const std::string& name) {
  dori::Result<dori_ui::image::Image> shot = ui.window_picture(window);
  if (!shot) {
    if (!name.empty()) report(name, shot.error().full());
    return;
  }
  // Only the writing is queued; the image was taken above and later frames do not change it.
  write_later(name, [shot = std::move(*shot), path] { return dori_ui::ui::Ui::write_png(shot, path); });
}

void write_text(const std::string& path, std::string text, const std::string& name) {
  write_later(name, [path = fs::path(path), text = std::move(text)] { return write_file(path, text); });
}

void after_files(dori_ui::ui::Ui& ui, std::function<void(dori_ui::ui::Ui&)> then) {
  // An empty job: since the writer keeps the order of requests, its turn comes when the earlier
  // writes are over.
  look_writer::write(ui, [] { return true; }, [then = std::move(then)](dori_ui::ui::Ui& u, bool) { then(u); });
}

void wait_for_files(dori_ui::ui::Ui& ui) {
  // The flag is shared with the callback, which runs while the loop below pumps frames; blocking
  // here instead would keep the answer from arriving.
  const auto written = std::make_shared<bool>(false);
  after_files(ui, [written](dori_ui::ui::Ui&) { *written = true; });
  while (!*written) frames(ui, 1, std::chrono::milliseconds(1));
}

}  // namespace dori_launcher::gate_a
