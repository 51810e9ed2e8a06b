// The Servers page over 50 saved servers on 50 loopback status servers that
// answer after 250 ms: the page built until every card answered (with the
// build, its first frame, the worst later frame and the worst frame that
// showed answers, each against a full repaint of the page, and the most
// threads the process had), against the same 50 pings made on 16 plain
// threads measured in the same run; "Refresh all" pressed
// twice quickly, with the resident memory after each round (the shadowed
// message-of-the-day texts fill the paint layer cache up to its budget, so
// its size is given beside it) and the live nodes; and typing an
// address into the Add dialog, counting the preview's pings per pause.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "dori/canvas/gfx/surface.hpp"
#include "dori/launcher/screens/kit/kit.hpp"
#include "dori/launcher/screens/servers/card.hpp"
#include "dori/net/net/pinger.hpp"
#include "dori/testsupport/status_server.hpp"
#include "frame_clock.hpp"
#include "memory_peak.hpp"
#include "ratio_reporter.hpp"
#include "start/servers_fixture.hpp"
#include "window_painter.hpp"

namespace {

namespace fs = std::filesystem;
using dori::testsupport::StatusServer;
using dori_ui::node::NodeId;

constexpr int kServers = 50;
// The servers answer this long after the request, so the answers arrive
// after the page's first frame, over several frames: 16 threads ping the 50
// in four waves, a second of waiting a round (at 1.5 s, the bare pings' ten
// rounds alone waited a minute).
constexpr auto kAnswerDelay = std::chrono::milliseconds(250);

std::size_t thread_count() {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/task")) ++n;
  return n;
}

struct ServersWorld {
  dori_launcher::testing::BuiltShell shell;
  std::vector<std::unique_ptr<StatusServer>> servers;
  std::unique_ptr<dori_canvas::gfx::Surface> surface = dori_canvas::gfx::Surface::make(1240, 790);

  ServersWorld() {
    std::string list = "[";
    for (int i = 0; i < kServers; ++i) {
      servers.push_back(std::make_unique<StatusServer>(dori::testsupport::status_reply(
          dori_launcher::testing::status_json("\u00a76Server \u00a7l" + std::to_string(i) + "\n\u00a7bfresh maps",
                                              i * 37, 500, 0xff000000u | static_cast<std::uint32_t>(i * 5000))),
          kAnswerDelay));
      if (i > 0) list += ",";
      list += R"({"id":"s)" + std::to_string(i) + R"(","name":"Server )" + std::to_string(i) +
              R"(","host":"127.0.0.1","port":)" + std::to_string(servers.back()->port()) + "}";
    }
    dori::testsupport::write_file(shell.data_dir() / "config" / "servers.json", list + "]");
  }
  dori_ui::ui::Ui& ui() { return shell.ui(); }
  int accepted() const {
    int n = 0;
    for (const auto& s : servers) n += s->accepted();
    return n;
  }
  // The page's server cards: none until the saved list, read on a worker,
  // lands (the page shows its discover section until then).
  std::size_t cards() { return ui().lookup_all(shell.handles.content_host, ".server-card").size(); }
  std::size_t waiting_values() {
    std::size_t n = 0;
    for (const NodeId v : ui().lookup_all(shell.handles.content_host, ".server-stat-value")) {
      if (ui().text(v) == "\u2026") ++n;
    }
    return n;
  }
  // One frame: a pulse with its layout and a painted window; `parts` gets
  // the milliseconds of each.
  void frame(double* parts = nullptr) {
    const dori_bench::Stopwatch pulsed;
    shell.world.pulse();
    const dori_bench::Stopwatch laid;
    ui().layout();
    const dori_bench::Stopwatch painted;
    ui().repaint_window(0, surface->canvas());
    if (!parts) return;
    parts[0] = pulsed.wall_ms() - laid.wall_ms();
    parts[1] = laid.wall_ms() - painted.wall_ms();
    parts[2] = painted.wall_ms();
  }
};

