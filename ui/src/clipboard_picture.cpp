// The clipboard's picture on an X display: a connection of the process's
// own owns the CLIPBOARD selection with a hidden window, and a thread
// answers other programs' requests for it (TARGETS and "image/png"; a
// picture larger than one step goes over the INCR protocol) until one of
// them takes the selection. Reading another program's picture asks the
// owner to convert the selection into a property of a hidden window of a
// connection made for that one read. XCB reports errors in replies, so a requestor
// that vanishes meanwhile is no call into a process-wide error handler.

#include <poll.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "dori/thread.hpp"
#include "dori/ui/clipboard.hpp"

namespace dori_ui::clipboard {
namespace {

// Larger pictures go in steps of this size.
constexpr std::size_t kStep = 256u << 10;

struct Disconnect {
  void operator()(xcb_connection_t* c) const { xcb_disconnect(c); }
};
using Connection = std::unique_ptr<xcb_connection_t, Disconnect>;

struct FreeReply {
  void operator()(void* reply) const { std::free(reply); }
};

xcb_atom_t atom(xcb_connection_t* c, std::string_view name) {
  const std::unique_ptr<xcb_intern_atom_reply_t, FreeReply> reply(xcb_intern_atom_reply(
      c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(name.size()), name.data()), nullptr));
  return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

struct Screen {
  Connection c;
  xcb_screen_t screen{};
};

// A connection to the X display and its screen; none without one.
std::optional<Screen> connect_screen() {
  int screen_number = 0;
  Connection c(xcb_connect(nullptr, &screen_number));
  if (!c || xcb_connection_has_error(c.get())) return std::nullopt;
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c.get()));
  for (int i = 0; i < screen_number && screens.rem > 0; ++i) xcb_screen_next(&screens);
  if (screens.rem == 0) return std::nullopt;
  return Screen{std::move(c), *screens.data};
}

// A hidden window that hears its property changes.
xcb_window_t hidden_window(xcb_connection_t* c, const xcb_screen_t& screen) {
  const xcb_window_t window = xcb_generate_id(c);
  const std::uint32_t values[] = {1, XCB_EVENT_MASK_PROPERTY_CHANGE};
  xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen.root, -10, -10, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                    screen.root_visual, XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
  return window;
}

class PictureOwner {
 public:
  // None without an X display.
  static std::shared_ptr<PictureOwner> open() {
    std::optional<Screen> display = connect_screen();
    if (!display) return nullptr;
    auto owner = std::make_shared<PictureOwner>(Made{}, std::move(display->c), display->screen);
    if (!dori::thread::spawn_detached("dori-clipboard", [owner] { owner->serve(); })) return nullptr;
    return owner;
  }

  struct Made {
    explicit Made() = default;
  };
  PictureOwner(Made, Connection c, const xcb_screen_t& screen) : c_(std::move(c)) {
    window_ = hidden_window(c_.get(), screen);
    clipboard_ = atom(c_.get(), "CLIPBOARD");
    targets_ = atom(c_.get(), "TARGETS");
    png_type_ = atom(c_.get(), "image/png");
    incr_ = atom(c_.get(), "INCR");
    xcb_flush(c_.get());
  }

  bool broken() const { return xcb_connection_has_error(c_.get()) != 0; }

  bool offer(std::vector<std::uint8_t> png) {
    {
      const std::lock_guard held(lock_);
      png_ = std::make_shared<const std::vector<std::uint8_t>>(std::move(png));
      claimed_at_ = xcb_set_selection_owner(c_.get(), window_, clipboard_, XCB_CURRENT_TIME).sequence;
    }
    const std::unique_ptr<xcb_get_selection_owner_reply_t, FreeReply> reply(
        xcb_get_selection_owner_reply(c_.get(), xcb_get_selection_owner(c_.get(), clipboard_), nullptr));
    return reply && reply->owner == window_;
  }

 private:
  // A picture on its way to a requestor in steps.
  struct Transfer {
    xcb_window_t requestor = 0;
    xcb_atom_t property = 0;
    std::shared_ptr<const std::vector<std::uint8_t>> png;
    std::size_t sent = 0;
  };

