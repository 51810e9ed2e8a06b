// The video player's sessions on clips the tests encode themselves: the
// decoding choices, pictures while paused and after seeks, the sound clock
// on SDL's disk driver, the wall clock without sound or device, the end,
// and the bounds of the picture queue and pool.

#include "dori/launcher/screens/clips/video_player.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "dori/core/media/av.hpp"
#include "dori/testsupport/scoped_env.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/testsupport/wait.hpp"
#include "media/clip_fixture.hpp"

namespace dori_launcher::screens::media::video_player {
namespace {

using dori::testsupport::eventually;
using dori::testsupport::ScopedEnv;
using dori::testsupport::TempDir;
using dori_core::media::clip_tools::Info;
namespace fixture = dori_core::media::testing;

// Plays three short clips through SDL's disk driver, whose output file shows how much the device
// has taken. The clips are shared by the suite; the player and the environment belong to one test.
class VideoPlayer : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new TempDir();
    ASSERT_TRUE(fixture::write_clip(path("tone.mp4"), fixture::ClipSpec{}));
    ASSERT_TRUE(fixture::write_clip(path("silent.mp4"), fixture::ClipSpec{.sound_seconds = 0}));
    // The sound stops after 1 s while the pictures run for 2 s, which forces a change of clock in
    // the middle.
    ASSERT_TRUE(fixture::write_clip(path("short-sound.mp4"), fixture::ClipSpec{.sound_seconds = 1.0}));
  }
  static void TearDownTestSuite() { delete dir_; }
  static std::string path(const std::string& name) { return (dir_->path() / name).string(); }

  // The disk driver writes what the device plays into a file of the test.
  std::string played_file = (dir_->path() / ("out-" + std::to_string(::getpid()) + ".raw")).string();
  // These settings must be in place before a player opens its device. `played_file` is declared
  // above them because the second one reads it.
  ScopedEnv driver{"SDL_AUDIODRIVER", "disk"};
  ScopedEnv file{"SDL_DISKAUDIOFILE", played_file};
  // Cleared, so that a value from outside can't change the pace at which the driver writes.
  ScopedEnv delay{"SDL_DISKAUDIODELAY", std::nullopt};

  // Uses EXPECT because ASSERT can't leave a function that returns a value. After a failed probe
  // the test is marked failed and goes on with an empty `Info`.
  static std::unique_ptr<Player> player_for(const std::string& name) {
    const auto info = dori_core::media::av::probe(path(name));
    EXPECT_TRUE(info);
    return std::make_unique<Player>(Shared::make(path(name), info ? *info : Info{}));
  }

  // The frame index a picture shows (its middle pixel).
  static int index_of(const Frame& frame) {
    // Four bytes a pixel and rows without padding. For 64 by 36 the middle is pixel 18 * 64 + 32 =
    // 1184, at byte 4736.
    return fixture::frame_index(&frame.pixels[((frame.height / 2) * frame.width + frame.width / 2) * 4]);
  }

  // Takes pictures as the frame tick does until `done` holds; each one
  // goes to `seen`, then back to the pool.
  template <class Done, class Seen>
  static bool tick_until(Player& player, Done done, Seen seen) {
    // Takes at most one picture per round and asks `done` afterwards, so `done` may rely on what
    // `seen` has just stored. The result is false if the wait runs out.
    return eventually([&] {
      if (std::optional<Frame> frame = player.take_frame()) {
        seen(*frame);
        recycle_frame(player.shared(), std::move(*frame));
      }
      return done();
    });
  }

