// The Mods tab's installed list over 300 jars without records (each with
// its fabric.mod.json): a refresh up to its first 24 rows laid out and
// painted (the folder listed on a worker), and the whole list filled frame by frame, against reading the 300
// jars' metadata through the warm cache, measured in the same run; the
// slowest frame of the fill, and the frames of scroll steps down the whole
// list against a full repaint; the slowest frame while typing into the add
// panel against a catalogue that answers after 500 ms (wall and processor
// time, and where it fell); the slowest frame
// while typing into the installed list's own search and taking it back,
// the keystroke in its frame (wall and processor time), against a full
// repaint. Also prints the threads of the first fill.

#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "dori/canvas/gfx/surface.hpp"
#include "dori/core/instance/paths.hpp"
#include "dori/core/modinfo/modinfo.hpp"
#include "dori/launcher/screens/profile/packs/add_panel.hpp"
#include "dori/launcher/screens/profile/packs/pack_tab.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/testsupport/zip_fixture.hpp"
#include "dori/ui/anim/pulse.hpp"
#include "dori/ui/node/kind.hpp"
#include "ratio_reporter.hpp"
#include "start/shell_fixture.hpp"
#include "window_painter.hpp"

namespace {

namespace fs = std::filesystem;
namespace packs = dori_launcher::screens::instance::packs;
using dori_core::instance::ContentKind;

constexpr int kJars = 300;

std::size_t threads() {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/task")) ++n;
  return n;
}

struct ListWorld {
  dori_launcher::testing::BuiltShell shell;
  std::unique_ptr<dori_canvas::gfx::Surface> surface = dori_canvas::gfx::Surface::make(1240, 790);
  fs::path folder;
  std::vector<fs::path> jars;
  std::size_t peak_threads = 0;  // the most threads seen between frames
  double worst_frame_ms = 0;     // the slowest frame of the last fill_all

