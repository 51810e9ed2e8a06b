/*
 * Adapts the game world's arcade to the launcher's Arcade interface. Input, steps, resizes and
 * panel requests are forwarded to arcade_, and sync() then copies the results into the shared
 * state that the launcher reads. Painting and the two save calls change no copied field here, so
 * they skip that copy. Saves are read through a separate function and handed back through
 * take_save, and the factory at the end registers the fonts before it builds an arcade.
 */
#include "dori/launcher/screens/home/arcade/world_arcade.hpp"

#include <algorithm>
#include <mutex>
#include <utility>

#include "dori/canvas/font/font.hpp"
#include "dori/clock.hpp"
#include "dori/launcher/screens/home/arcade/audio_output.hpp"
#include "dori/world/arcade/ui/overlay.hpp"
#include "dori/ui/paint/step_work.hpp"
#include "dori/ui/text/embedded_fonts.hpp"

namespace dori_launcher::screens::home::arcade {

// The OR forces the top byte of both colours to full: 0x102030 becomes 0xFF102030.
WorldArcade::WorldArcade(const ArcadeSetup& setup)
    : arcade_(setup.data_dir, 0xFF000000U | setup.colours.background, 0xFF000000U | setup.colours.accent,
              setup.scripted),
      host_(setup.host) {
  arcade_.world.host = host_;
  // The card paints after every step that drew: its frames are drawn then,
  // straight onto the window where they can be.
  arcade_.draws_when_painted = true;
  // A scripted arcade gets no output starter.
  if (!setup.scripted) arcade_.shared.audio.set_output_starter(audio_output_starter());
  sync();
}

// Call this after anything that may change arcade_, or readers of state keep seeing the old
// values.
void WorldArcade::sync() {
  const dori_world::arcade::Arcade& a = arcade_;
  state.active = a.shared.active;
  state.disposed = a.stopped;
  state.loaded = a.loaded;
  state.expanded = a.fullscreen;
  // A still arcade (the pause menu over a waiting game) wants no frames
  // until the next call.
  state.ticking = a.animating && !a.still();
  // Differs from ticking in its test: this one asks whether the game is paused, ticking whether
  // the arcade is still.
  state.playing = a.animating && !a.paused();
  state.changed = a.changed;
  state.covers = a.covers;
  state.shown = a.open;
  state.now_ns = a.ui.now;
  state.reveal = {a.ui.fade_start, a.ui.fade_ms, a.ui.fade, a.ui.fade_to};
  state.width = a.width;
  state.height = a.height;
  // The exchange empties the arcade's queue, so each event is passed on once. They are added
  // behind those still waiting in state.events, which is not cleared here.
  for (const dori_world::arcade::Event& event : std::exchange(arcade_.events, {})) {
    state.events.push_back({event.kind, event.value});
  }
}

bool WorldArcade::on_key(KeyCode key, int phase, bool modifier) {
  const bool used = arcade_.on_key(static_cast<std::uint8_t>(key.key), key.digit, static_cast<std::uint8_t>(phase),
                                   modifier);
  sync();
  return used;
}

void WorldArcade::on_pointer(double x, double y, int kind, int button) {
  arcade_.on_pointer({x, y, static_cast<std::uint8_t>(kind), static_cast<std::uint8_t>(button)});
  sync();
}

// Horizontal scrolling is dropped; only the vertical amount reaches the arcade.
void WorldArcade::on_wheel(double x, double y, double, double delta_y) {
  arcade_.on_wheel(x, y, delta_y);
  sync();
}

void WorldArcade::show() {
  arcade_.show();
  sync();
}

void WorldArcade::step(std::uint64_t now_ns) {
  arcade_.step(now_ns);
  sync();
}

void WorldArcade::paint(dori_canvas::gfx::Canvas& canvas, double, double) {
  // A frame the step left to the paint is the step's work.
  const bool drawing = arcade_.frame_waiting();
  const dori::clock::SteadyTime start = dori::clock::steady_now();
  // The waiting flag is read before this call because it asks about the frame this paint is about
  // to draw. Only then is the time counted as step work; a paint with no frame waiting adds
  // nothing.
  arcade_.paint(canvas);
  if (drawing) dori_ui::paint::add_step_work(dori::clock::steady_now() - start);
  // Drawn last so that it lies on top of the frame, and outside the measured time. A stopped
  // arcade gets no overlay.
  if (!arcade_.stopped) dori_world::arcade::ui::draw(arcade_, canvas);
}

void WorldArcade::resize(double width, double height) {
  arcade_.resize(width, height);
  sync();
}

void WorldArcade::close() {
  arcade_.close();
  sync();
}

void WorldArcade::save() { arcade_.save(); }

void WorldArcade::flush_saves() { arcade_.flush_saves(); }

void WorldArcade::request_step() {
  arcade_.open_requested_panels();
  sync();
}

void WorldArcade::toggle_expanded() {
  arcade_.toggle_fullscreen();
  sync();
}

void WorldArcade::stop() {
  arcade_.stop();
  sync();
}

void WorldArcade::set_skin(Sprites sprites) {
  arcade_.set_skin(std::move(sprites));
  sync();
}

namespace {

// Carries a loaded save through the general SaveRead type, so the caller can hold it without
// knowing what is inside.
struct WorldSaveRead final : SaveRead {
  explicit WorldSaveRead(dori_world::arcade::LoadedSave read) : save(std::move(read)) {}
  dori_world::arcade::LoadedSave save;
};

}  // namespace

std::function<std::shared_ptr<SaveRead>()> WorldArcade::save_reader() {
  std::function<dori_world::arcade::LoadedSave()> read = arcade_.save_reader();
  // An empty reader is passed on as an empty function, so callers must test the result before
  // calling it.
  if (!read) return {};
  // The wrapper captures the reader alone and not this object.
  return [read = std::move(read)]() -> std::shared_ptr<SaveRead> { return std::make_shared<WorldSaveRead>(read()); };
}

void WorldArcade::take_save(std::shared_ptr<SaveRead> read) {
  // A null read or one of another type is ignored. The save is moved out, so hand in each read
  // only once.
  if (auto* mine = dynamic_cast<WorldSaveRead*>(read.get())) arcade_.take_save(std::move(mine->save));
  sync();
}

void register_monocraft() {
  static std::once_flag once;
  // Many arcades may be built, but the faces are registered once per process, even when two
  // threads get here together.
  std::call_once(once, [] {
    namespace embedded = dori_ui::text::embedded;
    // The family is the name that text asks for, so "Monocraft" is drawn from the PixelifySans
    // files. Registration tells weights apart by a bold flag only, which is why SemiBold and
    // Medium have family names of their own.
    const struct {
      const char* family;
      bool bold;
      std::string_view (*bytes)();
    } faces[] = {{"Monocraft", false, embedded::PixelifySans_Regular_woff2},
                 {"Monocraft", true, embedded::PixelifySans_Bold_woff2},
                 {"Geist", false, embedded::Geist_Regular_ttf},
                 {"Geist", true, embedded::Geist_Bold_ttf},
                 {"Geist SemiBold", false, embedded::Geist_SemiBold_ttf},
                 {"Geist Medium", false, embedded::Geist_Medium_ttf}};
    for (const auto& face : faces) {
      const std::string_view file = face.bytes();
      dori_canvas::font::register_font(face.family, face.bold,
                                       {reinterpret_cast<const std::uint8_t*>(file.data()), file.size()});
    }
  });
}

ArcadeFactory world_arcade_factory() {
  return [](const ArcadeSetup& setup) -> std::unique_ptr<Arcade> {
    // Comes first so that the fonts are in place before the constructor runs.
    register_monocraft();
    return std::make_unique<WorldArcade>(setup);
  };
}

}  // namespace dori_launcher::screens::home::arcade
