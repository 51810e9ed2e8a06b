#pragma once
// Top-level windows of the X display, found by title (Xlib kept out of the
// tests: its macros clash).

#include <sys/types.h>

#include <optional>
#include <string>
#include <utility>

namespace dori_launcher::testing {

// The launcher window's title.
inline constexpr const char* kTitle = "Dori Client Launcher";

// WM_CLASS of the window with that title: its instance name; none while no
// such window is mapped.
std::optional<std::string> window_class(const std::string& title);

// The width and height of the first picture of the window's _NET_WM_ICON;
// none while the window or its icon is missing.
std::optional<std::pair<long, long>> window_icon_size(const std::string& title);

// Asks the window with that title to close as a window manager does
// (WM_DELETE_WINDOW); false when there is no such window.
bool ask_window_to_close(const std::string& title);

// A window manager (openbox) on the test's display while it lives: bare
// Xvfb never minimises a window and keeps no list of client windows.
class WindowManager {
 public:
  // Waits until the manager maps windows (up to 30 s): one shown while it
  // still starts may never be mapped.
  WindowManager();
  ~WindowManager();
  WindowManager(const WindowManager&) = delete;
  WindowManager& operator=(const WindowManager&) = delete;
  bool running() const { return pid_ > 0; }
  // Whether it maps windows.
  bool ready() const { return ready_; }

 private:
  pid_t pid_ = -1;
  bool ready_ = false;
};

// An X server of its own (Xvfb, 1920 x 1080) while it lives: a second
// launcher process shows its window there, so that each launcher keeps the
// focus of its own display and both go on drawing and playing at once.
class OwnDisplay {
 public:
  // Waits until the server serves (it writes its display number).
  OwnDisplay();
  ~OwnDisplay();
  OwnDisplay(const OwnDisplay&) = delete;
  OwnDisplay& operator=(const OwnDisplay&) = delete;
  // ":n"; empty when no server could be started.
  const std::string& name() const { return name_; }

 private:
  pid_t pid_ = -1;
  std::string name_;
};

// A mapped top-level window of the test with that title and `_NET_WM_PID`
// set to `pid`, as another program's window looks; closed at scope end.
class ClientWindow {
 public:
  ClientWindow(const std::string& title, pid_t pid);
  ~ClientWindow();
  ClientWindow(const ClientWindow&) = delete;
  ClientWindow& operator=(const ClientWindow&) = delete;
  bool open() const { return window_ != 0; }
  // Asks the window manager to make the window the active one.
  void activate() const;

 private:
  void* display_ = nullptr;
  unsigned long window_ = 0;
};

// The title of the window that `_NET_ACTIVE_WINDOW` names; none when no
// window is active or it has no title.
std::optional<std::string> active_window_title();

}  // namespace dori_launcher::testing
