/*
 * Drives SoundThread by calling handle() and on_idle() directly, with a counting opener and a fake
 * clock in place of a device and real time. Since nothing pulls the unattached output, sounds
 * advance just when a test mixes them itself. The last two tests go through Output::open_default()
 * and pick the SDL driver by environment variable; the first of them also runs the real thread
 * body over a Channel. warm_flag() is shared by the whole process, so a test that reads it has to
 * bring it to a known state first.
 */
#include "ui_sounds/sound_thread.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <future>
#include <string>
#include <thread>

#include "dori/testsupport/fake_clock.hpp"
#include "dori/testsupport/scoped_env.hpp"

namespace dori_ui::ui_sounds {
namespace {

using namespace std::chrono_literals;
using dori::testsupport::FakeClock;

Message play_of(std::string_view family) { return {Message::Kind::Play, family}; }

// The entry of the player started last.
std::string latest(const SoundThread& sounds) {
  // Relies on player ids growing with each start and being above 0; with no players the name stays
  // empty.
  std::string name;
  Mixer::PlayerId newest = 0;
  for (const auto& [entry, id] : sounds.players()) {
    if (id > newest) {
      newest = id;
      name = entry;
    }
  }
  return name;
}

// An opener of outputs that nothing pulls, counting its calls; fails while
// `fail` is set.
struct Opener {
  // Counted before the failure check, so failed attempts are included.
  int calls = 0;
  bool fail = false;
  SoundThread::Opener operator()() {
    // The returned function keeps a pointer to this Opener, so the Opener must outlive the
    // SoundThread. The tests declare it first, which destroys it last.
    return [this]() -> dori::Result<std::unique_ptr<Output>> {
      ++calls;
      if (fail) return dori::Error("no device");
      return Output::unattached();
    };
  }
};

// Plays every sample of every player.
void drain(SoundThread& sounds) {
  // Six seconds of interleaved stereo at 44100 Hz, 529200 samples; a longer cue would still be
  // playing afterwards.
  std::vector<std::int16_t> buffer(44100 * 2 * 6);
  sounds.mixer()->mix(buffer);
}

TEST(SoundThread, VariantsFollowTheSeededXorshiftAndNeverRepeatInARow) {
  struct Case {
    std::chrono::system_clock::time_point wall;
    std::vector<std::string> picks;
  };
  const auto epoch = std::chrono::system_clock::time_point{};
  const Case cases[] = {
      {epoch + 1s + 123456789ns,
       {"click_2", "click", "click_3", "click_2", "click", "click_3", "click_4", "click"}},
      {epoch + 7s + 999999999ns,
       {"click_3", "click_4", "click_3", "click_4", "click_2", "click", "click_3", "click"}},
      // Before 1970 the seed is 1.
      {epoch - 5s, {"click_1", "click_2", "click_1", "click_2", "click_1", "click_2", "click_1", "click_2"}},
  };
  for (const Case& c : cases) {
    FakeClock clock;
    // The seed comes from the wall time, so the clock is set before the SoundThread exists. Each
    // row gets a new clock and a new SoundThread, which starts its sequence afresh.
    clock.set_wall(c.wall);
    Opener opener;
    SoundThread sounds(opener());
    std::vector<std::string> picks;
    for (std::size_t i = 0; i < c.picks.size(); ++i) {
      sounds.handle(play_of("click"));
      // Read after each play, because a later start may replace the entry's player in the map.
      picks.push_back(latest(sounds));
    }
    EXPECT_EQ(picks, c.picks);
  }
}

TEST(SoundThread, OneEntryNeverOverlapsItselfWhileEntriesOverlapEachOther) {
  Opener opener;
  SoundThread sounds(opener());
  sounds.handle(play_of("notify"));
  // Kept now, since the second notify puts a new id under the same key.
  const Mixer::PlayerId first = sounds.players().at("notify");
  sounds.handle(play_of("error"));
  sounds.handle(play_of("notify"));
  Mixer& mixer = *sounds.mixer();
  EXPECT_TRUE(mixer.finished(first)) << "the first notify was stopped";
  EXPECT_NE(sounds.players().at("notify"), first);
  // Three starts leave two running: the second notify took the place of the first.
  EXPECT_EQ(mixer.playing(), 2u) << "notify and error";
  EXPECT_EQ(sounds.players().size(), 2u);
  EXPECT_EQ(sounds.decoded_count(), 2u) << "notify was decoded once";
}

TEST(SoundThread, PlaysAtMinusNineDecibels) {
  Opener opener;
  SoundThread sounds(opener());
  sounds.handle(play_of("launch"));
  // family_entries gives indices into cue_table; the expected samples are decoded here,
  // independently of the thread.
  const std::shared_ptr<const Samples> cue = decode(cue_table()[family_entries("launch")[0]].wav);
  std::vector<std::int16_t> out(44100);
  sounds.mixer()->mix(out);
  // A step of 997 checks 45 of the 44100 samples. Being odd, it lands on both channels in turn.
  // The last index is 43868, so the cue must have more samples than that.
  for (std::size_t i = 0; i < out.size(); i += 997) {
    // 0.3548134 is 10^(-9/20), the amplitude factor for -9 dB; the product is rounded to the
    // nearest integer, not truncated.
    EXPECT_EQ(out[i], static_cast<std::int16_t>(std::lround((*cue)[i] * 0.3548134f))) << i;
  }
}

TEST(SoundThread, MessagesOpenTheOutputAndPlayWhatTheyName) {
  struct Case {
    Message message;
    std::vector<std::string> players;
  };
  // The last two rows name families that yield no player; the output is opened for them all the
  // same.
  const Case cases[] = {
      {{Message::Kind::WarmUp, {}}, {}},
      {{Message::Kind::LauncherStart, {}}, {"launcher_start"}},
      {play_of("error"), {"error"}},
      {play_of("toggle"), {}},
      {play_of(""), {}},
  };
  for (const Case& c : cases) {
    // An earlier row or test may have left the flag set, so it is cleared to prove that this
    // message sets it.
    warm_flag().store(false);
    Opener opener;
    SoundThread sounds(opener());
    sounds.handle(c.message);
    EXPECT_TRUE(sounds.has_output());
    EXPECT_TRUE(warm_flag().load());
    std::vector<std::string> players;
    for (const auto& entry : sounds.players()) players.emplace_back(entry.first);
    EXPECT_EQ(players, c.players);
  }
}

TEST(SoundThread, IdlingClosesTheOutputOnlyOnceEveryPlayerHasFinished) {
  Opener opener;
  SoundThread sounds(opener());
  sounds.handle(play_of("click"));
  sounds.on_idle();
  EXPECT_TRUE(sounds.has_output()) << "the click still sounds";
  EXPECT_EQ(sounds.players().size(), 1u);

  // Waiting would not end the click, as no device pulls this output; mixing past its end does.
  drain(sounds);
  sounds.on_idle();
  EXPECT_FALSE(sounds.has_output());
  EXPECT_TRUE(sounds.players().empty());
  // Closing also drops the decoded samples and clears the warm flag, so the next play decodes and
  // opens anew.
  EXPECT_EQ(sounds.decoded_count(), 0u);
  EXPECT_FALSE(warm_flag().load());

  sounds.handle(play_of("click"));
  EXPECT_TRUE(sounds.has_output()) << "the next play opens it again";
  EXPECT_EQ(opener.calls, 2);
}

TEST(SoundThread, AFailedOpenIsRetriedOnlyByAMessage30SecondsLater) {
  FakeClock clock;
  Opener opener;
  opener.fail = true;
  SoundThread sounds(opener());
  ::testing::internal::CaptureStderr();
  // The first attempt fails and starts the 30 second wait.
  sounds.ensure_output();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "a failed open logs nothing";
  EXPECT_EQ(opener.calls, 1);
  // The device would open from here on, so a closed output in the first step is due to the wait
  // alone.
  opener.fail = false;
  struct Step {
    std::chrono::milliseconds advance;
    int calls;
    bool open;
  };
  // The steps add up: 29999 ms is still too early, and 1 ms more makes 30000 ms, when the second
  // attempt succeeds.
  const Step steps[] = {{29999ms, 1, false}, {1ms, 2, true}};
  for (const Step& s : steps) {
    clock.advance(s.advance);
    sounds.handle(play_of("click"));
    EXPECT_EQ(opener.calls, s.calls) << s.advance.count();
    EXPECT_EQ(sounds.has_output(), s.open);
    EXPECT_EQ(sounds.players().size(), s.open ? 1u : 0u) << "without output the request is dropped";
  }

  // A clock that went back before the failure does not retry.
  Opener back;
  back.fail = true;
  SoundThread other(back());
  other.ensure_output();
  // The clock now reads an hour before the failed attempt, so the elapsed time is negative and
  // counts as less than 30 seconds.
  clock.set_wall(clock.wall_now() - 1h);
  back.fail = false;
  other.handle(play_of("click"));
  EXPECT_EQ(back.calls, 1);
}

// The thread body with the real SDL output ends when the channel closes,
// whatever driver the machine has.
void run_thread_body() {
  auto channel = std::make_shared<Channel>();
  // The lambda holds its own reference to the channel. Messages may be sent before the new thread
  // has begun to read.
  auto done = std::async(std::launch::async, [channel] { start(channel); });
  for (std::string_view family : {"hover", "click", "click", "notify"}) channel->send(play_of(family));
  channel->send({Message::Kind::WarmUp, {}});
  channel->close();
  ASSERT_EQ(done.wait_for(20s), std::future_status::ready);
}

TEST(SoundOutput, TheDummyDriverPlaysAndNoDriverIsSilence) {
  {
    dori::testsupport::ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    dori::Result<std::unique_ptr<Output>> output = Output::open_default();
    ASSERT_TRUE(output.ok()) << output.error().text();
    // The device pulls the mixer: a 50 ms cue finishes in about that time.
    Mixer& mixer = output.value()->mixer();
    // 44100 / 10 is 4410 samples, or 2205 stereo frames, which last 50 ms at 44100 Hz.
    const Mixer::PlayerId player = mixer.start(std::make_shared<const Samples>(44100 / 10, 1000), kVolume);
    // Real time is needed because the driver runs on its own; the 10 seconds just bound the wait
    // if it stalls.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!mixer.finished(player) && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(5ms);
    EXPECT_TRUE(mixer.finished(player));
    // Destroys the output before the thread body opens its own. The mixer reference above belongs
    // to it and must not be used after this.
    output.value().reset();
    run_thread_body();
  }
  {
    dori::testsupport::ScopedEnv driver("SDL_AUDIODRIVER", "none");
    const dori::Result<std::unique_ptr<Output>> output = Output::open_default();
    EXPECT_FALSE(output.ok());
    SoundThread sounds;
    sounds.handle(play_of("click"));
    EXPECT_FALSE(sounds.has_output());
    run_thread_body();
  }
}

// ALSA's complaints about a missing default device stay off standard error
// (this machine has no sound card; where one opens, nothing is printed
// either). Twice: the quieting outlives the first output.
TEST(SoundOutput, AlsaWithoutASoundCardPrintsNothing) {
  dori::testsupport::ScopedEnv driver("SDL_AUDIODRIVER", "alsa");
  ::testing::internal::CaptureStderr();
  for (int i = 0; i < 2; ++i) {
    // The result is left unchecked because opening may succeed or fail here; the output, if there
    // is one, closes at the end of each round.
    const dori::Result<std::unique_ptr<Output>> output = Output::open_default();
  }
  const std::string printed = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(printed.find("ALSA"), std::string::npos) << printed;
}

}  // namespace
}  // namespace dori_ui::ui_sounds