  void serve() {
    while (xcb_generic_event_t* raw = xcb_wait_for_event(c_.get())) {
      const std::unique_ptr<xcb_generic_event_t, FreeReply> event(raw);
      switch (event->response_type & 0x7f) {
        case XCB_SELECTION_REQUEST:
          answer(*reinterpret_cast<const xcb_selection_request_event_t*>(event.get()));
          break;
        case XCB_PROPERTY_NOTIFY:
          step(*reinterpret_cast<const xcb_property_notify_event_t*>(event.get()));
          break;
        case XCB_SELECTION_CLEAR: {
          // A loss the server made before it took the latest claim is
          // that of an earlier one: the picture offered since stays.
          const std::lock_guard held(lock_);
          if (static_cast<std::int32_t>(event->full_sequence - claimed_at_) >= 0) png_.reset();
          break;
        }
        default: break;
      }
      xcb_flush(c_.get());
    }
  }

  void answer(const xcb_selection_request_event_t& request) {
    xcb_atom_t property = request.property == XCB_ATOM_NONE ? request.target : request.property;
    std::shared_ptr<const std::vector<std::uint8_t>> png;
    {
      const std::lock_guard held(lock_);
      png = png_;
    }
    if (request.selection != clipboard_ || !png) {
      property = XCB_ATOM_NONE;
    } else if (request.target == targets_) {
      const xcb_atom_t offered[] = {targets_, png_type_};
      xcb_change_property(c_.get(), XCB_PROP_MODE_REPLACE, request.requestor, property, XCB_ATOM_ATOM, 32, 2, offered);
    } else if (request.target == png_type_ && png->size() <= kStep) {
      xcb_change_property(c_.get(), XCB_PROP_MODE_REPLACE, request.requestor, property, png_type_, 8,
                          static_cast<std::uint32_t>(png->size()), png->data());
    } else if (request.target == png_type_) {
      const std::uint32_t values[] = {XCB_EVENT_MASK_PROPERTY_CHANGE};
      xcb_change_window_attributes(c_.get(), request.requestor, XCB_CW_EVENT_MASK, values);
      const auto size = static_cast<std::uint32_t>(std::min<std::size_t>(png->size(), 0xffffffffu));
      xcb_change_property(c_.get(), XCB_PROP_MODE_REPLACE, request.requestor, property, incr_, 32, 1, &size);
      std::erase_if(transfers_, [&](const Transfer& t) { return t.requestor == request.requestor && t.property == property; });
      transfers_.push_back(Transfer{request.requestor, property, png, 0});
    } else {
      property = XCB_ATOM_NONE;
    }
    xcb_selection_notify_event_t notify{};
    notify.response_type = XCB_SELECTION_NOTIFY;
    notify.time = request.time;
    notify.requestor = request.requestor;
    notify.selection = request.selection;
    notify.target = request.target;
    notify.property = property;
    xcb_send_event(c_.get(), 0, request.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&notify));
  }

  // The requestor took the last step (deleted the property): the next one,
  // and an empty one at the end.
  void step(const xcb_property_notify_event_t& event) {
    if (event.state != XCB_PROPERTY_DELETE) return;
    const auto it = std::find_if(transfers_.begin(), transfers_.end(), [&](const Transfer& t) {
      return t.requestor == event.window && t.property == event.atom;
    });
    if (it == transfers_.end()) return;
    const std::size_t left = it->png->size() - it->sent;
    const std::size_t n = std::min(left, kStep);
    xcb_change_property(c_.get(), XCB_PROP_MODE_REPLACE, it->requestor, it->property, png_type_, 8,
                        static_cast<std::uint32_t>(n), it->png->data() + it->sent);
    it->sent += n;
    if (n == 0) {
      const std::uint32_t none[] = {XCB_EVENT_MASK_NO_EVENT};
      xcb_change_window_attributes(c_.get(), it->requestor, XCB_CW_EVENT_MASK, none);
      transfers_.erase(it);
    }
  }

  Connection c_;
  xcb_window_t window_ = 0;
  xcb_atom_t clipboard_ = 0, targets_ = 0, png_type_ = 0, incr_ = 0;
  std::mutex lock_;
  std::shared_ptr<const std::vector<std::uint8_t>> png_;
  std::uint32_t claimed_at_ = 0;  // the request that took the selection last
  std::vector<Transfer> transfers_;  // the serving thread's alone
};

std::mutex& owner_lock() {
  static std::mutex m;
  return m;
}

std::shared_ptr<PictureOwner>& owner_slot() {
  static std::shared_ptr<PictureOwner> owner;
  return owner;
}

