// The game window watch on a scripted clock: the console log gains its
// lines at set times while the watch sleeps.

#include "dori/launcher/launch/window_watch.hpp"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <string>

#include "dori/system/game/game.hpp"
#include "dori/testsupport/temp_home.hpp"

namespace dori_launcher::launch {
namespace {

using namespace std::chrono_literals;

// A process clock whose sleeps move time on and run what is due by then.
class ScriptedClock final : public dori::clock::Source {
 public:
  // Installs itself as the process clock and keeps the source that was there before for the
  // destructor.
  ScriptedClock() : previous_(dori::clock::install(this)) {}
  ~ScriptedClock() override { close(previous_); }

  // `when` counts from zero at the clock's creation, not from the current time. Events with the
  // same time run in the order they were added.
  void at(dori::clock::Duration when, std::function<void()> event) { events_.emplace(when, std::move(event)); }
  dori::clock::Duration elapsed() const { return now_; }

  dori::clock::Duration sleep(dori::clock::Duration d) override {
    // Time moves on by the whole sleep before anything runs, so an event sees the end of the sleep
    // rather than its own time. Each event leaves the map before it is called, which lets it add
    // further events. No real time passes.
    now_ += d;
    while (!events_.empty() && events_.begin()->first <= now_) {
      auto event = std::move(events_.begin()->second);
      events_.erase(events_.begin());
      event();
    }
    return dori::clock::Duration::zero();
  }
  dori::clock::SteadyTime steady_now() override { return dori::clock::SteadyTime(std::chrono::hours(1) + now_); }
  dori::clock::WallTime wall_now() override { return dori::clock::WallTime(std::chrono::hours(1) + now_); }

 private:
  dori::clock::Source* previous_;
  dori::clock::Duration now_{0};
  std::multimap<dori::clock::Duration, std::function<void()>> events_;
};

void append(const std::filesystem::path& file, const std::string& text) {
  // The temporary stream is closed at the end of the statement, so the text is in the file before
  // the watch reads again.
  std::ofstream(file, std::ios::app | std::ios::binary) << text;
}

struct Watch {
  dori::testsupport::TempDir dir;
  std::filesystem::path log = dir.path() / "console.log";
  // No process is started for this pid; the tests end the game by calling `record_exit`.
  dori_system::game::GameProcess game{999'999};
  ScriptedClock clock;

  bool run() { return watch_game_window(log, game); }
};

TEST(GameWindowWatch, AMarkerTenSecondsInMinimizesSevenTenthsOfASecondLater) {
  Watch w;
  // An ordinary log line that must not count as a marker: the time expected below is the 10 s of
  // the second line plus a 700 ms pause.
  w.clock.at(3s, [&] { append(w.log, "[10:00:00] [main/INFO]: Loading Minecraft 1.21.4\n"); });
  w.clock.at(10s, [&] { append(w.log, "[10:00:07] [Render thread/INFO]: LWJGL Version: 3.3.3\n"); });
  EXPECT_TRUE(w.run());
  EXPECT_EQ(w.clock.elapsed(), 10'700ms);
}

TEST(GameWindowWatch, AMarkerCutByTheEndOfOneReadIsFoundByTheNext) {
  Watch w;
  // The marker "Sound engine started" is split between two writes a second apart. The watch has to
  // keep the end of what it has read, or neither part would match. It is complete at 2 s, and the
  // pause makes that 2.7 s.
  w.clock.at(1s, [&] { append(w.log, std::string(500, 'x') + "\n[10:00:07] [Render thread/INFO]: Sound engine st"); });
  w.clock.at(2s, [&] { append(w.log, "arted\n"); });
  EXPECT_TRUE(w.run());
  EXPECT_EQ(w.clock.elapsed(), 2'700ms);
}

TEST(GameWindowWatch, NoMarkerIn150SecondsOrAGameThatEndsLeavesTheLauncherShown) {
  Watch quiet;
  quiet.clock.at(1s, [&] { append(quiet.log, "[10:00:00] [main/INFO]: Loading Minecraft 1.21.4\n"); });
  EXPECT_FALSE(quiet.run());
  EXPECT_GE(quiet.clock.elapsed(), 150s);
  EXPECT_LT(quiet.clock.elapsed(), 150'400ms);

  Watch crashed;
  crashed.clock.at(1s, [&] { append(crashed.log, "[10:00:07] [Render thread/INFO]: Created: 1024x512 atlas\n"); });
  crashed.clock.at(1'500ms, [&] { crashed.game.record_exit(1); });
  EXPECT_FALSE(crashed.run());
  // The marker at 1 s starts a pause until 1.7 s, and the game ends during it, at 1.5 s. A marker
  // alone is therefore not enough: the result is false, 200 ms after the pause.
  EXPECT_EQ(crashed.clock.elapsed(), 1'900ms) << "the marker's pause, then the exit was seen";

  Watch gone;
  // This log file is never created, so the watch must bear its absence and still notice the exit.
  gone.clock.at(2s, [&] { gone.game.record_exit(0); });
  EXPECT_FALSE(gone.run());
  EXPECT_EQ(gone.clock.elapsed(), 2'000ms);
}

TEST(GameWindowWatch, ALinkOrFifoInTheLogsPlaceEndsTheWatchAtOnce) {
  const struct {
    const char* name;
    std::function<void(Watch&)> plant;
  } cases[] = {
      {"a link to a file with a marker",
       [](Watch& w) {
         append(w.dir.path() / "elsewhere.log", "[10:00:07] [Render thread/INFO]: LWJGL Version: 3.3.3\n");
         // The target holds a real marker, so a watch that followed the link would return true.
         std::filesystem::create_symlink(w.dir.path() / "elsewhere.log", w.log);
       }},
      {"a FIFO", [](Watch& w) { ASSERT_EQ(::mkfifo(w.log.c_str(), 0600), 0); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Watch w;
    c.plant(w);
    EXPECT_FALSE(w.run());
    // Zero elapsed time means the watch gave up without a single sleep.
    EXPECT_EQ(w.clock.elapsed(), 0ms);
  }
}

}  // namespace
}  // namespace dori_launcher::launch
