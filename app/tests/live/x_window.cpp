#include "x_window.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "live/x_display.hpp"

extern char** environ;

namespace dori_launcher::testing {
namespace {

using DisplayPtr = std::unique_ptr<Display, decltype(&XCloseDisplay)>;

DisplayPtr open_display() { return DisplayPtr(dori_ui::testing::open_x_display(), &XCloseDisplay); }

std::optional<std::string> title_of(Display* d, Window w) {
  char* name = nullptr;
  if (XFetchName(d, w, &name) == 0 || name == nullptr) return std::nullopt;
  std::string out(name);
  XFree(name);
  return out;
}

// The first window below `parent` (depth first) with that title.
std::optional<Window> find(Display* d, Window parent, const std::string& title) {
  if (title_of(d, parent) == title) return parent;
  Window root = 0;
  Window up = 0;
  Window* children = nullptr;
  unsigned count = 0;
  if (XQueryTree(d, parent, &root, &up, &children, &count) == 0) return std::nullopt;
  std::optional<Window> found;
  for (unsigned i = 0; i < count && !found; ++i) found = find(d, children[i], title);
  if (children) XFree(children);
  return found;
}

// The first 32-bit value of a window property.
std::optional<unsigned long> long_property(Display* d, Window w, const char* name, Atom type) {
  Atom actual = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(d, w, XInternAtom(d, name, False), 0, 1, False, type, &actual, &format, &count, &after,
                         &data) != Success) {
    return std::nullopt;
  }
  std::optional<unsigned long> value;
  if (data && format == 32 && count == 1) value = reinterpret_cast<unsigned long*>(data)[0];
  if (data) XFree(data);
  return value;
}

// Ends a server the test started: SIGTERM, and SIGKILL when it is still
// there 10 s later (a server that never ends would hold the test for good).
void stop_child(pid_t pid) {
  ::kill(pid, SIGTERM);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    const pid_t ended = ::waitpid(pid, nullptr, WNOHANG);
    if (ended == pid || (ended < 0 && errno != EINTR)) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
}

bool viewable(Display* d, Window w) {
  XWindowAttributes attributes;
  return XGetWindowAttributes(d, w, &attributes) != 0 && attributes.map_state == IsViewable;
}

// The window's parent; 0 when the window is gone.
Window parent_of(Display* d, Window w) {
  Window root = 0;
  Window up = 0;
  Window* children = nullptr;
  unsigned count = 0;
  if (XQueryTree(d, w, &root, &up, &children, &count) == 0) return 0;
  if (children) XFree(children);
  return up;
}

// Whether a window manager maps a window of the test's into a frame, waited
// for up to 30 s: it then takes the maps from its loop. A map that went
// through at once came before any manager took the maps: the window goes
// and another comes. A manager still starting may read a map into a queue of
// its own and then sleep until its next event (openbox does: a window mapped
// during its start then never shows): a property set on the root window at
// each look is that event.
bool maps_windows(Display* d) {
  const Window root = DefaultRootWindow(d);
  const Atom wake = XInternAtom(d, "DORI_TEST_WAKE", False);
  const unsigned long nothing = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline) {
    const Window probe = XCreateSimpleWindow(d, root, 0, 0, 8, 8, 0, 0, 0);
    XMapWindow(d, probe);
    XSync(d, False);
    bool framed = false;
    const bool taken = !viewable(d, probe) || parent_of(d, probe) != root;
    while (taken && !framed && std::chrono::steady_clock::now() < deadline) {
      XChangeProperty(d, root, wake, XA_CARDINAL, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(&nothing), 1);
      XSync(d, False);
      framed = viewable(d, probe) && parent_of(d, probe) != root;
      if (!framed) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    XDestroyWindow(d, probe);
    XSync(d, False);
    if (framed) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

}  // namespace

WindowManager::WindowManager() {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::string exe = "openbox";
  char* argv[] = {exe.data(), nullptr};
  if (posix_spawnp(&pid_, "openbox", &actions, nullptr, argv, environ) != 0) pid_ = -1;
  posix_spawn_file_actions_destroy(&actions);
  if (pid_ > 0) {
    const DisplayPtr d = open_display();
    ready_ = d && maps_windows(d.get());
  }
}

WindowManager::~WindowManager() {
  if (pid_ > 0) stop_child(pid_);
}

OwnDisplay::OwnDisplay() {
  int pipe_ends[2] = {-1, -1};
  if (::pipe2(pipe_ends, O_CLOEXEC) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], 3);
  std::vector<std::string> args = {"Xvfb", "-displayfd", "3", "-screen", "0", "1920x1080x24", "-nolisten", "tcp",
                                   "-noreset"};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  if (posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe_ends[1]);
  // The number comes once the server accepts clients; a server that ends
  // first closes the pipe.
  std::string number;
  char c = 0;
  pollfd wait{pipe_ends[0], POLLIN, 0};
  while (pid_ > 0 && ::poll(&wait, 1, 60'000) == 1 && ::read(pipe_ends[0], &c, 1) == 1 && c != '\n') number += c;
  ::close(pipe_ends[0]);
  if (!number.empty() && c == '\n') name_ = ":" + number;
}

OwnDisplay::~OwnDisplay() {
  if (pid_ > 0) stop_child(pid_);
}

ClientWindow::ClientWindow(const std::string& title, pid_t pid) {
  Display* d = dori_ui::testing::open_x_display();
  if (!d) return;
  display_ = d;
  const Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 10, 10, 320, 200, 0, 0, 0);
  XStoreName(d, w, title.c_str());
  const unsigned long id = static_cast<unsigned long>(pid);
  XChangeProperty(d, w, XInternAtom(d, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&id), 1);
  XMapWindow(d, w);
  XSync(d, False);
  window_ = w;
}

ClientWindow::~ClientWindow() {
  auto* d = static_cast<Display*>(display_);
  if (!d) return;
  if (window_) XDestroyWindow(d, window_);
  XCloseDisplay(d);
}

void ClientWindow::activate() const {
  auto* d = static_cast<Display*>(display_);
  if (!d || !window_) return;
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = window_;
  e.xclient.message_type = XInternAtom(d, "_NET_ACTIVE_WINDOW", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = 2;  // a pager's request: honoured whatever the focus-stealing rules
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
  XFlush(d);
}

std::optional<std::string> active_window_title() {
  const DisplayPtr d = open_display();
  if (!d) return std::nullopt;
  const auto active = long_property(d.get(), DefaultRootWindow(d.get()), "_NET_ACTIVE_WINDOW", XA_WINDOW);
  if (!active || *active == 0) return std::nullopt;
  return title_of(d.get(), static_cast<Window>(*active));
}

std::optional<std::string> window_class(const std::string& title) {
  const DisplayPtr d = open_display();
  if (!d) return std::nullopt;
  const std::optional<Window> w = find(d.get(), DefaultRootWindow(d.get()), title);
  if (!w) return std::nullopt;
  XClassHint hint{};
  if (XGetClassHint(d.get(), *w, &hint) == 0) return std::nullopt;
  std::string instance = hint.res_name ? hint.res_name : "";
  if (hint.res_name) XFree(hint.res_name);
  if (hint.res_class) XFree(hint.res_class);
  return instance;
}

std::optional<std::pair<long, long>> window_icon_size(const std::string& title) {
  const DisplayPtr d = open_display();
  if (!d) return std::nullopt;
  const std::optional<Window> w = find(d.get(), DefaultRootWindow(d.get()), title);
  if (!w) return std::nullopt;
  Atom type = None;
  int format = 0;
  unsigned long items = 0, left = 0;
  unsigned char* data = nullptr;
  const Atom icon = XInternAtom(d.get(), "_NET_WM_ICON", False);
  // The first two cardinals: the first picture's width and height.
  if (XGetWindowProperty(d.get(), *w, icon, 0, 2, False, XA_CARDINAL, &type, &format, &items, &left, &data) != Success) {
    return std::nullopt;
  }
  std::optional<std::pair<long, long>> size;
  if (data && format == 32 && items == 2) {
    const auto* cardinals = reinterpret_cast<const long*>(data);
    size = std::pair{cardinals[0], cardinals[1]};
  }
  if (data) XFree(data);
  return size;
}

bool ask_window_to_close(const std::string& title) {
  const DisplayPtr d = open_display();
  if (!d) return false;
  const std::optional<Window> w = find(d.get(), DefaultRootWindow(d.get()), title);
  if (!w) return false;
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = *w;
  e.xclient.message_type = XInternAtom(d.get(), "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(d.get(), "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(d.get(), *w, False, NoEventMask, &e);
  XFlush(d.get());
  return true;
}

}  // namespace dori_launcher::testing
