/*
 * The tests follow a cosmetic card's picture from request to screen: memory, the thumbnail on
 * disk, the render, the showing and the thumbnail's write. Picture jobs are held in a queue, so a
 * test steps through them and counts them: 1 for a thumbnail hit, 3 for the long way. Animated
 * cards start from a picture already in memory and take later frames from pulses on a fake clock.
 * The card cache is shared state, so the fixtures empty it around a test.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "dori/core/java_hash.hpp"
#include "dori/launcher/screens/cosmetics/card_frames.hpp"
#include "dori/launcher/screens/cosmetics/cosmetic_ui.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/testsupport/fake_clock.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/ui/anim/animation.hpp"
#include "dori/ui/anim/frame_timer.hpp"
#include "dori/ui/anim/pulse.hpp"
#include "dori/ui/event/routing.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/node/node.hpp"
#include "dori/ui/render_gate.hpp"
#include "dori/ui/scene3d/blocks.hpp"
#include "dori/ui/ui/ui.hpp"
#include "cape_fixture.hpp"
#include "installed_app.hpp"
#include "paint/paint_fixture.hpp"
#include "pump_tasks.hpp"
#include "ui_fixture.hpp"

namespace dori_launcher::screens::cosmetic_ui {
namespace {

namespace fs = std::filesystem;
using dori_ui::image::Image;
using dori_ui::ui::Ui;

using launcher_test::fixture_cape;

// Picture jobs held until the test runs them, on the test's thread.
struct HeldArt {
  std::deque<std::pair<widgets::ArtWork, widgets::ArtDone>> jobs;
  // The runner captures this, so the object must stay in place while installed; that is why
  // copying is deleted below. Nothing runs on arrival: a job waits until run_one takes it.
  HeldArt() {
    set_art_runner([this](Ui&, widgets::ArtWork work, widgets::ArtDone done) {
      jobs.emplace_back(std::move(work), std::move(done));
    });
  }
  // An empty runner goes back in, since the held one would write to a queue that no longer exists.
  ~HeldArt() { set_art_runner({}); }
  HeldArt(const HeldArt&) = delete;
  HeldArt& operator=(const HeldArt&) = delete;
  // Runs the first job queued and its completion.
  void run_one(Ui& ui) {
    // The job leaves the queue before it runs, because its completion may queue the next one and
    // change the deque. The queue must not be empty here.
    auto [work, done] = std::move(jobs.front());
    jobs.pop_front();
    done(ui, work());
  }
  // Runs the jobs queued now and those their completions queue; their count.
  int run_all(Ui& ui) {
    int ran = 0;
    // Emptiness is tested again after each job, so a look that queues a render which queues a
    // write counts as 3.
    for (; !jobs.empty(); ++ran) run_one(ui);
    return ran;
  }
};

// Member order matters: installed is built from dir's path, and art, declared last, goes first,
// taking its runner away while ui still exists.
struct Cards : ::testing::Test {
  dori::testsupport::TempDir dir;
  launcher_test::InstalledApp installed{dir.path()};
  Ui ui;
  HeldArt art;
  Cards() { cache() = {}; }
  ~Cards() override { cache() = {}; }

  // The variant takes part in the disk key but not in the memory key, so two requests that differ
  // in it alone share one memory entry and have two thumbnails. With render_ok false the texture
  // job yields nothing, as a failed render does.
  CardRequest request(NodeId holder, std::string variant = "null", bool render_ok = true) {
    CardRequest r;
    r.holder = holder;
    r.target = holder;
    r.key = "store:a";
    r.width = 120;
    r.height = 120;
    r.inner = 112;
    r.variant = std::move(variant);
    r.texture = [render_ok]() -> std::optional<Frame> {
      if (!render_ok) return std::nullopt;
      return fixture_cape();
    };
    return r;
  }
  fs::path thumb(const std::string& variant = "null") {
    return card_thumb_path(disk_key("store:a@120x120", variant));
  }
  std::string kind_of_only_child(NodeId holder) {
    const std::vector<NodeId> children = ui.children(holder);
    if (children.size() != 1) return std::to_string(children.size()) + " children";
    return std::string(ui.node(children[0])->type_name);
  }
  bool written(const fs::path& path) {
    return launcher_test::pump_until(ui, [&] { return fs::is_regular_file(path); });
  }
};

TEST(CardKeys, MemoryDiskAndThumbnailNames) {
  // Sizes are cut to whole numbers, not rounded: 96.9 gives 96. NaN gives 0, and values past the
  // 64-bit range stop at its ends.
  const struct {
    double width, height;
    const char* key;
  } sizes[] = {{120, 120, "store:a@120x120"}, {std::nan(""), 120, "store:a@0x120"}, {96.9, 96.2, "store:a@96x96"},
               {1e30, -1e30, "store:a@9223372036854775807x-9223372036854775808"}};
  for (const auto& s : sizes) EXPECT_EQ(memory_key("store:a", s.width, s.height), s.key);
  EXPECT_EQ(disk_key("store:a@120x120", "null"), "store:a@120x120~null");
  EXPECT_EQ(dori_core::java_hash::string_hash("abc"), 96354);
  EXPECT_EQ(card_thumb_name("store:a@120x120~null"), "f673c945-store_a_120x120_null.png");

  // One underscore stands for a character, not a byte: "/é@" gives three, though é is two bytes in
  // UTF-8. Both names end alike, so the part before the dash is what keeps the two cards from
  // sharing a file.
  const std::string colon = card_thumb_name("lib:x/é@1x1~0");
  const std::string under = card_thumb_name("lib_x/é@1x1~0");
  EXPECT_EQ(colon.substr(colon.find('-')), "-lib_x___1x1_0.png");
  EXPECT_EQ(under.substr(under.find('-')), "-lib_x___1x1_0.png");
  EXPECT_NE(colon, under) << "keys that sanitise alike keep their own hash";
}

TEST(CardKeys, FileStampIsSizeAndMillisecondsOrZero) {
  dori::testsupport::TempDir dir;
  const fs::path file = dir / "texture.png";
  dori::testsupport::write_file(file, "12345");
  // The write time is set by hand, so the stamp is the same on each run. The text has 5 bytes,
  // hence the 5 before the dash.
  fs::last_write_time(file, fs::file_time_type::clock::from_sys(std::chrono::sys_time<std::chrono::milliseconds>(
                                std::chrono::milliseconds(1700000000123))));
  EXPECT_EQ(file_stamp(file), "5-1700000000123");
  EXPECT_EQ(file_stamp(dir / "missing"), "0");
}

TEST_F(Cards, ARenderCachesWritesAndShowsAndAMemoryHitShowsAtOnce) {
  const NodeId holder = ui.stack_pane({});
  card_picture(ui, request(holder));
  const std::vector<NodeId> waiting = ui.children(holder);
  ASSERT_EQ(waiting.size(), 1u);
  EXPECT_NE(ui.node(waiting[0])->type_name, "ImageView") << "a skeleton lies in the holder meanwhile";
  art.run_one(ui);  // the look for the thumbnail
  art.run_one(ui);  // the render
  EXPECT_EQ(kind_of_only_child(holder), "ImageView") << "shown before its file is written";
  EXPECT_TRUE(cache().cards.contains("store:a@120x120"));
  EXPECT_FALSE(fs::exists(thumb()));
  EXPECT_EQ(art.run_all(ui), 1) << "the file's write, a picture job of its own";
  EXPECT_TRUE(fs::is_regular_file(thumb()));

  const NodeId again = ui.stack_pane({});
  card_picture(ui, request(again));
  EXPECT_EQ(kind_of_only_child(again), "ImageView");
  EXPECT_TRUE(art.jobs.empty()) << "a memory hit needs neither skeleton nor disk";
}

TEST_F(Cards, AThumbnailHitIsShownWithoutARenderAndANewVariantWritesANewFile) {
  card_picture(ui, request(ui.stack_pane({})));
  art.run_all(ui);
  ASSERT_TRUE(written(thumb()));
  clear_card_cache();

  const NodeId holder = ui.stack_pane({});
  card_picture(ui, request(holder));
  EXPECT_EQ(art.run_all(ui), 1) << "the thumbnail alone";
  EXPECT_EQ(kind_of_only_child(holder), "ImageView");
  EXPECT_TRUE(cache().cards.contains("store:a@120x120"));

  // Needed because the memory key carries no variant: the card just kept would answer the "5-1700"
  // request at once and nothing would be rendered.
  clear_card_cache();
  card_picture(ui, request(ui.stack_pane({}), "5-1700"));
  EXPECT_EQ(art.run_all(ui), 3) << "the look, the render and the write";
  EXPECT_TRUE(written(thumb("5-1700")));
  EXPECT_TRUE(fs::exists(thumb())) << "the old file stays";
}

TEST_F(Cards, AHolderDestroyedMeanwhileStillCachesAndWrites) {
  const NodeId holder = ui.stack_pane({});
  card_picture(ui, request(holder));
  ui.destroy(holder);
  art.run_all(ui);
  EXPECT_TRUE(cache().cards.contains("store:a@120x120"));
  EXPECT_TRUE(written(thumb()));
}

// A cloak with no picture to be had shows the picture of cloaks (drawn at
// build time), read on the picture thread, not an empty frame.
TEST_F(Cards, AFailedRenderShowsThePictureOfCloaksAndCachesNothing) {
  const NodeId holder = ui.stack_pane({});
  card_picture(ui, request(holder, "null", false));
  // The look, the render that yields nothing, and the read of the substitute picture. No write
  // follows, because a substitute stored under this card's name would later pass for its real
  // thumbnail.
  EXPECT_EQ(art.run_all(ui), 3);
  ASSERT_EQ(kind_of_only_child(holder), "ImageView");
  const auto* shown = ui.node(ui.children(holder).front())->kind.get<dori_ui::node::ImageViewData>();
  ASSERT_TRUE(shown && shown->image);
  EXPECT_GT(shown->image->width(), 1);
  EXPECT_EQ(cache().cards.size(), 0u);
  EXPECT_FALSE(fs::exists(thumb().parent_path()));
}

TEST_F(Cards, AFolderAtTheThumbnailPathCountsAsAbsent) {
  fs::create_directories(thumb());
  const NodeId holder = ui.stack_pane({});
  card_picture(ui, request(holder));
  EXPECT_EQ(art.run_all(ui), 3) << "the look, the render and a write that fails";
  EXPECT_EQ(kind_of_only_child(holder), "ImageView");
}

TEST_F(Cards, WithoutATextureJobTheFirstOfTheFramesIsRenderedAndNoFramesShowThePictureOfCloaks) {
  for (const bool with_frames : {true, false}) {
    cache() = {};
    const NodeId holder = ui.stack_pane({});
    // The two turns need different variants: emptying the cache leaves the first turn's thumbnail
    // on disk, and the second turn would find it under the same name.
    CardRequest r = request(holder, with_frames ? "frames" : "none");
    r.texture = nullptr;
    r.frames = std::make_shared<const std::function<void(Ui&, FramesDone)>>([with_frames](Ui& u, FramesDone done) {
      auto list = std::make_shared<std::vector<Frame>>();
      if (with_frames) list->push_back(fixture_cape());
      done(u, std::move(list));
    });
    card_picture(ui, std::move(r));
    art.run_all(ui);
    EXPECT_EQ(kind_of_only_child(holder), "ImageView") << with_frames;
  }
}

TEST_F(Cards, ForgettingACardDropsEverySizeOfItOnly) {
  const Image picture = Image::from_frames({});
  for (const char* key : {"lib:abc@120x120", "lib:abc@96x96", "lib:abcd@120x120"}) cache().cards.insert(key, picture);
  // The match must run up to the '@' before the size: by bare prefix, "lib:abc" would take
  // "lib:abcd" with it.
  forget_card("lib:abc");
  EXPECT_EQ(cache().cards.size(), 1u);
  EXPECT_TRUE(cache().cards.contains("lib:abcd@120x120"));
}

TEST_F(Cards, TheWindowShowsTheSkeletonThenThePicture) {
  const NodeId holder = ui.stack_pane({});
  ui.add_class(holder, "card-holder");
  const NodeId root = ui.stack_pane({holder});
  const std::size_t window = dori_ui::testing::add_window(ui, root);
  const auto types = [&] {
    std::vector<std::string> seen;
    for (const auto& record : ui.window_info(window)) seen.push_back(record["t"].get<std::string>());
    return seen;
  };
  card_picture(ui, request(holder));
  const std::vector<std::string> waiting = types();
  // Records come as root, holder, then what the holder shows, so index 2 is the skeleton now and
  // the picture later. A shorter list must stop the test before it is indexed.
  ASSERT_GE(waiting.size(), 3u);
  EXPECT_NE(waiting[2], "ImageView");
  art.run_all(ui);
  EXPECT_EQ(types(), (std::vector<std::string>{"StackPane", "StackPane", "ImageView"}));
}

TEST(CardFrames, ShortDelaysShowFor20MsAndTheCycleWraps) {
  std::vector<Frame> frames(3);
  frames[0].delay_ms = 0;
  frames[1].delay_ms = 10;
  frames[2].delay_ms = 100;
  // Delays of 0 and 10 count as 20, so the cycle is 20 + 20 + 100 = 140 ms. A frame's end belongs
  // to the next frame: 19 gives frame 0 and 20 gives frame 1. Past the cycle the remainder counts:
  // 165 - 140 = 25, frame 1.
  EXPECT_EQ(cycle_ms(frames), 140u);
  const struct {
    std::uint64_t elapsed;
    std::size_t due;
  } cases[] = {{0, 0}, {19, 0}, {20, 1}, {39, 1}, {40, 2}, {139, 2}, {140, 0}, {150, 0}, {165, 1}};
  for (const auto& c : cases) EXPECT_EQ(due_frame(frames, c.elapsed), c.due) << c.elapsed;
  EXPECT_EQ(due_frame({}, 50), 0u);
}

// An animated cloak: one fixture frame per delay, each of its own shade.
FrameList frames_of(const std::vector<std::uint32_t>& delays) {
  auto list = std::make_shared<std::vector<Frame>>();
  for (std::size_t i = 0; i < delays.size(); ++i) {
    // The cast wraps past 255: index 7 gives 280, which becomes 24, still unlike the 0 to 240 of
    // the seven frames before it.
    list->push_back(fixture_cape(static_cast<std::uint8_t>(i * 40)));
    list->back().delay_ms = delays[i];
  }
  return list;
}

// Animated cards shown from memory in a window, on the fixed clock.
struct AnimatedCards : Cards {
  dori::testsupport::FakeClock clock;
  NodeId root = ui.stack_pane({});
  NodeId elsewhere = ui.stack_pane({});
  std::size_t window = dori_ui::testing::add_window(ui, ui.stack_pane({root, elsewhere}));
  int frame_sources_called = 0;

  AnimatedCards() {
    dori_ui::render_gate::gate() = {};
  }
  ~AnimatedCards() override { dori_ui::render_gate::gate() = {}; }

  // The first frame is rendered and put in memory before card_picture runs, so the card is a
  // memory hit and needs no picture job. The entry must use the request's own size, 120 by 120, to
  // be found. The frame source answers within the call.
  NodeId show(const std::string& key, FrameList frames) {
    const NodeId holder = ui.stack_pane({});
    ui.insert_child(root, Ui::kEnd, holder);
    CardRequest r = request(holder);
    r.key = key;
    r.texture = nullptr;
    r.animated = true;
    r.frames = std::make_shared<const std::function<void(Ui&, FramesDone)>>([this, frames](Ui& u, FramesDone done) {
      ++frame_sources_called;
      done(u, frames);
    });
    const std::optional<Image> still = render_frame(frames->front(), 120, 120);
    cache().cards.insert(memory_key(key, 120, 120), *still);
    card_picture(ui, std::move(r));
    return holder;
  }
  // The frame the card shows: its index among the cached pictures, -1 for
  // none or one not cached.
  int shown(NodeId holder, const std::string& key = "store:a") {
    const std::vector<NodeId> children = ui.children(holder);
    if (children.size() != 1) return -1;
    const auto* data = ui.node(children[0])->kind.get<dori_ui::node::ImageViewData>();
    if (!data || !data->image) return -1;
    const std::string memory = memory_key(key, 120, 120);
    if (const Image* still = cache().cards.find(memory); still && still->id() == data->image->id()) return 0;
    int frame = -1;
    cache().frame_cards.visit([&](const FrameCardKey& kept, const Image& picture) {
      if (kept.first == memory && picture.id() == data->image->id()) frame = static_cast<int>(kept.second);
    });
    return frame;
  }
  // Pulses at the given times (ms since the first pulse, rising).
  void pulse_at(std::uint64_t ms) {
    const auto now = std::chrono::milliseconds(ms);
    clock.advance(now - since_first);
    since_first = now;
    dori_ui::anim::pulse(ui, false);
  }
  // Freed timers stay in the list as free slots, so its length alone would not show that a card
  // has given its timer back.
  std::size_t timers_in_use() const {
    std::size_t n = 0;
    for (const auto& timer : ui.frame_timers()) n += timer.slot != dori_ui::anim::kTimerFree;
    return n;
  }
  std::chrono::milliseconds since_first{0};
};

TEST_F(AnimatedCards, TheDueFrameShowsRendersWaitAndTheCycleWraps) {
  const NodeId holder = show("store:a", frames_of({0, 10, 100}));
  EXPECT_EQ(frame_sources_called, 1);
  // The delays count as 20, 20 and 100 ms. At 40 the card keeps frame 1, because renders come at
  // least 40 ms apart; at 60 frame 2 is still due and gets rendered. After the wrap both are in
  // memory: 165 - 140 = 25 is frame 1 and 185 - 140 = 45 is frame 2.
  const struct {
    std::uint64_t at;
    int frame;
    const char* why;
  } steps[] = {{0, 0, "frame 0 from memory"},
               {20, 1, "frame 1 rendered"},
               {40, 1, "frame 2 is due, but a render came 20 ms ago"},
               {60, 2, "frame 2 rendered"},
               {150, 0, "10 ms into the second 140 ms cycle"},
               {165, 1, "cached: no wait"},
               {185, 2, "cached"}};
  for (const auto& s : steps) {
    pulse_at(s.at);
    EXPECT_EQ(shown(holder), s.frame) << s.at << " ms: " << s.why;
  }
  EXPECT_EQ(frame_sources_called, 1) << "the frames are asked for once per shown card";
}

TEST_F(AnimatedCards, OneFrameInstallsNoTickerAndATickerEndsWithItsCard) {
  const std::size_t before = timers_in_use();
  show("store:still", frames_of({100}));
  EXPECT_EQ(timers_in_use(), before) << "a still cloak";

  const NodeId holder = show("store:a", frames_of({50, 50}));
  EXPECT_EQ(timers_in_use(), before + 1);
  pulse_at(0);
  ui.destroy(holder);
  EXPECT_EQ(timers_in_use(), before) << "its slot is free once the card is gone";
  pulse_at(60);
  EXPECT_FALSE(dori_ui::anim::pulse(ui, false)) << "and no pulse is kept coming";
}

TEST_F(AnimatedCards, APressStopsOnFrameZeroAndMovingTheCardRestartsIt) {
  const NodeId holder = show("store:a", frames_of({50, 50}));
  pulse_at(0);
  pulse_at(60);
  ASSERT_EQ(shown(holder), 1);
  dori_ui::event::InputEvent press;
  press.type = dori_ui::event::EventType::Pressed;
  dori_ui::event::deliver_direct(ui, holder, press);
  EXPECT_EQ(shown(holder), 0);
  // Left running, the 100 ms cycle would show frame 1 at 160, 60 ms in, so that time proves the
  // stop; 110 and 210 fall in frame 0 either way.
  for (const std::uint64_t at : {110, 160, 210}) {
    pulse_at(at);
    EXPECT_EQ(shown(holder), 0) << at << " ms: stopped";
  }
  ui.insert_child(elsewhere, Ui::kEnd, holder);  // a detach and an attach
  // The count starts anew at the first pulse after the move: 275 is 55 ms past 220, in frame 1's
  // stretch from 50 to 100 ms.
  pulse_at(220);
  EXPECT_EQ(shown(holder), 0) << "from frame 0 again";
  pulse_at(275);
  EXPECT_EQ(shown(holder), 1) << "turning again";
}

TEST_F(AnimatedCards, EightAnimatedCardsKeepEveryFrameWithinTheBytesBound) {
  constexpr int kCards = 8;
  std::vector<NodeId> holders;
  for (int i = 0; i < kCards; ++i) holders.push_back(show("store:" + std::to_string(i), frames_of({50, 50, 50})));
  // Each card renders one missing frame per 40 ms: two cycles render every
  // card's two later frames.
  for (std::uint64_t at = 0; at <= 300; at += 10) pulse_at(at);
  ASSERT_EQ(cache().frame_cards.size(), std::size_t{kCards * 2}) << "every card's later frames are kept";
  std::map<std::pair<int, int>, std::uint64_t> seen;  // (card, frame) -> the picture shown
  for (std::uint64_t at = 300; at <= 600; at += 10) {
    pulse_at(at);
    for (int i = 0; i < kCards; ++i) {
      const int frame = shown(holders[static_cast<std::size_t>(i)], "store:" + std::to_string(i));
      ASSERT_NE(frame, -1) << at << " ms, card " << i << ": its picture is a kept one";
      const auto data = ui.node(ui.children(holders[static_cast<std::size_t>(i)])[0])->kind.get<dori_ui::node::ImageViewData>();
      // emplace leaves an existing entry alone, so the map keeps the first picture id seen for a
      // card and frame; another id later means the picture was dropped and drawn again.
      const auto it = seen.emplace(std::pair{i, frame}, data->image->id()).first;
      EXPECT_EQ(it->second, data->image->id()) << at << " ms, card " << i << ", frame " << frame << ": rendered again";
    }
  }
  EXPECT_EQ(seen.size(), std::size_t{kCards * 3}) << "each card went through its three frames";
  const Image one = *render_frame(frames_of({50})->front(), 120, 120);
  EXPECT_EQ(cache().frame_cards.bytes(), std::uint64_t{kCards * 2} * one.bytes());
  EXPECT_LE(cache().frame_cards.bytes(), kKeptFrameCardBytes);

  forget_card("store:3");
  EXPECT_EQ(cache().frame_cards.size(), std::size_t{(kCards - 1) * 2}) << "a forgotten card's frames go";
}

TEST_F(AnimatedCards, MissingFramesWaitForTheGateAndComeOnePer40Ms) {
  const NodeId holder = show("store:a", frames_of({20, 20, 20, 20, 20, 20, 20, 20}));
  dori_ui::render_gate::gate().last_opened = dori::clock::steady_now();
  const auto rendered = [&] {
    int n = 0;
    cache().frame_cards.visit([&](const FrameCardKey& kept, const Image&) { n += kept.first == "store:a@120x120"; });
    return n;
  };
  for (std::uint64_t at = 0; at < 150; at += 10) {
    pulse_at(at);
    EXPECT_EQ(rendered(), 0) << at << " ms: the gate opened less than 150 ms ago";
  }
  std::vector<int> counts;
  // The cycle is 8 * 20 = 160 ms, so renders at 150, 190, 230 and 270 fall in frames 7, 1, 3 and
  // 5, four different frames that each add a picture. At one pulse per 10 ms a count holds for
  // four pulses.
  for (std::uint64_t at = 150; at < 310; at += 10) {
    pulse_at(at);
    counts.push_back(rendered());
  }
  EXPECT_EQ(counts, (std::vector<int>{1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4})) << "one per 40 ms";
  EXPECT_NE(shown(holder), -1);
}

TEST(CardGolden, ACardOfTheFixtureCape) {
  const std::optional<Image> picture =
      dori_ui::scene3d::render_cape_picture(
          dori_ui::skin3d::RgbaFrame{64, 32, fixture_cape().image.pixels}, 120, 120);
  ASSERT_TRUE(picture);
  // On the launcher's dark card colour, as a tile shows it.
  std::vector<std::uint32_t> shown = picture->to_argb();
  // Lays the picture over an opaque backdrop, one channel at a time; adding 127 before the
  // division rounds to the nearest value. A channel of 200 at alpha 128 over 0x1E gives (200 * 128
  // + 30 * 127 + 127) / 255 = 115.
  for (std::uint32_t& p : shown) {
    const std::uint32_t a = p >> 24;
    const auto mix = [&](int shift, std::uint32_t back) {
      return ((p >> shift & 0xFF) * a + back * (255 - a) + 127) / 255 << shift;
    };
    p = 0xFF000000u | mix(16, 0x1E) | mix(8, 0x1E) | mix(0, 0x24);
  }
  const std::optional<Image> card = Image::from_argb(120, 120, shown);
  ASSERT_TRUE(card);
  EXPECT_TRUE(dori_ui::testing::matches_golden(card->frames().front().image, "cloak_card_x1"));
}

TEST(Spinner, AnArcThatTurnsOnlyInAWindow) {
  dori::testsupport::FakeClock clock;
  Ui ui;
  const NodeId spinner = widgets::spinner(ui, 36);
  const NodeId arc = ui.children(spinner).at(0);
  const dori_ui::node::Node* n = ui.node(arc);
  const auto& geometry = std::get<dori_ui::node::Arc>(n->kind.get<dori_ui::node::Shape>()->geometry);
  EXPECT_EQ(geometry.radius_x, 18);
  EXPECT_EQ(geometry.length, 270);
  EXPECT_EQ(n->style.get().stroke_width, 4.0);
  EXPECT_EQ(n->style.get().line_cap, dori_ui::css::StrokeLineCap::Round);
  EXPECT_EQ(ui.node(widgets::spinner(ui, 9))->children.size(), 1u);
  EXPECT_EQ(ui.node(ui.children(widgets::spinner(ui, 9)).at(0))->style.get().stroke_width, 2.0) << "at least 2";

  const auto rotation = [&] { return ui.node(arc)->rotate; };
  const NodeId root = ui.stack_pane({});
  dori_ui::testing::add_window(ui, root);
  ui.set_children(root, {spinner});
  // Forty-five steps of 10 ms make 450 ms. At 0.4 degrees per ms the margin of 8 degrees is 20 ms,
  // or two pulses.
  for (int t = 0; t < 45; ++t) {
    clock.advance(std::chrono::milliseconds(10));
    dori_ui::anim::pulse(ui, false);
  }
  EXPECT_NEAR(rotation(), 180, 8) << "half a turn in 450 ms";
  const NodeId elsewhere = ui.stack_pane({});
  ui.set_children(elsewhere, {spinner});
  clock.advance(std::chrono::milliseconds(10));
  dori_ui::anim::pulse(ui, false);
  EXPECT_EQ(rotation(), 0) << "a spinner out of the window is stopped and reset";
  const std::size_t running = ui.animation_count();
  ui.destroy(elsewhere);
  EXPECT_LE(ui.animation_count(), running) << "a destroyed spinner frees its turn";
}

}  // namespace
}  // namespace dori_launcher::screens::cosmetic_ui