  ListWorld() {
    shell.add_profile(dori_launcher::testing::survival_profile());
    folder = dori_core::instance::content_dir(ContentKind::Mod, shell.data_dir(), "survival");
    for (int i = 0; i < kJars; ++i) {
      const std::string id = "mod" + std::to_string(i);
      const fs::path jar = folder / (id + "-1.0." + std::to_string(i) + ".jar");
      dori::testsupport::write_zip(
          jar, {{"fabric.mod.json", R"({"schemaVersion":1,"id":")" + id + R"(","version":"1.0.)" + std::to_string(i) +
                                        R"(","name":"Mod )" + std::to_string(i) +
                                        R"(","description":"Does one thing well","authors":["Someone"]})"}});
      jars.push_back(jar);
    }
    std::string hits;
    for (int i = 0; i < 20; ++i) {
      hits += std::string(hits.empty() ? "" : ",") + R"({"project_id":"P)" + std::to_string(i) +
              R"(","slug":"found)" + std::to_string(i) + R"(","title":"Found )" + std::to_string(i) +
              R"(","description":"A result","author":"Someone","downloads":1000,"project_type":"mod"})";
    }
    // Typed words find 20 projects after 500 ms; the empty search finds none at once.
    shell.world.server.route("GET", "/v2/search", [hits](const dori::testsupport::RecordedRequest& r) {
      if (r.query.find("query=&") != std::string::npos) return dori::testsupport::Reply::json(R"({"hits":[]})");
      dori::testsupport::Reply slow = dori::testsupport::Reply::json(R"({"hits":[)" + hits + R"(],"total_hits":20})");
      slow.delay = std::chrono::milliseconds(500);
      return slow;
    });
    const dori_ui::node::NodeId overlay = ui().stack_pane({});
    shell.app->set_content(ui(), packs::add_panel(ui(), dori_launcher::testing::survival_profile(), ContentKind::Mod,
                                                 overlay));
    fill_all();
    shell.world.settle();
    fill_all();  // lookups answered: the steady state
  }

  dori_ui::ui::Ui& ui() { return shell.ui(); }
  std::size_t rows() { return ui().lookup_all(shell.handles.content_host, ".mod-row").size(); }
  void paint() { ui().repaint_window(0, surface->canvas()); }
  // The list's refresh, as the folder watch calls it.
  void refresh() { (*packs::folder_stamps().at(folder).reload)(ui()); }
  // A refresh and the delivery of its folder listing, which builds the
  // first rows.
  void refresh_and_list() {
    refresh();
    const std::uint64_t job = dori_launcher::widgets::completions::last_id();
    while (dori_launcher::widgets::completions::parked(job)) ui().run_posted_tasks();
  }
  // A refresh and its frames until every row is there.
  void fill_all() {
    using Clock = std::chrono::steady_clock;
    worst_frame_ms = 0;
    auto start = Clock::now();
    refresh();
    const std::uint64_t listing = dori_launcher::widgets::completions::last_id();
    ui().layout();
    paint();
    worst_frame_ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    // The old rows stay until the listing is back.
    while (dori_launcher::widgets::completions::parked(listing) || rows() < static_cast<std::size_t>(kJars)) {
      peak_threads = std::max(peak_threads, threads());
      start = Clock::now();
      dori_ui::anim::pulse(ui(), true);
      ui().layout();
      paint();
      worst_frame_ms = std::max(worst_frame_ms, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    ui().layout();
    paint();
  }
};

ListWorld* world = nullptr;

void metadata_warm(benchmark::State& state) {
  for (auto _ : state) {
    for (const fs::path& jar : world->jars) benchmark::DoNotOptimize(dori_core::modinfo::read_fabric_mod_json(jar, true));
  }
}

// Also reports the mean milliseconds of its three parts.
void first_24_rows(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  Clock::duration parts[3]{};
  for (auto _ : state) {
    const auto start = Clock::now();
    world->refresh_and_list();
    const auto filled = Clock::now();
    world->ui().layout();
    const auto laid_out = Clock::now();
    world->paint();
    parts[0] += filled - start;
    parts[1] += laid_out - filled;
    parts[2] += Clock::now() - laid_out;
    state.PauseTiming();
    world->fill_all();
    state.ResumeTiming();
  }
  const char* names[3] = {"fill_ms", "layout_ms", "paint_ms"};
  for (int i = 0; i < 3; ++i) {
    state.counters[names[i]] = benchmark::Counter(std::chrono::duration<double, std::milli>(parts[i]).count(),
                                                  benchmark::Counter::kAvgIterations);
  }
}

// Also reports the slowest frame of the fill.
void full_list(benchmark::State& state) {
  double worst = 0;
  for (auto _ : state) {
    world->fill_all();
    worst = std::max(worst, world->worst_frame_ms);
  }
  state.counters["worst_frame_ms"] = worst;
}

// The list's scroll pane, the outermost one under the content.
std::optional<dori_ui::node::NodeId> list_pane(dori_ui::ui::Ui& ui, dori_ui::node::NodeId root) {
  const std::vector<dori_ui::node::NodeId> panes = ui.lookup_all(root, "ScrollPane");
  if (panes.empty()) return std::nullopt;
  return panes.front();
}

constexpr int kScrollSteps = 20;

// The frame of scroll step `step` (1..kScrollSteps) down the full list, from the step before.
void scroll_step(benchmark::State& state, int step) {
  const std::optional<dori_ui::node::NodeId> pane = list_pane(world->ui(), world->shell.handles.content_host);
  if (!pane) {
    state.SkipWithError("no scroll pane");
    return;
  }
  const auto scroll_to = [&](int at) {
    const auto* data = world->ui().node(*pane)->kind.get<dori_ui::node::ScrollPaneData>();
    world->ui().set_vvalue(*pane, data->v_min + (data->v_max - data->v_min) * at / kScrollSteps);
    world->ui().layout();
    world->paint();
  };
  for (auto _ : state) {
    state.PauseTiming();
    scroll_to(step - 1);
    state.ResumeTiming();
    scroll_to(step);
  }
}

// The add panel's result rows shown now.
std::size_t result_rows() { return world->ui().lookup_all(world->shell.handles.content_host, ".friend-row").size(); }

// The processor time this thread has taken, in milliseconds: a frame's own
// work, without the time a busy machine keeps the thread waiting.
double thread_cpu_ms() {
  timespec t{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// One frame as the loop runs it, in milliseconds of wall time and of the
// thread's processor time.
struct FrameTime {
  double wall = 0;
  double cpu = 0;
};
FrameTime frame_ms() {
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  const double cpu = thread_cpu_ms();
  dori_ui::anim::pulse(world->ui(), true);
  world->ui().layout();
  world->paint();
  return {std::chrono::duration<double, std::milli>(Clock::now() - start).count(), thread_cpu_ms() - cpu};
}

// Typing "sodium" into the add panel's field, a key every four frames,
// against a catalogue that answers after 500 ms, until its 20 results show:
// reports the slowest frame in wall time and in the thread's processor time,
// and prints the slowest one's place (the keystroke or the wait after the
// word, its frame) and both times, so a frame the machine held up reads apart
// from one that worked that long.
void typing_against_slow_catalogue(benchmark::State& state) {
  std::optional<dori_ui::node::NodeId> field;
  for (const auto panel : world->ui().lookup_all(world->shell.handles.content_host, "VBox")) {
    if (!world->ui().has_class(panel, "add-panel")) continue;
    const auto found = world->ui().lookup_all(panel, ".topbar-search-field");
    if (!found.empty()) field = found.front();
  }
  if (!field) {
    state.SkipWithError("no search field");
    return;
  }
  double worst = 0;
  double worst_cpu = 0;
  std::size_t frames = 0;
  std::string slowest;
  const auto timed = [&](const std::string& place) {
    const FrameTime t = frame_ms();
    ++frames;
    worst_cpu = std::max(worst_cpu, t.cpu);
    if (t.wall <= worst) return;
    worst = t.wall;
    char line[160];
    std::snprintf(line, sizeof line, "%s, frame %zu: %.1f ms, %.1f ms of processor time", place.c_str(), frames, t.wall,
                  t.cpu);
    slowest = line;
  };
  for (auto _ : state) {
    world->ui().set_input_text(*field, "");
    while (result_rows() != 0) {  // the empty search answered: no rows
      frame_ms();
      std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
    const std::string word = "sodium";
    for (std::size_t n = 1; n <= word.size(); ++n) {
      world->ui().set_input_text(*field, word.substr(0, n));
      for (int f = 0; f < 4; ++f) {
        timed("typed \"" + word.substr(0, n) + "\"");
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
      }
    }
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (result_rows() < 20 && std::chrono::steady_clock::now() < give_up) {
      timed("waiting for the results");
      std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
    for (int f = 0; f < 4; ++f) timed("the rows' first layout and paint");
  }
  std::fprintf(stderr, "add panel typing, slowest frame: %s\n", slowest.c_str());
  state.counters["worst_frame_ms"] = worst;
  state.counters["worst_frame_cpu_ms"] = worst_cpu;
  state.counters["frames"] = static_cast<double>(frames);
}

double g_search_worst_ms = 0;  // the slowest frame of the installed search's keystrokes

// Types "mod1" into "Search your mods" and takes it back a letter at a time,
// each keystroke in the frame that follows it, then 20 frames 16 ms apart:
// the rows the search keeps or leaves out settle within them. Reports the
// slowest frame in wall time and in the thread's processor time.
void typing_in_the_installed_search(benchmark::State& state) {
  const auto toolbars = world->ui().lookup_all(world->shell.handles.content_host, ".pack-toolbar");
  const auto fields = toolbars.empty() ? std::vector<dori_ui::node::NodeId>{}
                                       : world->ui().lookup_all(toolbars.front(), "TextField");
  if (fields.empty()) {
    state.SkipWithError("no search field");
    return;
  }
  const dori_ui::node::NodeId field = fields.front();
  using Clock = std::chrono::steady_clock;
  double worst = 0;
  double worst_cpu = 0;
  const auto timed = [&](const std::function<void()>& frame) {
    const auto start = Clock::now();
    const double cpu = thread_cpu_ms();
    frame();
    worst = std::max(worst, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    worst_cpu = std::max(worst_cpu, thread_cpu_ms() - cpu);
  };
  const auto one_frame = [] {
    dori_ui::anim::pulse(world->ui(), true);
    world->ui().layout();
    world->paint();
  };
  for (auto _ : state) {
    const std::string word = "mod1";
    std::vector<std::string> texts;
    for (std::size_t n = 1; n <= word.size(); ++n) texts.push_back(word.substr(0, n));
    for (std::size_t n = word.size(); n-- > 0;) texts.push_back(word.substr(0, n));
    for (const std::string& text : texts) {
      timed([&] {
        world->ui().set_input_text(field, text);
        one_frame();
      });
      for (int f = 0; f < 20; ++f) {
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
        timed(one_frame);
      }
    }
  }
  g_search_worst_ms = worst;
  state.counters["worst_frame_ms"] = worst;
  state.counters["worst_frame_cpu_ms"] = worst_cpu;
}

std::string scroll_name(int step) {
  char name[32];
  std::snprintf(name, sizeof name, "scroll_step_%02d", step);
  return name;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  {
    const std::size_t before = threads();
    ListWorld w;
    std::printf("300 unknown jars: %zu rows; threads %zu before the first fill, at most %zu during it, %zu after\n",
                w.rows(), before, w.peak_threads, threads());
    world = &w;
    benchmark::RegisterBenchmark("metadata_warm", metadata_warm)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("first_24_rows", first_24_rows)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("full_list", full_list)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("repaint", [](benchmark::State& state) {
      for (auto _ : state) {
        dori_bench::forget_kept_pixels(world->ui(), 0);
        world->ui().windows()[0].full_repaint = true;
        world->paint();
      }
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("typing_against_slow_catalogue", typing_against_slow_catalogue)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    benchmark::RegisterBenchmark("typing_in_the_installed_search", typing_in_the_installed_search)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    for (const int step : {1, kScrollSteps / 2, kScrollSteps}) {
      benchmark::RegisterBenchmark(scroll_name(step).c_str(), scroll_step, step)->Unit(benchmark::kMillisecond);
    }
    dori_bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.print_ratio("first 24 rows against the 300 jars' metadata", "metadata_warm", "first_24_rows");
    reporter.print_ratio("the whole list against the 300 jars' metadata", "metadata_warm", "full_list");
    reporter.print_ratio("scroll frame, last step against the first", scroll_name(1), scroll_name(kScrollSteps));
    reporter.print_ratio("scroll frame, last step against a full repaint", "repaint", scroll_name(kScrollSteps));
    if (const double repaint = reporter.seconds("repaint") * 1000; repaint > 0 && g_search_worst_ms > 0) {
      std::printf("installed search, slowest frame of a keystroke: %.2f ms, %.2fx a full repaint (%.2f ms)\n",
                  g_search_worst_ms, g_search_worst_ms / repaint, repaint);
    }
    world = nullptr;
  }
  benchmark::Shutdown();
  return 0;
}
