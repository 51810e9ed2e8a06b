// The voice card's microphone test on SDL's disk driver, which reads a
// file of speech-like loudness (a tone whose level swings every 150 ms) in
// real time, while the shell runs 60 frames a second, each laid out and
// repainted where it changed: the processor time of SDL's capture thread
// (it computes the level in the stream's callback), of "dori-voice-test"
// and of the UI thread, each as a share of one core; against the same
// frames with the row shown and no test running. An idle window paints
// nothing, and the test's ticker keeps the frames coming: its cost is its
// two threads and all of those frames, of which the ticker, the moving
// bar's layout and its repaint are what lies above the still frames.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "dori/launcher/screens/settings/mic_test.hpp"
#include "dori/launcher/voice/voice.hpp"
#include "dori/testsupport/scoped_env.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/testsupport/thread_time.hpp"
#include "start/start_fixture.hpp"
#include "thread_cpu.hpp"
#include "window_painter.hpp"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
namespace vs = dori_launcher::screens::voice_settings;

constexpr auto kMeasured = 10s;
constexpr auto kFrame = std::chrono::microseconds(16'667);


struct World {
  dori::testsupport::TempDir sound;
  dori::testsupport::ScopedEnv driver{"SDL_AUDIODRIVER", "disk"};
  dori::testsupport::ScopedEnv delay{"SDL_DISKAUDIODELAY", std::nullopt};
  dori::testsupport::ScopedEnv in{"SDL_DISKAUDIOFILEIN", (sound / "microphone.raw").string()};
  dori::testsupport::ScopedEnv out{"SDL_DISKAUDIOFILE", (sound / "speakers.raw").string()};
  dori_launcher::testing::StartWorld world;
  dori_launcher::app::AppPtr app = world.build_shell();
  dori_bench::WindowPainter painter{world.ui};
  std::shared_ptr<vs::MicRow> row;

  World() {
    // 48 kHz mono float, as SDL opens a default microphone that reports no
    // format: a 440 Hz tone between -50 and 0 dBFS, long enough for every run.
    std::vector<float> samples(48000 * 60);
    for (std::size_t i = 0; i < samples.size(); ++i) {
      const double t = static_cast<double>(i) / 48000;
      const double level = std::pow(10.0, -2.5 * (0.5 + 0.5 * std::sin(2 * std::numbers::pi * t / 0.3)));
      samples[i] = static_cast<float>(level * std::sin(2 * std::numbers::pi * 440 * t));
    }
    std::ofstream(sound / "microphone.raw", std::ios::binary)
        .write(reinterpret_cast<const char*>(samples.data()), static_cast<std::streamsize>(samples.size() * 4));
    const auto voice = dori_launcher::voice::current();
    voice->settings_path = world.home.data_dir() / "config/launcher-voice.json";
    voice->audio = dori_launcher::voice::sdl_audio();
    dori_ui::ui::Ui& ui = world.ui;
    row = vs::mic_row(ui);
    app->set_content(ui, ui.vbox({row->bar, row->button}, 8));
    for (int i = 0; i < 30; ++i) frame();
  }

  void frame() {
    world.pulse();
    painter.paint(false);
  }

  // 60 frames a second for the measured time; the UI thread's processor
  // nanoseconds.
  std::int64_t frames() {
    const auto start = dori::testsupport::thread_time();
    auto next = Clock::now();
    for (const auto end = next + kMeasured; Clock::now() < end;) {
      frame();
      next += kFrame;
      std::this_thread::sleep_until(next);
    }
    return (dori::testsupport::thread_time() - start).count();
  }
};

World* world = nullptr;

double share(std::int64_t ns) { return static_cast<double>(ns) / std::chrono::nanoseconds(kMeasured).count(); }

void page_frames_without_test(benchmark::State& state) {
  for (auto _ : state) {
    const std::int64_t ui = world->frames();
    state.SetIterationTime(std::chrono::duration<double>(kMeasured).count());
    state.counters["ui_core"] = share(ui);
  }
}

void page_frames_with_mic_test(benchmark::State& state) {
  dori_ui::ui::Ui& ui = world->world.ui;
  for (auto _ : state) {
    vs::toggle_test(ui, world->row);
    // Until the bar moves: the device is open and heard.
    for (int i = 0; i < 600 && ui.node(world->row->bar)->kind.get<dori_ui::node::ProgressData>()->progress == 0; ++i) {
      world->frame();
      std::this_thread::sleep_for(kFrame);
    }
    const std::int64_t capture0 = dori_bench::cpu_of_named("SDLAudioC");
    const std::int64_t test0 = dori_bench::cpu_of_named("dori-voice-test");
    const std::int64_t frames = world->frames();
    state.counters["capture_core"] = share(dori_bench::cpu_of_named("SDLAudioC") - capture0);
    state.counters["test_thread_core"] = share(dori_bench::cpu_of_named("dori-voice-test") - test0);
    state.counters["ui_core"] = share(frames);
    state.SetIterationTime(std::chrono::duration<double>(kMeasured).count());
    vs::stop_test(ui, *world->row);
  }
}

BENCHMARK(page_frames_without_test)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(page_frames_with_mic_test)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// Keeps the counters of each run for the closing line.
class Shares : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      for (const auto& [name, counter] : run.counters) counters_[run.run_name.function_name + "/" + name] = counter.value;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  double at(const std::string& key) const {
    const auto it = counters_.find(key);
    return it == counters_.end() ? -1 : it->second;
  }

 private:
  std::map<std::string, double> counters_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  World w;
  world = &w;
  Shares shares;
  benchmark::RunSpecifiedBenchmarks(&shares);
  const double idle_ui = shares.at("page_frames_without_test/ui_core");
  const double test_ui = shares.at("page_frames_with_mic_test/ui_core");
  const double capture = shares.at("page_frames_with_mic_test/capture_core");
  const double thread = shares.at("page_frames_with_mic_test/test_thread_core");
  if (idle_ui >= 0 && test_ui >= 0) {
    // An idle window paints nothing; the test's ticker keeps a frame
    // coming every 16 ms, so all of its frames count against it.
    std::printf(
        "microphone test: %.2f%% of one core with the frames it keeps coming (capture %.2f%%, test thread %.3f%%, "
        "frames %.2f%%); %.2f%% above the same frames with the bar still (%.2f%%)\n",
        100 * (capture + thread + test_ui), 100 * capture, 100 * thread, 100 * test_ui,
        100 * (capture + thread + test_ui - idle_ui), 100 * idle_ui);
  }
  world = nullptr;
  benchmark::Shutdown();
  return 0;
}