  // The file appears only when a device has been opened; until then the count is 0.
  std::uint64_t played_bytes() const {
    struct stat st{};
    return ::stat(played_file.c_str(), &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
  }

  // Waits until the device took `bytes` more from the speaker.
  void device_pulls(std::uint64_t bytes) const {
    // Counted from the present size, so calls can follow one another, each proving that the device
    // asked for more in the meantime.
    const std::uint64_t before = played_bytes();
    ASSERT_TRUE(eventually([&] { return played_bytes() >= before + bytes; }));
  }

  // Takes the player over and destroys it, then waits for its threads, so that none of them reads
  // a clip or the environment after the test. The session is held on its own because its thread
  // count is read once the player is gone. A player never started has none.
  static void ends(std::unique_ptr<Player> player) {
    const std::shared_ptr<Session> session = player->session();
    player.reset();
    if (session) {
      ASSERT_TRUE(eventually([&] { return session->threads.load() == 0; }));
    }
  }

  static TempDir* dir_;
};
TempDir* VideoPlayer::dir_ = nullptr;

TEST(VideoChoice, SizeRateAndEndFromTheProbe) {
  struct Case {
    int width;
    int height;
    double fps;
    std::size_t out_width;
    std::size_t out_height;
    double out_fps;
  };
  // 1920 wide is scaled to 1600, and 1080 high becomes 900. The upright clip stays as it is, so
  // its greater height alone brings no scaling. Sides end up even: 1365 becomes 1364, and the
  // height that goes with it, 767.4, becomes 766. Rates above 60 are cut to 60, while 0, 1 and
  // not-a-number fall back to 30.
  for (const Case& c : {Case{1920, 1080, 60, 1600, 900, 60}, Case{1080, 1920, 30, 1080, 1920, 30},
                        Case{1366, 768, 30, 1366, 768, 30}, Case{1365, 768, 30, 1364, 766, 30},
                        Case{3, 3, 120, 2, 2, 60}, Case{64, 36, 0, 64, 36, 30},
                        Case{64, 36, std::nan(""), 64, 36, 30}, Case{64, 36, 1, 64, 36, 30}}) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + "@" + std::to_string(c.fps));
    const Choice choice = choose(Info{.duration = 12, .fps = c.fps, .width = c.width, .height = c.height});
    EXPECT_EQ(choice.width, c.out_width);
    EXPECT_EQ(choice.height, c.out_height);
    EXPECT_EQ(choice.fps, c.out_fps);
    EXPECT_EQ(choice.end, 12);
  }
  // A probe without a length sets no end, so the largest number stands for one that is never
  // reached.
  EXPECT_EQ(choose(Info{.width = 64, .height = 36}).end, std::numeric_limits<double>::max());
}

TEST_F(VideoPlayer, PausedStartShowsItsFirstPictureOnce) {
  auto player = player_for("silent.mp4");
  player->start(false, 0.5);
  // Set by `start` itself, before a picture has been decoded.
  EXPECT_EQ(player->shared().position.load(), 0.5);
  std::optional<Frame> first;
  ASSERT_TRUE(eventually([&] { return (first = player->take_frame()).has_value(); }));
  // 0.5 s at 30 pictures a second is picture 15.
  EXPECT_EQ(index_of(*first), 15);
  EXPECT_DOUBLE_EQ(first->time, 0.5);
  // Its next pictures wait for play.
  ASSERT_TRUE(eventually([&] {
    // The decode thread fills this queue, so it is read under its lock. Waiting until it is full
    // shows that the refusal below comes from the pause and not from a lack of pictures.
    const std::lock_guard lock(player->session()->frames_lock);
    return player->session()->frames.size() == kMaxQueued;
  }));
  EXPECT_FALSE(player->take_frame());
  EXPECT_EQ(player->current_position(), 0.5);
  ends(std::move(player));
}

TEST_F(VideoPlayer, SeekWhilePlayingShowsNothingFromBefore) {
  auto player = player_for("silent.mp4");
  player->start(true, 0);
  int before = -1;
  // At least one picture of the first session must have been shown, or the seek would have nothing
  // to replace.
  ASSERT_TRUE(tick_until(*player, [&] { return before >= 0; }, [&](const Frame& f) { before = index_of(f); }));
  player->start(true, 1.5);
  EXPECT_TRUE(player->shared().playing.load());
  int shown = 0;
  ASSERT_TRUE(tick_until(*player, [&] { return player->finished; }, [&](const Frame& f) {
    ++shown;
    // A picture left over from the session that began at 0 would have an earlier time.
    EXPECT_GE(f.time, 1.5);
    // The index drawn into the picture must agree with its time: 1.5 s gives 45, taken modulo the
    // fixture's cycle.
    EXPECT_EQ(index_of(f), static_cast<int>(std::lround(f.time * 30)) % fixture::kIndexCycle);
  }));
  // The checks above sit in a callback and would pass unseen if no picture came.
  EXPECT_GT(shown, 0);
  EXPECT_NEAR(player->shared().position.load(), 2.0, 0.25);
  ends(std::move(player));
}

TEST_F(VideoPlayer, PauseStopsTheSoundClockAndMuteKeepsItCounting) {
  auto player = player_for("tone.mp4");
  player->start(true, 0);
  const std::shared_ptr<Session> session = player->session();
  // Waits for real progress, so that the sound clock is running when its flags are read.
  ASSERT_TRUE(tick_until(*player, [&] { return player->current_position() > 0.2; }, [](const Frame&) {}));
  {
    const std::lock_guard lock(session->clock_lock);
    EXPECT_TRUE(session->audio_clock && session->audio_started);
  }
  player->pause();
  const double paused_at = player->current_position();
  // The device goes on pulling silence; nothing more is counted (a sample
  // that passed its check as the pause came may still be).
  device_pulls(16384);
  // Read after the device has pulled once more, when a sample that was already past its check has
  // been counted.
  const std::uint64_t played = session->played.load();
  // `played` counts the samples of both channels, so half of it divided by the rate gives seconds.
  // The small tolerance leaves room for a sample counted after the pause was read.
  EXPECT_NEAR(paused_at, static_cast<double>(played / 2) / kRate, 1e-4);
  device_pulls(16384);
  // Now exact: the device took more data, but silence during a pause does not count as played.
  EXPECT_EQ(session->played.load(), played);
  EXPECT_EQ(player->current_position(), paused_at);

  player->play();
  player->shared().muted.store(true);
  device_pulls(16384);
  // Muting only silences the output. If muted samples were not counted, the clock and with it the
  // pictures would stand still.
  EXPECT_GT(session->played.load(), played);
  EXPECT_GT(player->current_position(), paused_at);
  // Pause and play keep the session, so the device isn't opened again.
  EXPECT_EQ(player->session(), session);
  ends(std::move(player));
}

