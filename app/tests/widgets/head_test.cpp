/*
 * Checks how a player's head is built: a letter tile goes up at once, and a square cut from the
 * skin takes its place later. The first tests call the pure helpers for the letter and the face
 * pixels directly. The later ones build heads in a Ui over a Heads list that maps player ids to
 * skin cells. A face lands only through a posted task, so those tests must keep running the Ui's
 * tasks until it shows. The last test holds back the answers of a local server to count how many
 * fetches run side by side.
 */
#include "dori/launcher/widgets/head.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "dori/core/endpoints.hpp"
#include "dori/guards.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/net/core/context.hpp"
#include "dori/net/social/skin_heads.hpp"
#include "dori/testsupport/fixture_server.hpp"
#include "dori/testsupport/large_pictures.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/testsupport/wait.hpp"
#include "dori/ui/node/node.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::widgets {
namespace {

constexpr std::uint32_t kFace = 0xFF112233u;
constexpr std::uint32_t kHat = 0xFFAA0000u;

// A skin filled with the face colour in the face area and `hat` in the hat area.
std::vector<std::uint32_t> skin(std::uint32_t width, std::uint32_t height, std::uint32_t hat) {
  // Pixels outside the two areas stay 0, fully transparent, so a hat drawn from the wrong place
  // would leave the face colour showing.
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height, 0);
  // The bound keeps short skins inside the buffer: a height of 15 fills rows 8 to 14 only.
  for (std::uint32_t y = 8; y < std::min(height, 16u); ++y) {
    for (std::uint32_t x = 0; x < 8; ++x) {
      pixels[y * width + 8 + x] = kFace;
      pixels[y * width + 40 + x] = hat;
    }
  }
  return pixels;
}

TEST(HeadLetter, FullUnicodeUpperCase) {
  // The sharp s literal is split after \x9F because a hex escape would go on to take the e of
  // "ert" as one more digit. Its upper case is two letters, so a head's letter can be longer than
  // one character.
  struct Case {
    const char* name;
    const char* letter;
  } cases[] = {{"", "?"}, {"steve", "S"}, {"\xC3\x9F" "ert", "SS"}, {"\xC3\xA9mile", "\xC3\x89"}, {"9lives", "9"}};
  for (const auto& c : cases) EXPECT_EQ(head_letter(c.name), c.letter) << c.name;
}

TEST(FacePixels, HatOverTheFaceByAlphaAndOldSkins) {
  struct Case {
    std::uint32_t height;
    std::uint32_t hat;
    std::uint32_t shown;
  } cases[] = {
      {64, kHat, kHat},                      // a 64 x 64 skin draws its hat
      {32, kHat, kFace},                     // an old skin with an opaque hat area: bare face
      {64, 0x0D00FF00u, 0x0D00FF00u},        // alpha 13 replaces the face pixel
      {64, 0x0C00FF00u, kFace},              // alpha 12 leaves it
      {32, 0x0D00FF00u, 0x0D00FF00u},        // a see-through hat area on an old skin is drawn
  };
  for (const auto& c : cases) {
    const auto pixels = skin(64, c.height, c.hat);
    const auto face = face_pixels(pixels, 64, c.height, 40);
    ASSERT_TRUE(face) << c.height;
    ASSERT_EQ(face->size(), 40u * 40u);
    // One pixel is enough here, since the whole face area has one colour and the whole hat area
    // another.
    EXPECT_EQ((*face)[0], c.shown) << c.height << " " << std::hex << c.hat;
  }
  // The limits on a skin's size: a width of 63 is refused and so is a height of 15, while 16 rows
  // are just enough to hold the face, which ends at row 15.
  EXPECT_FALSE(face_pixels(skin(63, 64, kHat), 63, 64, 40));
  EXPECT_FALSE(face_pixels(skin(64, 15, kHat), 64, 15, 40));
  EXPECT_TRUE(face_pixels(skin(64, 16, kHat), 64, 16, 40));
}

