#pragma once
// The render gate of the UI thread: open while the user is active in the
// main window; closed when it loses focus, is minimised or has seen no
// input for 30 s. A window the player has not touched yet is idle: the
// gate closes at its first idle check, a second after it was bound, and
// the focus the window gets as it opens is no input. Closing pauses the
// endless animations registered with it; opening resumes them where they
// stopped.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "dori/clock.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_ui::render_gate {

using Listener = std::shared_ptr<const std::function<void(ui::Ui&, bool)>>;

struct Gate {
  std::optional<std::size_t> window;    // the window it follows
  std::optional<std::uint64_t> ui;      // the serial of the UI it was bound in
  std::optional<std::size_t> timeline;  // its one-second idle check
  std::vector<std::size_t> registered;
  std::vector<std::size_t> screen_managed;  // played and paused by their views
  std::vector<std::size_t> held;            // paused by the gate
  std::vector<Listener> listeners;
  std::optional<dori::clock::SteadyTime> last_activity;
  std::optional<dori::clock::SteadyTime> last_scroll;
  std::optional<dori::clock::SteadyTime> last_opened;  // when it last went from closed to open
  // How long without input closes the gate.
  std::chrono::milliseconds idle_after{30000};
  bool active = true;     // recent activity
  bool effective = true;  // active, and the window focused and not minimised
  bool focused_before = false;  // the window had the focus since it was bound
};

// This thread's gate. Operations never keep a reference to it while they
// call out, so listeners and the animations they play may use it again.
Gate& gate();

// The idle span a text of whole milliseconds asks for: 1 to 30000 shortens
// the gate's 30 s; none, an empty text or anything else keeps them.
std::chrono::milliseconds idle_after_from(const char* text);

// Binds the gate to the main window: input filters on its root, the idle
// timeline, and hooks on its focus and minimised changes.
void install(ui::Ui& ui, std::size_t window);
// Forgets what the gate keeps of a UI that goes (the one it was bound in,
// or any while it is bound in none): the window it follows, the animations
// it lists and whether input came, so a UI made after it on this thread
// starts with the gate a new program has (animation indices of the old one
// would hold or play the new one's records). The listeners, this thread's
// own hooks, and the idle span stay.
void forget_ui(const ui::Ui& ui);
// Adds an endless animation (once); held at once while the gate is closed.
void register_animation(ui::Ui& ui, std::size_t animation);
// Drops a removed animation from every list, so a record that later takes
// its slot is not held or resumed for it. `Ui::remove_animation` calls it.
void forget(std::size_t animation);
// Pauses a running animation and remembers to resume it.
void hold(ui::Ui& ui, std::size_t animation);
void open(ui::Ui& ui);
void open_for_input(ui::Ui& ui, event::EventType type);
void open_for_window(ui::Ui& ui, std::size_t window);
void update(ui::Ui& ui);
// The idle check.
void tick(ui::Ui& ui);
// A scroll input less than 150 ms ago.
bool scrolled_recently();
// The gate opened less than 150 ms ago: pictures that catch up on what
// they missed while closed (emote figures, card frames) wait that long.
bool is_active();
void add_listener(Listener listener);
void manage_on_screen(const std::vector<std::size_t>& animations);

// Whether the node's rectangle reaches into its open window (not minimised)
// and overlaps the viewport of every ScrollPane above it, whatever its
// visibility and opacity: where it would show once drawn.
bool node_in_view(const ui::Ui& ui, node::NodeId node);
// Whether the node shows: it sits in an open window that is not minimised
// and reaches into it, it and its ancestors are visible and more than 0.01
// opaque, it overlaps the viewport of every ScrollPane above it, and
// nothing painted after it (a later sibling of it or of an ancestor, a
// popup layer above its own) hides all of it with an opaque square fill.
// What a 3-D viewer asks before it draws a frame.
bool node_visible(const ui::Ui& ui, node::NodeId node);
// Whether the user can see the node now: the gate is open and the node
// shows. What animated viewers ask before each frame.
bool node_on_screen(const ui::Ui& ui, node::NodeId node);

}  // namespace dori_ui::render_gate