TEST_F(VideoPlayer, PlayAtTheEndStartsAgainAtTheLowerBound) {
  auto player = player_for("silent.mp4");
  player->lower_bound = 0.5;
  // So close to the end of a 2 s clip that `play` starts over instead of playing the last 0.03 s.
  player->start(false, 1.97);
  player->play();
  EXPECT_EQ(player->session()->start, 0.5);
  // Played to its end, it starts over too.
  ASSERT_TRUE(tick_until(*player, [&] { return player->finished; }, [](const Frame&) {}));
  // Reaching the end clears `playing`, so the next `play` is a real start.
  EXPECT_FALSE(player->shared().playing.load());
  // Keeping the old session alive also means that a new one can't get the same address, which the
  // comparison below relies on.
  const std::shared_ptr<Session> done = player->session();
  player->play();
  EXPECT_NE(player->session(), done);
  EXPECT_EQ(player->session()->start, 0.5);
  ends(std::move(player));
}

TEST_F(VideoPlayer, QueueAndPoolStayBounded) {
  auto player = player_for("tone.mp4");
  player->start(true, 0);
  std::size_t most_queued = 0;
  std::size_t most_pooled = 0;
  ASSERT_TRUE(tick_until(*player, [&] { return player->finished; }, [&](const Frame&) {
    {
      // This lock is given up at the end of the block, before the pool's lock is taken, so the two
      // are never held together.
      const std::lock_guard lock(player->session()->frames_lock);
      most_queued = std::max(most_queued, player->session()->frames.size());
    }
    const std::lock_guard lock(player->shared().pool_lock);
    most_pooled = std::max(most_pooled, player->shared().pool.size());
  }));
  EXPECT_LE(most_queued, kMaxQueued);
  EXPECT_LE(most_pooled, kMaxPooled);
  // Many buffers given back at once: the pool keeps ten.
  for (int i = 0; i < 30; ++i) {
    // Three times what the pool keeps, so the surplus must be dropped.
    recycle_frame(player->shared(), Frame{std::vector<std::uint8_t>(64 * 36 * 4), 64, 36, 0});
  }
  // A buffer of another size, given back while the pool is full, must not make it grow either.
  recycle_frame(player->shared(), Frame{std::vector<std::uint8_t>(16), 2, 2, 0});
  EXPECT_EQ(player->shared().pool.size(), kMaxPooled);
  ends(std::move(player));
}

TEST_F(VideoPlayer, StopEndsTheSessionThreads) {
  auto player = player_for("tone.mp4");
  player->start(false, 0);
  const std::shared_ptr<Session> session = player->session();
  // The decode thread waits for room, the sound thread for play.
  ASSERT_TRUE(eventually([&] {
    const std::lock_guard lock(session->frames_lock);
    return session->frames.size() == kMaxQueued;
  }));
  // One thread decodes and one plays the sound. Both are waiting now, the hardest moment to stop
  // them.
  EXPECT_EQ(session->threads.load(), 2);
  const auto stopped = std::chrono::steady_clock::now();
  player.reset();
  ASSERT_TRUE(eventually([&] { return session->threads.load() == 0; }));
  // Destroying the player has to wake both waits; a thread left asleep would keep the count above
  // 0.
  EXPECT_LT(std::chrono::steady_clock::now() - stopped, std::chrono::seconds(1));
  EXPECT_TRUE(session->stop.load());
  // Read without the lock, since no thread of the session is left.
  EXPECT_TRUE(session->frames.empty());
}

TEST_F(VideoPlayer, SoundEndingEarlyHandsOverToTheWallClock) {
  auto player = player_for("short-sound.mp4");
  // Makes sure that the clip starts on the sound clock, so that there is something to hand over.
  ASSERT_TRUE(player->shared().has_audio);
  player->start(true, 0);
  double last = 0;
  ASSERT_TRUE(tick_until(*player, [&] { return player->finished; }, [&](const Frame& f) { last = f.time; }));
  // The sound is over at 1.0, so a picture this late can only have been timed by the wall clock.
  EXPECT_GE(last, 1.9);
  EXPECT_NEAR(player->shared().position.load(), 2.0, 0.25);
  {
    const std::lock_guard lock(player->session()->clock_lock);
    EXPECT_FALSE(player->session()->audio_clock);
  }
  ends(std::move(player));
}

