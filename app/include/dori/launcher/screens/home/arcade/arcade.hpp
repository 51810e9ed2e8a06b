#pragma once
// The arcade Home's card runs: its keys, its state as the card reads and
// writes it, and the calls the card makes on it. The games live in the game
// library; until it comes the factory gives no arcade and the card never
// opens. Tests install an arcade of their own through `set_factory`.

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

namespace dori_canvas::gfx {
class Canvas;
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
double tween_value(const Tween& tween, std::uint64_t now_ns);
bool tween_running(const Tween& tween, std::uint64_t now_ns);

// Position, speed and acceleration (x, y each), life, and two values of look.
struct Particle {
  std::array<double, 9> values{};
  double& x() { return values[0]; }
  double& life() { return values[6]; }
};

enum class SwitchKind : std::uint8_t { None, EnterDungeon, ReturnFromDungeon, StartGame };
struct PendingSwitch {
  SwitchKind kind = SwitchKind::None;
  int number = 0;
};

inline constexpr int kWorldGame = 0;
inline constexpr int kSnakeGame = 1;
inline constexpr int kBlocksGame = 2;

// The colours the arcade is made with (0xRRGGBB).
struct Colours {
  std::uint32_t accent = 0;
  std::uint32_t background = 0;
  std::uint32_t on_accent = 0;
};
// White on the accent when its contrast is 3 or more, else #15171C.
std::uint32_t text_on(std::uint32_t accent);

// The arcade's state the card and its frame step read and write.
struct ArcadeState {
  bool active = false;    // open
  bool disposed = false;
  bool loaded = false;    // the save was looked for: saving is allowed
  bool started_before = false;
  bool expanded = false;  // the card covers the window
  bool ticking = false;   // wants frame calls
  bool closing = false;   // a closing transition runs
  bool shown = false;     // on screen
  int game = kWorldGame;
  std::vector<ArcadeEvent> events;
  Tween reveal;
  std::uint64_t now_ns = 0;         // the last frame time seen
  std::uint64_t last_frame_ns = 0;  // 0: the next tick is a first one
  double clock = 0;                 // seconds of ticked time
  double transition = -1;           // below 0: none; else 0 to 2
  std::optional<double> transition_target;
  PendingSwitch pending;
  double idle = 0;
  std::vector<Particle> particles;
  std::array<double, 2> effects{};  // decayed by 30 and 2.5 a second
  double autosave = 0;              // seconds; runs while above 0
  std::optional<std::uint64_t> menu_transition_ns;
  std::optional<int> hovered;
  std::uint64_t hover_changed_ns = 0;
  double width = 0;
  double height = 0;
};

// A skin as PNG bytes with its model.
struct SkinBytes {
  std::vector<std::uint8_t> png;
  bool slim = false;
};

// The arcade: its state, and the calls the card makes on it. Named by what
// they do; the games decide how.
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

  // The selected game's step with its bookkeeping; false when the player
  // left the world this step.
  virtual bool step_game(double dt) = 0;
  // The selected game is at rest: the idle wind-down may run.
  virtual bool at_rest() = 0;
  // Stops every sound and saves.
  virtual void wind_down() = 0;
  virtual void enter_dungeon(int number) = 0;
  // The world: its seed, the saved overworld position, whether a spot is
  // blocked, the terrain height at a column, and placing the player.
  virtual std::uint64_t world_seed() = 0;
  virtual std::pair<double, double> overworld_position() = 0;
  virtual bool collides(double x, double y) = 0;
  virtual double terrain_at(double x) = 0;
  virtual void place_player(double x, double y) = 0;
  // The music for what is on screen, and setting a theme.
  virtual std::string area_theme() = 0;
  virtual void set_music_theme(std::string_view theme) = 0;

  // Draws one frame into the offscreen surface; fills it with the closed
  // colour; paints the surface and the interface layer onto the canvas.
  virtual void frame() = 0;
  virtual void clear_surface() = 0;
  virtual void paint(dori_canvas::gfx::Canvas& canvas, double width, double height) = 0;
  virtual std::pair<int, int> surface_size() = 0;
  virtual void resize_surface(int width, int height) = 0;

  // Leaves as its own exit does when open (saves, collapses, closes); stops
  // its sounds in every case.
  virtual void close() = 0;
  // Writes arcade.json; nothing unless loaded, never in scripted mode.
  virtual void save() = 0;
  // Applies the menu requests queued so far.
  virtual void request_step() = 0;
  // F / F11: expanded toggles, with its sound and event.
  virtual void toggle_expanded() = 0;
  // Frees everything a launch needs back: sounds, co-op, caches, surface.
  virtual void dispose() = 0;

  virtual bool has_skin() = 0;
  virtual void set_skin(const SkinBytes& skin) = 0;
  // The code-painted skin, classic model.
  virtual void default_skin() = 0;

  // Sound: volumes, the audio start, one sound, the first-start reset.
  virtual void set_volumes(double music, double sound) = 0;
  virtual void start_audio() = 0;
  virtual void play(std::string_view sound, double volume) = 0;
  virtual void reset_first_start() = 0;

  // The save's parts the games read.
  virtual dori::Status load_world(const dori_core::Json& world) = 0;
  virtual dori::Status load_bests(const dori_core::Json& save) = 0;
  virtual void select_game(int game) = 0;
};

class Host;

// What an arcade is made with.
struct ArcadeSetup {
  std::filesystem::path data_dir;
  Colours colours;
  std::shared_ptr<Host> host;
  bool scripted = false;
};

using ArcadeFactory = std::function<std::unique_ptr<Arcade>(const ArcadeSetup&)>;
// The arcade maker: none until the game library comes (then no arcade).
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
