// The clipboard's picture on an X display: a connection of the process's
// own owns the CLIPBOARD selection with a hidden window, and a thread
// answers other programs' requests for it (TARGETS and "image/png"; a
// picture larger than one step goes over the INCR protocol) until one of
// them takes the selection. XCB reports errors in replies, so a requestor
// that vanishes meanwhile is no call into a process-wide error handler.

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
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

class PictureOwner {
 public:
  // None without an X display.
  static std::shared_ptr<PictureOwner> open() {
    int screen_number = 0;
    Connection c(xcb_connect(nullptr, &screen_number));
    if (!c || xcb_connection_has_error(c.get())) return nullptr;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c.get()));
    for (int i = 0; i < screen_number && screens.rem > 0; ++i) xcb_screen_next(&screens);
    if (screens.rem == 0) return nullptr;
    auto owner = std::make_shared<PictureOwner>(Made{}, std::move(c), *screens.data);
    if (!dori::thread::spawn_detached("dori-clipboard", [owner] { owner->serve(); })) return nullptr;
    return owner;
  }

  struct Made {
    explicit Made() = default;
  };
  PictureOwner(Made, Connection c, const xcb_screen_t& screen) : c_(std::move(c)) {
    window_ = xcb_generate_id(c_.get());
    const std::uint32_t values[] = {1, XCB_EVENT_MASK_PROPERTY_CHANGE};
    xcb_create_window(c_.get(), XCB_COPY_FROM_PARENT, window_, screen.root, -10, -10, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, screen.root_visual, XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK,
                      values);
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
    }
    xcb_set_selection_owner(c_.get(), window_, clipboard_, XCB_CURRENT_TIME);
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
          const std::lock_guard held(lock_);
          png_.reset();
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

}  // namespace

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