// A drag along the timeline asks for a start at every move, with a frame
// tick between moves and a rest now and then: one session runs at a time,
// the pictures follow the pointer, the last wish plays, and only a session
// kept to play opens a device.
TEST_F(VideoPlayer, ADragRunsOneSessionAtATimeAndTheLastWishNext) {
  // Each move is 1.5 / 200 = 0.0075 s, less than a quarter of a picture's time, so several moves
  // ask for the same picture. The rests fall at 0.375, 0.75, 1.125 and 1.5.
  constexpr int kMoves = 200;
  constexpr int kRestEvery = 50;
  for (const bool playing : {true, false}) {
    SCOPED_TRACE(playing ? "dragged while playing" : "dragged while paused");
    auto player = player_for("tone.mp4");
    player->start(playing, 0);
    // Keeps every session that was asked for, so that its threads and its clock can still be read
    // after the player has gone on to another.
    std::vector<std::shared_ptr<Session>> sessions{player->session()};
    std::ptrdiff_t most_running = 0;
    std::vector<double> shown;
    const auto tick = [&] {
      if (std::optional<Frame> frame = player->take_frame()) {
        shown.push_back(frame->time);
        recycle_frame(player->shared(), std::move(*frame));
      }
      most_running = std::max(most_running, std::count_if(sessions.begin(), sessions.end(), [](const auto& s) {
                                return s->threads.load() > 0;
                              }));
    };
    for (int i = 1; i <= kMoves; ++i) {
      const double at = 1.5 * i / kMoves;
      player->start(playing, at);
      sessions.push_back(player->session());
      // The position follows the pointer at once, even if the session for it has not begun to run.
      EXPECT_EQ(player->current_position(), at);
      tick();
      if (i % kRestEvery == 0) {
        ASSERT_TRUE(eventually([&] {
          tick();
          // `session` is the last one asked for and `running` the one at work. At a rest the two
          // must become the same, and a picture from the new place must arrive.
          return player->running() == player->session() && !shown.empty() && shown.back() >= at;
        })) << "the pointer rests at " << at;
      }
    }
    EXPECT_LE(most_running, 1);
    // Equal times are allowed, as neighbouring moves can show the same picture; a step back would
    // mean one from a session already passed over.
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
    EXPECT_GE(shown.back(), 1.5);
    std::size_t devices = 0;
    for (const std::shared_ptr<Session>& s : sessions) {
      const std::lock_guard lock(s->clock_lock);
      if (!s->audio_started) continue;
      ++devices;
      // A session replaced by the next move must not have reached the point of opening a device.
      EXPECT_TRUE(s->settled.load()) << "a session passed over opened a device (at " << s->start << ")";
    }
    if (playing) {
      // At least one device for each of the 200 / 50 = 4 rests, where a playing session had time
      // to settle.
      EXPECT_GE(devices, static_cast<std::size_t>(kMoves / kRestEvery));
    } else {
      EXPECT_EQ(devices, 0u) << "nothing played";
    }
    const std::shared_ptr<Session> last = player->session();
    EXPECT_EQ(last->start, 1.5);
    ends(std::move(player));
    // `ends` waits only for the last session, so the ones before it are checked here.
    for (const std::shared_ptr<Session>& s : sessions) {
      ASSERT_TRUE(eventually([&] { return s->threads.load() == 0; }));
    }
  }
}

TEST_F(VideoPlayer, WithoutSoundOrDeviceTheWallClockRuns) {
  for (const bool device : {true, false}) {
    SCOPED_TRACE(device ? "a clip without sound" : "no output device");
    // Overrides the fixture's disk driver for this round only and puts it back when the round
    // ends.
    std::optional<ScopedEnv> none;
    if (!device) none.emplace("SDL_AUDIODRIVER", "none");
    auto player = player_for(device ? "silent.mp4" : "tone.mp4");
    player->start(true, 0);
    if (device) {
      // Without a sound track there is no sound thread, only the one that decodes.
      EXPECT_EQ(player->session()->threads.load(), 1);
    }
    ASSERT_TRUE(tick_until(*player, [&] { return player->finished; }, [](const Frame&) {}));
    {
      const std::lock_guard lock(player->session()->clock_lock);
      // Both flags are off in either round: the sound clock was not in charge at the end, and no
      // device started. The position still reaches the clip's end.
      EXPECT_FALSE(player->session()->audio_clock);
      EXPECT_FALSE(player->session()->audio_started);
    }
    EXPECT_NEAR(player->shared().position.load(), 2.0, 0.25);
    ends(std::move(player));
  }
}

}  // namespace
}  // namespace dori_launcher::screens::media::video_player