// The next event before `deadline`; none at the deadline or on a broken
// connection.
std::unique_ptr<xcb_generic_event_t, FreeReply> next_event(xcb_connection_t* c,
                                                           std::chrono::steady_clock::time_point deadline) {
  for (;;) {
    if (xcb_generic_event_t* e = xcb_poll_for_event(c)) return std::unique_ptr<xcb_generic_event_t, FreeReply>(e);
    if (xcb_connection_has_error(c)) return nullptr;
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return nullptr;
    // Rounded up: the wait never ends before the deadline.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now);
    pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
    (void)::poll(&fd, 1, static_cast<int>(std::min<std::int64_t>(left.count(), 1000)));
  }
}

// Takes the property's value off the window (deleting it); its type and
// bytes, none when there is none or it is larger than `most`.
struct Value {
  xcb_atom_t type = XCB_ATOM_NONE;
  std::vector<std::uint8_t> bytes;
};
std::optional<Value> take_property(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property, std::size_t most) {
  const std::unique_ptr<xcb_get_property_reply_t, FreeReply> reply(xcb_get_property_reply(
      c, xcb_get_property(c, 1, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, static_cast<std::uint32_t>(most / 4 + 1)),
      nullptr));
  if (!reply || reply->bytes_after > 0) return std::nullopt;
  const auto* data = static_cast<const std::uint8_t*>(xcb_get_property_value(reply.get()));
  const auto length = static_cast<std::size_t>(xcb_get_property_value_length(reply.get()));
  if (length > most) return std::nullopt;
  return Value{reply->type, std::vector<std::uint8_t>(data, data + length)};
}

}  // namespace

std::optional<std::vector<std::uint8_t>> read_image(std::chrono::milliseconds wait) {
  if (std::getenv("DORI_UI_HEADLESS") != nullptr) return std::nullopt;
  std::optional<Screen> display = connect_screen();
  if (!display) return std::nullopt;
  xcb_connection_t* c = display->c.get();
  const xcb_window_t window = hidden_window(c, display->screen);
  const xcb_atom_t clipboard = atom(c, "CLIPBOARD");
  const xcb_atom_t png = atom(c, "image/png");
  const xcb_atom_t incr = atom(c, "INCR");
  const xcb_atom_t property = atom(c, "DORI_PASTE");
  xcb_convert_selection(c, window, clipboard, png, property, XCB_CURRENT_TIME);
  xcb_flush(c);
  // The owner's answer: converted into the property, or refused.
  for (auto deadline = std::chrono::steady_clock::now() + wait;;) {
    const auto event = next_event(c, deadline);
    if (!event) return std::nullopt;
    if ((event->response_type & 0x7f) != XCB_SELECTION_NOTIFY) continue;
    const auto& notify = *reinterpret_cast<const xcb_selection_notify_event_t*>(event.get());
    if (notify.requestor != window) continue;
    if (notify.property == XCB_ATOM_NONE) return std::nullopt;
    break;
  }
  std::optional<Value> first = take_property(c, window, property, kMostImageBytes);
  xcb_flush(c);
  if (!first) return std::nullopt;
  if (first->type == png) return std::move(first->bytes);
  if (first->type != incr) return std::nullopt;
  // In steps: each new value is the next one, an empty one ends it.
  std::vector<std::uint8_t> bytes;
  for (auto deadline = std::chrono::steady_clock::now() + wait;;) {
    const auto event = next_event(c, deadline);
    if (!event) return std::nullopt;
    if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) continue;
    const auto& change = *reinterpret_cast<const xcb_property_notify_event_t*>(event.get());
    if (change.window != window || change.atom != property || change.state != XCB_PROPERTY_NEW_VALUE) continue;
    std::optional<Value> step = take_property(c, window, property, kMostImageBytes - bytes.size());
    xcb_flush(c);
    if (!step) return std::nullopt;
    if (step->bytes.empty()) return bytes;
    bytes.insert(bytes.end(), step->bytes.begin(), step->bytes.end());
    deadline = std::chrono::steady_clock::now() + wait;
  }
}

bool set_image(Clipboard& clipboard, std::vector<std::uint8_t> png) {
  (void)clipboard;  // the picture lives with the selection's owner
  if (std::getenv("DORI_UI_HEADLESS") != nullptr || png.empty()) return false;
  std::shared_ptr<PictureOwner> owner;
  {
    const std::lock_guard held(owner_lock());
    std::shared_ptr<PictureOwner>& slot = owner_slot();
    if (!slot || slot->broken()) slot = PictureOwner::open();
    owner = slot;
  }
  return owner && owner->offer(std::move(png));
}

}  // namespace dori_ui::clipboard
