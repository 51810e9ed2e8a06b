#pragma once
// The event-loop handler: owns the native windows while the loop runs,
// turns SDL's events into node input and runs the frame turn before every
// wait.

#include <SDL.h>

#include <atomic>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/cursor.hpp"
#include "app/event_wait.hpp"
#include "dori/ui/app/smoke.hpp"
#include "app/window_drag.hpp"
#include "dori/result.hpp"
#include "dori/ui/app/display.hpp"
#include "dori/ui/app/frame_turn.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/ui/window.hpp"
#include "present/gl.hpp"
#include "present/presenter.hpp"
#include "present/window_ptr.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_ui::app {

// What the system's hit test of a window reads; it outlives the window.
struct HitTarget {
  ui::Ui* ui = nullptr;
  std::size_t index = 0;
};

struct NativeWindow {
  std::unique_ptr<HitTarget> hit_target;
  present::WindowPtr window;
  std::size_t index = 0;
  std::uint64_t serial = 0;  // of the window record it shows
  std::unique_ptr<present::Presenter> presenter;
  // Presents at most every 16 ms: software windows, and OpenGL windows
  // whose swap does not wait for the display.
  bool paced = true;
  std::optional<Instant> last_present;
  std::vector<std::filesystem::path> dropped;
  event::Modifiers modifiers;
  Uint16 key_mod = 0;  // SDL's modifiers of the last key event
  double pointer_x = 0;
  double pointer_y = 0;
  std::optional<WindowDrag> drag;  // a manual move or resize until the release
  std::uint8_t cursor = kCursorUnset;
  bool hidden = false;  // by a Hide request, until a Show request
  bool see_through = false;  // unpainted pixels show what lies behind
  // The icon, set once the first frame is presented: its decode does not
  // hold the window's first frame.
  std::shared_ptr<const std::vector<std::uint8_t>> icon_due;
};

// A length or coordinate in logical units as SDL's whole window units
// (NaN and far-off values kept in range).
int whole_units(double v);

class AppHandler {
 public:
  explicit AppHandler(ui::Ui& ui);
  ~AppHandler();
  AppHandler(const AppHandler&) = delete;
  AppHandler& operator=(const AppHandler&) = delete;

  // Runs until the loop is asked to exit; the window-open error, if any.
  dori::Status run();
  // A window smoke run into this folder, timed from now.
  void start_smoke(std::filesystem::path folder) { smoke_.emplace(std::move(folder), dori::clock::steady_now()); }
  // Once the loop is over: the ended smoke run's report, with the first
  // window as it was at the end.
  void write_smoke_report() const {
    if (smoke_ && smoke_ended_) smoke_->write_report(smoke_window_);
  }

 private:
  // Runs a callback inside the failure guard; false when the failure was
  // not contained (more than 100 within 5 s).
  template <class F>
  bool guarded(const char* name, F&& body);
  void handle(const SDL_Event& e);
  // Every event already queued, without waiting.
  void handle_queued();
  void window_event(const SDL_Event& e);
  void about_to_wait();
  // `input`: the turn handles events (input, window changes).
  void full_turn(Instant now, bool input);
  void light_turn(Instant now);
  void deliver_dropped_files();
  void paint(NativeWindow& w);
  void open_missing_windows();
  std::optional<std::string> open_window(std::size_t index);
  // The first window: OpenGL when a context works, else software.
  dori::Result<NativeWindow> open_first_window(const present::MakeWindow& make,
                                               const present::GlSearchOptions& options);
  static dori::Result<NativeWindow> open_software_window(const present::MakeWindow& make);
  void sync_windows();
  // A window destroyed from outside closes (its close handler runs first).
  void close_gone_windows();
  // Window shell: requests, the manual drag, the cursor and the input method.
  void carry_out(NativeWindow& w, const ui::WindowRequest& request);
  void start_drag(NativeWindow& w, std::uint8_t edge);
  // Moves or resizes the window for the pointer at (x, y) in it.
  void drag_to_pointer(NativeWindow& w, double x, double y);
  // The window's new position: stored in its record, then the moved event.
  void window_moved(std::size_t index, double x, double y);
  void show_cursor(NativeWindow& w);
  void follow_input_method(NativeWindow& w);
  void install_hit_test(NativeWindow& w);
  // The displays now, with the scale of the windows shown on them.
  std::vector<ShellDisplay> current_shell_displays() const;
  // Stores the window's minimized flag; on a change, the window event.
  void follow_minimized(std::size_t index, bool minimized);
  NativeWindow* find(Uint32 window_id);
  double scale_of(const NativeWindow& w) const;

  ui::Ui& ui_;
  std::map<Uint32, NativeWindow> windows_;
  std::vector<Uint32> redraw_;
  ControlFlow flow_;
  GiveBack give_back_;  // the frames' kept buffers
  std::optional<Instant> wait_deadline_;
  std::optional<Instant> paced_frame_;
  std::optional<std::string> open_error_;
  std::optional<std::string> uncontained_;
  std::deque<Instant> failures_;
  Uint32 wake_event_ = 0;
  std::shared_ptr<std::atomic<bool>> wake_pending_ = std::make_shared<std::atomic<bool>>(false);
  // Made before the wake callback is set: setting the wait's filter could
  // drop a wake-up pushed meanwhile.
  EventWait wait_;
  bool events_pending_ = true;
  std::shared_ptr<present::GlContext> gl_;  // once the first window has OpenGL
  bool software_ = false;                   // never cleared once set
  bool gpu_purge_ = false;                  // the GPU caches go after the next paint
  bool exit_ = false;
  Cursors cursors_;
  bool input_method_ = false;  // SDL's text input, on for a focused text input
  std::optional<InputArea> input_area_;
  std::optional<SmokeRun> smoke_;
  bool smoke_ended_ = false;
  std::optional<SmokeWindow> smoke_window_;
};

}  // namespace dori_ui::app