ServersWorld* world = nullptr;

// The baseline: the same 50 pings on 16 threads of its own, no page.
void bare_pings(benchmark::State& state) {
  for (auto _ : state) {
    std::atomic<int> next{0};
    std::atomic<int> answered{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 16; ++t) {
      threads.emplace_back([&] {
        for (int i = next++; i < kServers; i = next++) {
          if (dori_net::net::pinger::ping("127.0.0.1", world->servers[static_cast<std::size_t>(i)]->port())) {
            ++answered;
          }
        }
      });
    }
    for (auto& t : threads) t.join();
    if (answered != kServers) state.SkipWithError("a ping failed");
  }
}

// A full repaint of the page with every card answered.
void repaint(benchmark::State& state) {
  world->shell.app->navigate(world->ui(), "servers");
  while (world->waiting_values() > 0 || !world->shell.world.settle()) world->frame();
  world->ui().layout();
  for (auto _ : state) {
    dori_bench::forget_kept_pixels(world->ui(), 0);
    world->ui().windows()[0].full_repaint = true;
    world->ui().repaint_window(0, world->surface->canvas());
  }
}

// Navigation to the page until all 50 cards show their answers. Its first
// frame is the build with the first painted frame; the worst frame after it
// and the worst of those that showed answers are apart (wall and processor
// time of this thread).
dori_bench::WorstFrame first_frame, later_frame, answer_frame;

