// Window activation on an X display through XCB: its requests report their
// errors in their replies, so a window that vanishes meanwhile is one more
// miss, not a call into the process-wide Xlib error handler.

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "dori/launcher/screens/home/game_front.hpp"

namespace dori_launcher::screens::home {
namespace {

constexpr auto kPoll = std::chrono::milliseconds(20);
constexpr std::uint32_t kSourcePager = 2;  // the request comes from a pager-like tool, on the user's behalf

// Lets the unique pointer close the connection on each return path of activate_window_of.
struct Disconnect {
  void operator()(xcb_connection_t* c) const { xcb_disconnect(c); }
};
using Connection = std::unique_ptr<xcb_connection_t, Disconnect>;

template <class T>
struct FreeReply {
  // XCB hands out replies allocated with malloc, so they are released with free and not delete.
  void operator()(T* reply) const { std::free(reply); }
};
template <class T>
using Reply = std::unique_ptr<T, FreeReply<T>>;

xcb_atom_t atom(xcb_connection_t* c, std::string_view name) {
  // The 0 asks the server to create the name if it doesn't exist yet, so XCB_ATOM_NONE here means
  // that the request itself failed.
  const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
      c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(name.size()), name.data()), nullptr));
  return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

// The 32-bit values of a property; empty when it is missing or unreadable.
std::vector<std::uint32_t> values(xcb_connection_t* c, xcb_get_property_cookie_t cookie) {
  const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(c, cookie, nullptr));
  if (!reply || reply->format != 32) return {};
  const auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
  // The length is in bytes: 12 bytes make three values.
  return std::vector<std::uint32_t>(data, data + xcb_get_property_value_length(reply.get()) / 4);
}

// Sends the request without waiting; the wait happens in values(), which takes the cookie. count
// is in 32-bit units.
xcb_get_property_cookie_t read(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property, xcb_atom_t type,
                               std::uint32_t count) {
  return xcb_get_property(c, 0, w, property, type, 0, count);
}

// The first listed client window owned by one of the processes.
std::optional<xcb_window_t> window_of(xcb_connection_t* c, xcb_window_t root, const std::vector<pid_t>& pids) {
  const std::vector<std::uint32_t> clients =
      values(c, read(c, root, atom(c, "_NET_CLIENT_LIST"), XCB_ATOM_WINDOW, 65536));
  const xcb_atom_t wm_pid = atom(c, "_NET_WM_PID");
  std::vector<xcb_get_property_cookie_t> asked;
  asked.reserve(clients.size());
  // The requests go out together before the first reply is awaited, so many windows cost about one
  // round trip instead of one apiece.
  for (const std::uint32_t w : clients) asked.push_back(read(c, w, wm_pid, XCB_ATOM_CARDINAL, 1));
  std::optional<xcb_window_t> found;
  for (std::size_t i = 0; i < clients.size(); ++i) {
    const std::vector<std::uint32_t> pid = values(c, asked[i]);  // every reply is taken
    // A window that closed meanwhile, or has no process id, gives an empty list and is passed
    // over.
    if (!found && pid.size() == 1 && std::find(pids.begin(), pids.end(), static_cast<pid_t>(pid[0])) != pids.end())
      found = clients[i];
  }
  return found;
}

void ask_activation(xcb_connection_t* c, xcb_window_t root, xcb_window_t w, xcb_atom_t active) {
  xcb_client_message_event_t event{};
  event.response_type = XCB_CLIENT_MESSAGE;
  event.format = 32;
  event.window = w;
  event.type = active;
  event.data.data32[0] = kSourcePager;
  event.data.data32[1] = XCB_CURRENT_TIME;
  // Sent to the root window with these two masks because that is where a window manager listens
  // for such requests.
  xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&event));
  const std::uint32_t above = XCB_STACK_MODE_ABOVE;
  xcb_configure_window(c, w, XCB_CONFIG_WINDOW_STACK_MODE, &above);
  // XCB buffers requests and nothing here waits for a reply, so without the flush they could sit
  // unsent.
  xcb_flush(c);
}

}  // namespace

// Blocks the calling thread, polling for up to about bound. Success means the root window's active
// window property names the window found, not merely that the request was sent.
dori::Status activate_window_of(const std::vector<pid_t>& pids, dori::clock::Duration bound) {
  int screen_number = 0;
  const Connection c(xcb_connect(nullptr, &screen_number));
  // xcb_connect returns a connection object even when it fails, so failure shows up here and not
  // as a null pointer.
  if (xcb_connection_has_error(c.get())) return dori::Error("no X display");
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c.get()));
  // Steps to the screen that the display name selects; running out of screens leaves rem at 0.
  for (int i = 0; i < screen_number && screens.rem > 0; ++i) xcb_screen_next(&screens);
  if (screens.rem == 0) return dori::Error("no X screen");
  const xcb_window_t root = screens.data->root;

  const std::optional<xcb_window_t> w = window_of(c.get(), root, pids);
  if (!w) return dori::Error("no window of process " + std::to_string(pids.empty() ? 0 : pids.front()));
  const xcb_atom_t active = atom(c.get(), "_NET_ACTIVE_WINDOW");
  ask_activation(c.get(), root, *w, active);
  const auto deadline = dori::clock::steady_now() + bound;
  while (true) {
    const std::vector<std::uint32_t> now = values(c.get(), read(c.get(), root, active, XCB_ATOM_WINDOW, 1));
    if (now.size() == 1 && now[0] == *w) return dori::ok();
    // A broken connection also yields an empty list, which would look like a window not active yet
    // and keep the loop going until the deadline.
    if (xcb_connection_has_error(c.get())) return dori::Error("the X display closed");
    // Tested after the read, so the property is checked at least once even with a bound of zero.
    if (dori::clock::steady_now() >= deadline) return dori::Error("the window manager did not make it active");
    dori::clock::sleep(kPoll);
  }
}

}  // namespace dori_launcher::screens::home