TEST(FacePixels, EachSkinPixelIsAnExactBlock) {
  std::vector<std::uint32_t> pixels(64 * 64, 0);
  for (std::uint32_t y = 0; y < 8; ++y) {
    // Each face pixel carries its own place, x in the low byte and y in the next. The hat area
    // stays transparent and so leaves these values alone.
    for (std::uint32_t x = 0; x < 8; ++x) pixels[(8 + y) * 64 + 8 + x] = 0xFF000000u | (y << 8) | x;
  }
  const auto face = face_pixels(pixels, 64, 64, 40);
  ASSERT_TRUE(face);
  for (std::uint32_t y = 0; y < 40; ++y) {
    for (std::uint32_t x = 0; x < 40; ++x) {
      // At 40 wide each of the 8 skin pixels covers 5 x 5. Output pixel (17, 12) must hold skin
      // pixel (3, 2), which is 0xFF000203; any blending between neighbours would give another
      // value.
      ASSERT_EQ((*face)[y * 40 + x], 0xFF000000u | ((y / 5) << 8) | (x / 5)) << x << "," << y;
    }
  }
  EXPECT_EQ(face_pixels(pixels, 64, 64, 28.5)->size(), 29u * 29u);  // halves round away from zero
}

}  // namespace
}  // namespace dori_launcher::widgets

