// The clipboard's picture on a real X server (CTest runs this under
// xvfb-run): another client asks for the CLIPBOARD selection's targets and
// its "image/png" and gets the very PNG bytes back, a large one in INCR
// steps; once that client takes the selection, nothing is served.

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "dori/canvas/codec/codec.hpp"
#include "dori/testsupport/scoped_env.hpp"
#include "dori/ui/clipboard.hpp"

namespace dori_ui::clipboard {
namespace {

struct Free {
  void operator()(void* p) const { std::free(p); }
};

// Another program on the display: a window of its own that asks for the
// clipboard the way ICCCM says.
class Requestor {
 public:
  Requestor() : c_(xcb_connect(nullptr, nullptr)) {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
    window_ = xcb_generate_id(c_);
    const std::uint32_t mask[] = {XCB_EVENT_MASK_PROPERTY_CHANGE};
    xcb_create_window(c_, XCB_COPY_FROM_PARENT, window_, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      screen->root_visual, XCB_CW_EVENT_MASK, mask);
    clipboard_ = atom("CLIPBOARD");
    property_ = atom("DORI_TEST_PASTE");
    incr_ = atom("INCR");
    xcb_flush(c_);
  }
  ~Requestor() { xcb_disconnect(c_); }
  Requestor(const Requestor&) = delete;
  Requestor& operator=(const Requestor&) = delete;

