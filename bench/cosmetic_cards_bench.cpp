// Cloak card pictures. One card shown from memory, from its thumbnail and
// rendered cold (the thumbnail read and the render run inline here, as the
// picture thread would run them); 40 cards shown at once from memory, with
// the pulse that lays them out (worst_ms: the slowest such frame); 8
// animated cards turning on the fixed clock, with the CPU their ticks cost
// per second of animation against one pulse without cards (cpu_pct: share
// of a core, frame_cache_kb: the pictures held for them), and the pulses
// still asked for once the page holding them is left (wakes_after_leaving);
// and a kill-effect preview's start, from the request to its first samples.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "dori/launcher/screens/cosmetics/cosmetic_ui.hpp"
#include "dori/launcher/screens/cosmetics/kill_fx_sound.hpp"
#include "dori/testsupport/fake_clock.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/ui/anim/pulse.hpp"
#include "dori/ui/render_gate.hpp"
#include "dori/ui/ui/ui.hpp"
#include "screens/cape_fixture.hpp"
#include "installed_app.hpp"
#include "ratio_reporter.hpp"

namespace {

namespace cosmetic_ui = dori_launcher::screens::cosmetic_ui;
using cosmetic_ui::Frame;
using dori_ui::node::NodeId;
using dori_ui::ui::Ui;


// A window over a data folder, the picture jobs run inline.
struct Page {
  dori::testsupport::TempDir dir;
  launcher_test::InstalledApp installed{dir.path()};
  Ui ui;
  NodeId root = ui.stack_pane({});
  Page() {
    cosmetic_ui::cache() = {};
    dori_ui::render_gate::gate() = {};
    dori_ui::ui::Window w;
    w.root = root;
    w.width = 1280;
    w.height = 800;
    ui.windows().push_back(std::move(w));
    cosmetic_ui::set_art_runner(
        [](Ui& u, dori_launcher::widgets::ArtWork work, dori_launcher::widgets::ArtDone done) { done(u, work()); });
  }
  ~Page() {
    cosmetic_ui::set_art_runner({});
    cosmetic_ui::cache() = {};
  }