namespace dori_launcher::widgets {
namespace {

namespace skin_heads = dori_net::social::skin_heads;

skin_heads::SkinBytes skin_png(std::uint32_t hat) {
  const auto pixels = skin(64, 64, hat);
  const auto png = dori_ui::image::Image::from_argb(64, 64, pixels)->encode_png();
  return std::make_shared<const std::string>(png->begin(), png->end());
}

std::shared_ptr<skin_heads::Heads> head_list(const dori::testsupport::TempDir& data) {
  auto core = std::make_shared<dori_net::core::SharedCore>();
  // The data directory is set before the Heads list is made from the core. The caller's TempDir
  // has to outlive the list.
  core->env.data_dir = data.path();
  return std::make_shared<skin_heads::Heads>(core, dori_net::http::Agent());
}

// The picture the head shows, once it shows one.
const dori_ui::node::ImageViewData* face_view(dori_ui::ui::Ui& ui, dori_ui::node::NodeId head) {
  // Null means that the letter is still showing, which lets the tests use this as their test for a
  // landed face.
  const auto views = ui.lookup_all(head, "ImageView");
  return views.empty() ? nullptr : ui.node(views.front())->kind.get<dori_ui::node::ImageViewData>();
}

TEST(Head, LetterTileFirstThenTheFacePostedByTheSkinsCell) {
  dori::testsupport::TempDir data;
  auto heads = head_list(data);
  const std::string id = "0123456789abcdef0123456789abcdef";
  auto pending = std::make_shared<skin_heads::HeadCell>();
  // The unfinished cell is stored before the head is built, so the head waits on this cell and the
  // test decides when the skin arrives.
  skin_heads::remember(*heads, id, pending);

  dori_ui::ui::Ui ui;
  const auto node = head(ui, heads, "01234567-89AB-CDEF-0123-456789ABCDEF", "", 32);
  const auto kids = ui.children(node);
  ASSERT_EQ(kids.size(), 1u);
  EXPECT_EQ(ui.text(kids[0]), "?");
  // The radius is a fifth of the size: 32 gives 6.4.
  EXPECT_EQ(*ui.node(node)->inline_style, "-fx-background-color: rgba(255,255,255,0.12); -fx-background-radius: 6.4;");
  EXPECT_EQ(heads->keys(), std::vector<std::string>{id});  // the dashed id found the same entry

  // Joining the thread makes sure the cell is complete before the next check, so a missing face
  // there can only mean that its task has not run yet.
  std::thread([&] { skin_heads::complete(*pending, skin_png(kHat)); }).join();
  EXPECT_FALSE(face_view(ui, node));  // not before the UI thread runs the posted task
  ASSERT_TRUE(dori::testsupport::eventually([&] {
    ui.run_posted_tasks();
    return face_view(ui, node) != nullptr;
  }));
  const auto* view = face_view(ui, node);
  EXPECT_FALSE(view->smooth);
  ASSERT_TRUE(view->image);
  EXPECT_EQ(view->image->width(), 32);
  EXPECT_EQ(view->image->to_argb().front(), kHat);
  // The tile's background has to go with the letter, or it would show through the see-through
  // parts of a face.
  EXPECT_TRUE(ui.node(node)->inline_style == nullptr || ui.node(node)->inline_style->empty());
}

// A done cell's skin is decoded and its face cut on a worker, never on the
// UI thread (the guard would fail the test); a later head of the same skin
// and size shows that face at once. A bad skin, one past a skin's bound or
// no id keep the letter.
TEST(Head, ADoneCellsFaceIsCutOffTheUiThreadAndShownAtOnceAfter) {
  dori::testsupport::TempDir data;
  auto heads = head_list(data);
  skin_heads::remember(*heads, "00000000000000000000000000000001", skin_heads::ready(skin_png(kHat)));
  skin_heads::remember(*heads, "00000000000000000000000000000002",
                       skin_heads::ready(std::make_shared<const std::string>("not a png")));
  skin_heads::remember(*heads, "00000000000000000000000000000003",
                       skin_heads::ready(std::make_shared<const std::string>(dori::testsupport::large_png(8192, 8192))));
  dori_ui::ui::Ui ui;
  // Taken before the first head, so that the later counts leave out work started by earlier tests.
  const std::uint64_t jobs = completions::last_id();
  dori_ui::node::NodeId first{}, bad{}, large{};
  {
    // The mark covers just the building of the three heads and ends with this block.
    const auto on_ui = dori::thread::mark_ui_thread();
    first = head(ui, heads, "00000000000000000000000000000001", "Alex", 40);
    bad = head(ui, heads, "00000000000000000000000000000002", "\xC3\x9F" "am", 40);
    large = head(ui, heads, "00000000000000000000000000000003", "Big", 40);
  }
  EXPECT_FALSE(face_view(ui, first)) << "cut on a worker";
  ASSERT_TRUE(dori::testsupport::eventually([&] {
    ui.run_posted_tasks();
    // Waiting for the first face alone would not do: the two bad skins could still be in work, and
    // their letters would then prove nothing.
    return face_view(ui, first) != nullptr && completions::waiting_after(jobs) == 0;
  }));
  EXPECT_EQ(face_view(ui, first)->image->width(), 40);
  EXPECT_EQ(face_view(ui, first)->image->to_argb().front(), kHat);
  for (const auto node : {bad, large}) EXPECT_FALSE(face_view(ui, node));
  EXPECT_EQ(ui.text(ui.children(bad)[0]), "SS");

  // No task is run between building this head and looking at it, so its face can only have been
  // set during the call.
  const auto again = head(ui, heads, "00000000000000000000000000000001", "Alex", 40);
  ASSERT_TRUE(face_view(ui, again)) << "the face cut before, at once";
  EXPECT_EQ(face_view(ui, again)->image->to_argb(), face_view(ui, first)->image->to_argb());
  EXPECT_FALSE(face_view(ui, head(ui, heads, "00000000000000000000000000000001", "Alex", 20)))
      << "another size is cut anew";
  EXPECT_FALSE(face_view(ui, head(ui, heads, "00000000000000000000000000000002", "Sam", 40)))
      << "a bad skin is known as one";
  EXPECT_EQ(completions::waiting_after(jobs), 1u) << "only the new size waits for a worker";
  EXPECT_FALSE(face_view(ui, head(ui, heads, "", "Alex", 40)));
  EXPECT_EQ(heads->keys().size(), 3u);  // no id: no entry, no fetch
  // Lets the job for the 20 pixel face finish while the Ui and the list it works for are still
  // alive.
  ASSERT_TRUE(dori::testsupport::eventually([&] {
    ui.run_posted_tasks();
    return completions::waiting_after(jobs) == 0;
  }));
}

// Session-server answers held until the test lets them go, one at a time.
struct HeldAnswers {
  std::mutex mutex;
  std::condition_variable released;
  int in_flight = 0;
  int most = 0;
  int tokens = 0;
  int answered = 0;