  xcb_atom_t atom(const char* name) {
    const std::unique_ptr<xcb_intern_atom_reply_t, Free> r(xcb_intern_atom_reply(
        c_, xcb_intern_atom(c_, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr));
    return r ? r->atom : 0;
  }

  // The selection's data for the target: none when the owner refused.
  std::optional<std::vector<std::uint8_t>> paste(xcb_atom_t target) {
    xcb_convert_selection(c_, window_, clipboard_, target, property_, XCB_CURRENT_TIME);
    xcb_flush(c_);
    for (;;) {
      const std::unique_ptr<xcb_generic_event_t, Free> e(xcb_wait_for_event(c_));
      if (!e) return std::nullopt;
      if ((e->response_type & 0x7f) != XCB_SELECTION_NOTIFY) continue;
      const auto* notify = reinterpret_cast<const xcb_selection_notify_event_t*>(e.get());
      if (notify->property == XCB_ATOM_NONE) return std::nullopt;
      xcb_atom_t type = 0;
      std::vector<std::uint8_t> bytes = take(&type);
      if (type != incr_) return bytes;
      return steps();
    }
  }

  // Takes the selection, as another program copying would.
  void take_selection() {
    xcb_set_selection_owner(c_, window_, clipboard_, XCB_CURRENT_TIME);
    xcb_flush(c_);
    const std::unique_ptr<xcb_get_selection_owner_reply_t, Free> r(
        xcb_get_selection_owner_reply(c_, xcb_get_selection_owner(c_, clipboard_), nullptr));
    ASSERT_TRUE(r && r->owner == window_);
  }

 private:
  // Reads and deletes the property.
  std::vector<std::uint8_t> take(xcb_atom_t* type) {
    const std::unique_ptr<xcb_get_property_reply_t, Free> r(
        xcb_get_property_reply(c_, xcb_get_property(c_, 1, window_, property_, XCB_ATOM_ANY, 0, 1u << 26), nullptr));
    xcb_flush(c_);
    if (!r) return {};
    *type = r->type;
    const auto* data = static_cast<const std::uint8_t*>(xcb_get_property_value(r.get()));
    const int length = xcb_get_property_value_length(r.get());
    return std::vector<std::uint8_t>(data, data + length);
  }

  std::vector<std::uint8_t> steps() {
    std::vector<std::uint8_t> all;
    for (;;) {
      const std::unique_ptr<xcb_generic_event_t, Free> e(xcb_wait_for_event(c_));
      if (!e) return all;
      if ((e->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) continue;
      const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(e.get());
      if (notify->atom != property_ || notify->state != XCB_PROPERTY_NEW_VALUE) continue;
      xcb_atom_t type = 0;
      const std::vector<std::uint8_t> part = take(&type);
      if (part.empty()) return all;
      all.insert(all.end(), part.begin(), part.end());
    }
  }

  xcb_connection_t* c_;
  xcb_window_t window_ = 0;
  xcb_atom_t clipboard_ = 0, property_ = 0, incr_ = 0;
};

std::vector<std::uint8_t> noise_png(std::uint32_t side) {
  std::mt19937 random(7);
  std::vector<std::uint32_t> argb(static_cast<std::size_t>(side) * side);
  for (std::uint32_t& p : argb) p = 0xff000000u | (random() & 0xffffffu);
  auto png = dori_canvas::codec::encode_png(side, side, argb);
  EXPECT_TRUE(png);
  return png ? *png : std::vector<std::uint8_t>{};
}

TEST(ClipboardPicture, AnotherProgramPastesThePng) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  const dori::testsupport::ScopedEnv windowed("DORI_UI_HEADLESS", std::nullopt);
  Clipboard clipboard;
  Requestor other;
  const std::vector<std::uint8_t> small = noise_png(16);
  ASSERT_TRUE(set_image(clipboard, small));
  const std::optional<std::vector<std::uint8_t>> targets = other.paste(other.atom("TARGETS"));
  ASSERT_TRUE(targets);
  ASSERT_EQ(targets->size(), 8u);
  std::uint32_t offered[2];
  std::memcpy(offered, targets->data(), 8);
  EXPECT_EQ(offered[1], other.atom("image/png"));
  EXPECT_EQ(other.paste(other.atom("image/png")), small);
  EXPECT_FALSE(other.paste(other.atom("UTF8_STRING"))) << "no text is offered";

  // Larger than one step: INCR.
  const std::vector<std::uint8_t> large = noise_png(400);
  ASSERT_GT(large.size(), 256u << 10);
  ASSERT_TRUE(set_image(clipboard, large));
  EXPECT_EQ(other.paste(other.atom("image/png")), large);

  other.take_selection();
  Requestor third;
  ASSERT_TRUE(set_image(clipboard, small)) << "taken back";
  EXPECT_EQ(third.paste(third.atom("image/png")), small);
}

// Another program copying and the launcher copying again at once: the
// selection's loss, heard on the serving thread after the launcher took it
// back, drops no picture offered since.
TEST(ClipboardPicture, ALossHeardAfterTheNextCopyKeepsItsPicture) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  const dori::testsupport::ScopedEnv windowed("DORI_UI_HEADLESS", std::nullopt);
  Clipboard clipboard;
  Requestor other;
  Requestor third;
  const std::vector<std::uint8_t> small = noise_png(16);
  for (int round = 0; round < 200; ++round) {
    other.take_selection();
    ASSERT_TRUE(set_image(clipboard, small)) << "round " << round;
    ASSERT_EQ(third.paste(third.atom("image/png")), small) << "round " << round;
  }
}

TEST(ClipboardPicture, HeadlessCopiesNothing) {
  const dori::testsupport::ScopedEnv headless("DORI_UI_HEADLESS", "1");
  Clipboard clipboard;
  EXPECT_FALSE(set_image(clipboard, noise_png(4)));
  EXPECT_FALSE(read_image());
}

TEST(ClipboardPicture, TheOwnersPictureIsReadAndASilentOwnerEndsTheWait) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  const dori::testsupport::ScopedEnv windowed("DORI_UI_HEADLESS", std::nullopt);
  Clipboard clipboard;
  const std::vector<std::uint8_t> small = noise_png(16);
  ASSERT_TRUE(set_image(clipboard, small));
  EXPECT_EQ(read_image(), small);
  const std::vector<std::uint8_t> large = noise_png(400);
  ASSERT_TRUE(set_image(clipboard, large));
  EXPECT_EQ(read_image(), large) << "in INCR steps";

  // An owner that never answers: the read gives up after its wait.
  Requestor silent;
  silent.take_selection();
  const auto started = std::chrono::steady_clock::now();
  EXPECT_FALSE(read_image(std::chrono::milliseconds(1000)));
  const auto waited = std::chrono::steady_clock::now() - started;
  EXPECT_GE(waited, std::chrono::milliseconds(1000));
  EXPECT_LT(waited, std::chrono::seconds(30));
}

}  // namespace
}  // namespace dori_ui::clipboard