  cosmetic_ui::CardRequest request(const std::string& key, NodeId holder, std::string variant = "null") {
    cosmetic_ui::CardRequest r;
    r.holder = holder;
    r.target = holder;
    r.key = key;
    r.width = 120;
    r.height = 120;
    r.inner = 112;
    r.variant = std::move(variant);
    r.texture = [] { return std::optional<Frame>(launcher_test::fixture_cape(0)); };
    return r;
  }
  NodeId holder() {
    const NodeId h = ui.stack_pane({});
    ui.insert_child(root, Ui::kEnd, h);
    return h;
  }
};

double cpu_seconds() {
  std::timespec t{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

void BM_CardMemoryHit(benchmark::State& state) {
  Page page;
  cosmetic_ui::card_picture(page.ui, page.request("store:a", page.holder()));
  const NodeId holder = page.holder();
  for (auto _ : state) cosmetic_ui::card_picture(page.ui, page.request("store:a", holder));
}
BENCHMARK(BM_CardMemoryHit)->Unit(benchmark::kMicrosecond);

void BM_CardThumbnailHit(benchmark::State& state) {
  Page page;
  cosmetic_ui::card_picture(page.ui, page.request("store:a", page.holder()));
  const std::filesystem::path thumb =
      cosmetic_ui::card_thumb_path(cosmetic_ui::disk_key("store:a@120x120", "null"));
  while (!std::filesystem::is_regular_file(thumb)) std::this_thread::yield();  // its writer's own thread
  const NodeId holder = page.holder();
  for (auto _ : state) {
    cosmetic_ui::clear_card_cache();
    cosmetic_ui::card_picture(page.ui, page.request("store:a", holder));
  }
}
BENCHMARK(BM_CardThumbnailHit)->Unit(benchmark::kMicrosecond);

void BM_CardColdRender(benchmark::State& state) {
  Page page;
  const NodeId holder = page.holder();
  std::uint64_t n = 0;
  for (auto _ : state) {
    cosmetic_ui::clear_card_cache();
    // A new variant each time: no thumbnail to find.
    cosmetic_ui::card_picture(page.ui, page.request("store:a", holder, std::to_string(++n)));
  }
}
BENCHMARK(BM_CardColdRender)->Unit(benchmark::kMicrosecond);

// 40 cards from memory and the pulse that lays them out, per iteration.
void BM_FortyCardsShown(benchmark::State& state) {
  Page page;
  for (int i = 0; i < 40; ++i) {
    cosmetic_ui::card_picture(page.ui, page.request("store:" + std::to_string(i), page.holder()));
  }
  page.ui.set_children(page.root, {});
  double worst = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    std::vector<NodeId> holders;
    for (int i = 0; i < 40; ++i) {
      holders.push_back(page.holder());
      cosmetic_ui::card_picture(page.ui, page.request("store:" + std::to_string(i), holders.back()));
    }
    dori_ui::anim::pulse(page.ui, false);
    worst = std::max(worst, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    state.PauseTiming();
    for (const NodeId h : holders) page.ui.destroy(h);
    state.ResumeTiming();
  }
  state.counters["worst_ms"] = worst;
}
BENCHMARK(BM_FortyCardsShown)->Unit(benchmark::kMillisecond);

// The baseline of the animated cards: one pulse of the same page, no cards.
void BM_PulseWithoutCards(benchmark::State& state) {
  dori::testsupport::FakeClock clock;
  Page page;
  for (auto _ : state) {
    clock.advance(std::chrono::milliseconds(16));
    dori_ui::anim::pulse(page.ui, false);
  }
}
BENCHMARK(BM_PulseWithoutCards)->Unit(benchmark::kMicrosecond);

// One pulse of 4 or 8 animated cards of 10 frames of 100 ms, after a first
// 2 s that rendered what they could. The frame cache is bounded in bytes,
// with room for every frame of both.
void BM_AnimatedCardsPulse(benchmark::State& state, int cards) {
  dori::testsupport::FakeClock clock;
  Page page;
  auto frames = std::make_shared<std::vector<Frame>>();
  for (int i = 0; i < 10; ++i) frames->push_back(launcher_test::fixture_cape(static_cast<std::uint8_t>(i * 12)));
  const cosmetic_ui::FrameList list = frames;
  for (int i = 0; i < cards; ++i) {
    cosmetic_ui::CardRequest r = page.request("store:" + std::to_string(i), page.holder());
    r.animated = true;
    r.frames = std::make_shared<const std::function<void(Ui&, cosmetic_ui::FramesDone)>>(
        [list](Ui& u, cosmetic_ui::FramesDone done) { done(u, list); });
    cosmetic_ui::card_picture(page.ui, std::move(r));
  }
  const auto pulse = [&] {
    clock.advance(std::chrono::milliseconds(16));
    dori_ui::anim::pulse(page.ui, false);
  };
  for (int i = 0; i < 125; ++i) pulse();
  const double before = cpu_seconds();
  std::uint64_t pulses = 0;
  for (auto _ : state) {
    pulse();
    ++pulses;
  }
  const double per_pulse = (cpu_seconds() - before) / static_cast<double>(std::max<std::uint64_t>(pulses, 1));
  state.counters["cpu_pct"] = per_pulse * 62.5 * 100;  // 62.5 pulses a second
  std::set<std::string> with_frames;
  cosmetic_ui::cache().frame_cards.visit(
      [&](const cosmetic_ui::FrameCardKey& key, const dori_ui::image::Image&) { with_frames.insert(key.first); });
  state.counters["frame_cache_kb"] = static_cast<double>(cosmetic_ui::cache().frame_cards.bytes()) / 1024;
  state.counters["cards_with_frames"] = static_cast<double>(with_frames.size());
  page.ui.set_children(page.root, {});
  pulse();
  state.counters["wakes_after_leaving"] = dori_ui::anim::pulse(page.ui, false) ? 1 : 0;
}
BENCHMARK_CAPTURE(BM_AnimatedCardsPulse, four, 4)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_AnimatedCardsPulse, eight, 8)->Unit(benchmark::kMicrosecond);

// From a kill-effect preview request to its first sound in the output
// (SDL's "disk" driver writing every 5 ms), the sound then stopped.
void BM_KillFxSoundStart(benchmark::State& state) {
  dori::testsupport::TempDir dir;
  launcher_test::InstalledApp installed{dir.path(), false};
  const std::filesystem::path out = dir / "out.raw";
  ::setenv("SDL_AUDIODRIVER", "disk", 1);
  ::setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
  ::setenv("SDL_DISKAUDIODELAY", "5", 1);
  ::unsetenv("DORI_UI_HEADLESS");
  const auto quiet = [] {
    while (cosmetic_ui::kill_fx_sound_counts().playing != 0) std::this_thread::yield();
  };
  for (auto _ : state) {
    std::error_code ignored;
    std::filesystem::remove(out, ignored);

    const auto start = std::chrono::steady_clock::now();
    cosmetic_ui::play_kill_fx_sound("shatter");
    // The driver writes silence until the clip's samples are queued.
    const auto heard = [&] {
      std::ifstream file(out, std::ios::binary);
      char byte = 0;
      while (file.get(byte)) {
        if (byte != 0) return true;
      }
      return false;
    };
    while (!heard()) {
      if (std::chrono::steady_clock::now() - start > std::chrono::seconds(5)) {
        state.SkipWithError("no samples came");
        break;
      }
      std::this_thread::yield();
    }
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    cosmetic_ui::play_kill_fx_sound("");  // stops it
    quiet();
  }
  ::setenv("DORI_UI_HEADLESS", "1", 1);
}
BENCHMARK(BM_KillFxSoundStart)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return dori_bench::run_and_compare(argc, argv,
                                     {{"card picture, memory hit vs thumbnail hit", "BM_CardMemoryHit",
                                       "BM_CardThumbnailHit"},
                                      {"card picture, memory hit vs cold render", "BM_CardMemoryHit", "BM_CardColdRender"},
                                      {"pulse, no cards vs 4 animated cards", "BM_PulseWithoutCards",
                                       "BM_AnimatedCardsPulse/four"},
                                      {"pulse, 4 vs 8 animated cards", "BM_AnimatedCardsPulse/four",
                                       "BM_AnimatedCardsPulse/eight"}});
}
