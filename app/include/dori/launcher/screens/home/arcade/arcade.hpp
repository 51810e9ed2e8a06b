#pragma once
// The arcade Home's card runs: its keys, its state as the card reads it,
// and the calls the card makes on it. The launcher installs the factory of
// the game library's arcade at start-up; tests install an arcade of their
// own through `set_factory`.

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dori/core/json.hpp"
#include "dori/result.hpp"
#include "dori/ui/event/key.hpp"
#include "dori/world/coop/host.hpp"

namespace dori_canvas::gfx {
class Canvas;
}
namespace dori_canvas::image {
struct SkinParts;
}

namespace dori_launcher::screens::home::arcade {

// The arcade's keys, in its own order.
enum class ArcadeKey : std::uint8_t {
  A, B, C, D, E, F, I, Q, S, W, X, Up, Down, Left, Right, Space, Enter, Escape, Tab, F11, Digit, Other
};

struct KeyCode {
  ArcadeKey key = ArcadeKey::Other;
  std::uint8_t digit = 0;
  friend bool operator==(const KeyCode&, const KeyCode&) = default;
};

// The launcher's key as the arcade knows it.
KeyCode arcade_key(dori_ui::event::Key key);
// W, A, S, D and the four arrows: the keys that open the arcade.
bool opens_arcade(KeyCode code);

// What the arcade asks of the launcher: kind 0 opened (1) or closed (0),
// kind 1 expand (1) or collapse (0), kind 2 and above the Settings page.
struct ArcadeEvent {
  std::uint8_t kind = 0;
  std::uint8_t value = 0;
  friend bool operator==(const ArcadeEvent&, const ArcadeEvent&) = default;
};

// The card's reveal: times in nanoseconds, the duration in milliseconds.
struct Tween {
  std::uint64_t start_ns = 0;
  double duration_ms = 0;
  double from = 0;
  double to = 0;
};
// The arcade's visibility tween, as the arcade eases it.
double tween_value(const Tween& tween, std::uint64_t now_ns);
bool tween_running(const Tween& tween, std::uint64_t now_ns);

inline constexpr int kWorldGame = 0;
inline constexpr int kSnakeGame = 1;
inline constexpr int kBlocksGame = 2;

// The colours the arcade is made with (0xRRGGBB).
struct Colours {
  std::uint32_t accent = 0;
  std::uint32_t background = 0;
  std::uint32_t on_accent = 0;
};
// The label colour on the accent, as the arcade picks it: white when its
// contrast is 3 or more, else #15171C.
std::uint32_t text_on(std::uint32_t accent);

// What the card reads of the arcade after each call, as the arcade last
// reported it; the arcade owns the real state.
struct ArcadeState {
  bool active = false;    // open
  bool disposed = false;  // stopped for a launch
  bool loaded = false;    // the save was looked for: saving is allowed
  bool expanded = false;  // the card covers the window
  bool ticking = false;   // wants frame calls
  bool playing = false;   // a game runs: every frame call draws a frame
  bool changed = true;    // the last frame call changed what paint shows
  bool covers = false;    // the canvas is opaque over all of it
  bool shown = false;     // on screen
  std::vector<ArcadeEvent> events;
  Tween reveal;
  std::uint64_t now_ns = 0;  // the last frame time seen
  std::optional<std::uint64_t> menu_transition_ns;
  std::optional<int> hovered;
  std::uint64_t hover_changed_ns = 0;
  double width = 0;
  double height = 0;
};

// A skin as PNG bytes with its model.
using SkinBytes = dori_world::coop::Skin;

// The player's pictures the arcade draws, cut from a skin.
using Sprites = std::shared_ptr<const dori_canvas::image::SkinParts>;

// What an arcade's save reader read, in the arcade's own form.
struct SaveRead {
  virtual ~SaveRead() = default;
};

// The arcade: its state as the card sees it, and the calls the card makes
// on it.
class Arcade {
 public:
  virtual ~Arcade() = default;

  ArcadeState state;

  // Input: a key with the phase (0 press, 1 release, 2 other) and the
  // drop-all modifier; true when used. Pointer kinds 0 pressed, 1 released,
  // 2 moved, 3 dragged, 4 exited; buttons 1 primary, 2 secondary, 0 other.
  virtual bool on_key(KeyCode key, int phase, bool modifier) = 0;
  virtual void on_pointer(double x, double y, int kind, int button) = 0;
  virtual void on_wheel(double x, double y, double delta_x, double delta_y) = 0;

  // Opens the arcade over the window (the card has the save read).
  virtual void show() = 0;
  // One animation frame at `now_ns`: the games, the transition, the
  // effects and the frame drawn.
  virtual void step(std::uint64_t now_ns) = 0;
  // Paints the arcade's frame and the interface layer onto the canvas.
  virtual void paint(dori_canvas::gfx::Canvas& canvas, double width, double height) = 0;
  // The card's laid-out size; the arcade's canvas follows it.
  virtual void resize(double width, double height) = 0;

  // Leaves at once when open (saves, collapses, closes); stops its sounds
  // in every case.
  virtual void close() = 0;
  // Writes arcade.json (off the UI thread); nothing unless loaded, never
  // in scripted mode.
  virtual void save() = 0;
  // Waits until the saves handed over are written (launcher exit).
  virtual void flush_saves() {}
  // Applies the menu requests queued so far.
  virtual void request_step() = 0;
  // F / F11: expanded toggles, with its sound and event.
  virtual void toggle_expanded() = 0;
  // Before a launch: saves when loaded, then frees sounds, co-op, caches
  // and surface; nothing answers afterwards.
  virtual void stop() = 0;

  virtual void set_skin(Sprites sprites) = 0;

  // The reading of arcade.json (the file read, parsed and its world made),
  // handed out once for a worker to run; none when there is nothing to
  // read (scripted, stopped, read or being read already). Saves wait for
  // what it gives back, taken in by `take_save` on the UI thread: volumes,
  // world, best scores and game; a bad save is logged and kept aside, the
  // rest stays fresh.
  virtual std::function<std::shared_ptr<SaveRead>()> save_reader() = 0;
  virtual void take_save(std::shared_ptr<SaveRead> read) = 0;
};

// What an arcade is made with.
struct ArcadeSetup {
  std::filesystem::path data_dir;
  Colours colours;
  std::shared_ptr<dori_world::coop::Host> host;
  bool scripted = false;
};

using ArcadeFactory = std::function<std::unique_ptr<Arcade>(const ArcadeSetup&)>;
// The arcade maker; none (then no arcade) until one is installed.
const ArcadeFactory& factory();
void set_factory(ArcadeFactory make);

// The arcade shared among the card's closures: a closure that finds it in
// use leaves it alone.
class ArcadeCell {
 public:
  explicit ArcadeCell(std::unique_ptr<Arcade> arcade) : arcade_(std::move(arcade)) {}
  ArcadeCell(const ArcadeCell&) = delete;
  ArcadeCell& operator=(const ArcadeCell&) = delete;

  // Runs `use` on the arcade; false, without running it, while borrowed.
  template <class F>
  bool with(F&& use) {
    if (busy_) return false;
    busy_ = true;
    const Release release{busy_};
    use(*arcade_);
    return true;
  }
  bool borrowed() const { return busy_; }

 private:
  struct Release {
    bool& busy;
    ~Release() { busy = false; }
  };
  std::unique_ptr<Arcade> arcade_;
  bool busy_ = false;
};
using SharedArcade = std::shared_ptr<ArcadeCell>;

}  // namespace dori_launcher::screens::home::arcade