void page_until_answered(benchmark::State& state) {
  double build_ms = 0;
  std::size_t most_threads = 0;
  std::size_t frames = 0;
  for (auto _ : state) {
    const dori_bench::Stopwatch opened;
    world->shell.app->navigate(world->ui(), "servers");
    build_ms = std::max(build_ms, opened.wall_ms());
    bool first = true;
    std::size_t waiting = world->waiting_values();
    do {
      const dori_bench::Stopwatch frame;
      double parts[3]{};
      world->frame(parts);
      ++frames;
      const std::size_t still = world->waiting_values();
      if (std::exchange(first, false)) {
        const double built = opened.wall_ms() - frame.wall_ms();
        if (first_frame.add(opened)) {
          std::fprintf(stderr, "  first frame %.1f ms: build %.1f, pulse %.1f, layout %.1f, paint %.1f\n",
                       first_frame.wall_ms, built, parts[0], parts[1], parts[2]);
        }
      } else {
        later_frame.add(frame);
        if (still < waiting) answer_frame.add(frame);
      }
      waiting = still;
      most_threads = std::max(most_threads, thread_count());
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    } while (world->cards() < kServers || waiting > 0 || dori_launcher::screens::kit::rows_waiting(world->ui()) > 0);
    state.PauseTiming();
    world->shell.world.settle();
    state.ResumeTiming();
  }
  state.counters["worst_frame_ms"] = later_frame.wall_ms;
  state.counters["worst_answer_frame_ms"] = answer_frame.wall_ms;
  state.counters["build_ms"] = build_ms;
  state.counters["first_frame_ms"] = first_frame.wall_ms;
  state.counters["frames"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
  state.counters["peak_threads"] = static_cast<double>(most_threads);
  state.counters["ping_threads"] = static_cast<double>(dori_launcher::screens::servers::ping_threads());
}

// "Refresh all" twice in one frame, until every card answered again.
void refresh_twice(benchmark::State& state) {
  world->shell.app->navigate(world->ui(), "servers");
  world->shell.world.settle();
  const NodeId refresh = world->ui().lookup_all(world->shell.handles.content_host, ".icon-only").front();
  long first_kib = -1;
  long last_kib = 0;
  long half_kib = 0;
  int round = 0;
  std::size_t first_nodes = 0;
  std::size_t last_nodes = 0;
  for (auto _ : state) {
    world->ui().fire_action(refresh);
    world->ui().fire_action(refresh);
    while (world->waiting_values() > 0 || !world->shell.world.settle()) world->frame();
    world->frame();
    state.PauseTiming();
    last_kib = dori_bench::resident_kib();
    last_nodes = world->ui().live_count();
    if (++round == static_cast<int>(state.max_iterations / 2)) half_kib = last_kib;
    if (first_kib < 0) {
      first_kib = last_kib;
      first_nodes = last_nodes;
    }
    state.ResumeTiming();
  }
  state.counters["rss_growth_kib"] = static_cast<double>(last_kib - first_kib);
  state.counters["second_half_kib"] = static_cast<double>(last_kib - half_kib);
  state.counters["layer_cache_kib"] = static_cast<double>(world->ui().layer_cache().bytes()) / 1024;
  state.counters["node_growth"] = static_cast<double>(last_nodes) - static_cast<double>(first_nodes);
}

// An address typed key by key into the Add dialog (two frames a key),
// then the pause: the pings each round made.
void typing(benchmark::State& state) {
  world->shell.app->navigate(world->ui(), "servers");
  world->shell.world.settle();
  const std::string address = "127.0.0.1:" + std::to_string(world->servers.front()->port());
  int pings = 0;
  int rounds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    dori_ui::ui::Ui& ui = world->ui();
    const auto add = dori_launcher::testing::find_text(ui, world->shell.handles.content_host, "Add server");
    ui.fire_action(*add);
    world->shell.world.pulses(2);
    NodeId field;
    for (const NodeId layer : ui.windows()[world->shell.handles.window].layers) {
      const auto fields = ui.lookup_all(layer, ".text-field");
      if (fields.size() == 3) field = fields[1];
    }
    const int before = world->accepted();
    state.ResumeTiming();
    for (std::size_t n = 1; n <= address.size(); ++n) {
      ui.set_input_text(field, address.substr(0, n));
      world->frame();
      world->frame();
    }
    for (int i = 0; i < 30; ++i) world->frame();
    world->shell.world.settle();
    state.PauseTiming();
    pings += world->accepted() - before;
    ++rounds;
    for (const NodeId layer : ui.windows()[world->shell.handles.window].layers) {
      if (const auto cancel = dori_launcher::testing::find_text(ui, layer, "Cancel")) ui.fire_action(*cancel);
    }
    world->shell.world.settle();
    state.ResumeTiming();
  }
  state.counters["pings_per_pause"] = rounds ? static_cast<double>(pings) / rounds : 0;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  {
    ServersWorld w;
    world = &w;
    benchmark::RegisterBenchmark("bare_pings", bare_pings)->Unit(benchmark::kMillisecond)->Iterations(10);
    benchmark::RegisterBenchmark("repaint", repaint)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("page_until_answered", page_until_answered)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(10);
    benchmark::RegisterBenchmark("refresh_twice", refresh_twice)->Unit(benchmark::kMillisecond)->Iterations(12);
    benchmark::RegisterBenchmark("typing", typing)->Unit(benchmark::kMillisecond)->Iterations(5);
    dori_bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.print_ratio("50 servers, the page until all answered against 50 bare pings on 16 threads", "bare_pings",
                         "page_until_answered");
    reporter.print_frame_ratio("50 servers, opened to the first painted frame", "repaint", first_frame.wall_ms,
                               first_frame.cpu_ms);
    reporter.print_frame_ratio("50 servers, the worst frame after the first", "repaint", later_frame.wall_ms,
                               later_frame.cpu_ms);
    reporter.print_frame_ratio("50 servers, the worst frame that showed answers", "repaint", answer_frame.wall_ms,
                               answer_frame.cpu_ms);
    reporter.print_ratio("50 servers, Refresh all twice against 50 bare pings on 16 threads", "bare_pings",
                         "refresh_twice");
    world = nullptr;
  }
  benchmark::Shutdown();
  return 0;
}