  dori::testsupport::Reply hold() {
    std::unique_lock lock(mutex);
    // Counted before the wait, so that a request held back here is already part of the peak.
    most = std::max(most, ++in_flight);
    // The condition is checked again after each wake: when release(1) wakes six handlers, the
    // first takes the token and the other five go back to waiting.
    released.wait(lock, [&] { return tokens > 0; });
    --tokens;
    --in_flight;
    ++answered;
    return dori::testsupport::Reply::json("{}", 404);
  }
  void release(int n) {
    std::lock_guard lock(mutex);
    tokens += n;
    released.notify_all();
  }
  bool state(int flying, int done) {
    std::lock_guard lock(mutex);
    // Both counters are compared under one lock, so a handler that is just leaving is never seen
    // as gone from one and not yet added to the other.
    return in_flight == flying && answered == done;
  }
};

TEST(Head, AtMostSixSkinFetchesRunAtOnceAndTheRestFollow) {
  constexpr int kPlayers = 10;
  HeldAnswers answers;
  dori::testsupport::FixtureServer server(2 * kPlayers);
  // Frees handlers still blocked in hold() when a failed ASSERT leaves the test early. It is
  // declared after the server and so runs before the server is torn down; 1000 tokens are far more
  // than the ten requests need.
  struct LetAllGo {
    HeldAnswers& answers;
    ~LetAllGo() { answers.release(1000); }
  } let_all_go{answers};
  const auto saved = dori_core::endpoints::current();
  auto endpoints = saved;
  endpoints.session_server = server.base_url();
  dori_core::endpoints::install(endpoints);
  // The endpoints are shared by the whole process, so they are put back on every way out of the
  // test, a failed ASSERT included.
  struct Restore {
    dori_core::endpoints::Endpoints saved;
    ~Restore() { dori_core::endpoints::install(saved); }
  } restore{saved};

  dori::testsupport::TempDir data;
  auto heads = head_list(data);
  std::vector<std::string> keys;
  for (int i = 0; i < kPlayers; ++i) {
    keys.push_back("00000000000000000000000000000a" + std::to_string(10 + i));
    server.route("GET", "/session/minecraft/profile/" + keys.back(),
                 [&answers](const dori::testsupport::RecordedRequest&) { return answers.hold(); });
  }
  dori_ui::ui::Ui ui;
  for (const auto& key : keys) head(ui, heads, key, "P", 32);

  for (int done = 0; done < kPlayers; ++done) {
    // With a limit of six, 6 requests are in flight for as long as six or more are unanswered, up
    // to done = 4. After that they run down: 5 at done = 5, and 1 at done = 9.
    const int flying = std::min(static_cast<int>(kMaxSkinFetches), kPlayers - done);
    // The exact state is awaited before the next token is given, which shows that each answer made
    // room for one more fetch and no more.
    ASSERT_TRUE(dori::testsupport::eventually([&] { return answers.state(flying, done); }))
        << "after " << done << " answers";
    answers.release(1);
  }
  ASSERT_TRUE(dori::testsupport::eventually([&] {
    return std::all_of(keys.begin(), keys.end(), [&](const std::string& k) { return heads->find(k)->done(); });
  }));
  EXPECT_EQ(answers.most, static_cast<int>(kMaxSkinFetches));
  // The 404 counts as a final answer: the cell is done and the player is not asked for again.
  for (const auto& key : keys) EXPECT_EQ(server.count("GET", "/session/minecraft/profile/" + key), 1u) << key;
}

}  // namespace
}  // namespace dori_launcher::widgets
