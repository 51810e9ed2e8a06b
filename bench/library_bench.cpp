// The Profiles page with 100 profiles in the 1240 x 790 shell: the page
// built up to its first painted frame with every card (over many pulses),
// and the opening frame alone, against a plain repaint; one typed letter
// refilling the grid (no card rebuilt) against the same; the slowest frame
// while arriving, against the same; the most threads the process ran while
// the cards' doctor checks ran; and a modpack of 200 files installed as a
// new profile from a loopback catalogue, with its time and peak memory.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "dori/canvas/gfx/surface.hpp"
#include "dori/core/download/detail.hpp"
#include "dori/core/download/download.hpp"
#include "dori/core/instance/instance.hpp"
#include "dori/core/json.hpp"
#include "dori/launcher/screens/library/card.hpp"
#include "dori/launcher/screens/library/imports.hpp"
#include "dori/launcher/screens/library/install.hpp"
#include "dori/launcher/screens/library/page.hpp"
#include "dori/testsupport/zip_fixture.hpp"
#include "dori/ui/anim/pulse.hpp"
#include "memory_peak.hpp"
#include "ratio_reporter.hpp"
#include "start/shell_fixture.hpp"
#include "window_painter.hpp"

namespace {

namespace fs = std::filesystem;
namespace library = dori_launcher::screens::library;
using dori::testsupport::Reply;
using dori_core::Json;
using dori_ui::node::NodeId;

constexpr int kProfiles = 100;
constexpr int kPackFiles = 200;

std::size_t threads_now() {
  std::size_t n = 0;
  std::error_code ec;
  for (fs::directory_iterator it("/proc/self/task", ec), end; !ec && it != end; it.increment(ec)) ++n;
  return n;
}

struct Page {
  dori_launcher::testing::BuiltShell w;
  std::unique_ptr<dori_canvas::gfx::Surface> surface = dori_canvas::gfx::Surface::make(1240, 790);

  Page() {
    library::import_seam().scan = [](const dori_core::Env&) {
      return std::vector<dori_core::data::client_import::Source>{};
    };
    for (int i = 0; i < kProfiles; ++i) {
      dori_core::instance::Instance p;
      p.id = "p" + std::to_string(i);
      p.name = "Profile " + std::to_string(i);
      p.mc_version = i % 2 ? "1.21.4" : "1.21.1";
      p.created_at_epoch_millis = 1000 + i;
      w.add_profile(p, {"a.jar", "b.jar"});
    }
    w.world.server.route("GET", "/v2/search", Reply::json(R"({"hits":[],"total_hits":0})"));
  }
  dori_ui::ui::Ui& ui() { return w.ui(); }
  // Paints what changed (all of it when `full`); the share of the window
  // repainted, 0 to 1.
  double paint(bool full) {
    ui().windows()[0].full_repaint = full;
    const std::optional<dori_canvas::gfx::Rect> area = ui().repaint_window(0, surface->canvas());
    return area ? area->width() * area->height() / (static_cast<double>(surface->width()) * surface->height()) : 0.0;
  }
  std::size_t cards() { return ui().lookup_all(w.handles.content_host, ".profile-card").size(); }
  // Whether the cards after the first `from` all lie below the window.
  bool below_the_window(std::size_t from) {
    const std::vector<NodeId> all = ui().lookup_all(w.handles.content_host, ".profile-card");
    return std::all_of(all.begin() + static_cast<std::ptrdiff_t>(std::min(from, all.size())), all.end(),
                       [&](NodeId c) { return ui().bounds_in_window(c).y >= ui().windows()[0].height; });
  }
  // Opens the page and waits for its cards, sampling the thread count;
  // `frames` counts the pulses that took.
  std::size_t open(int* frames = nullptr) {
    std::size_t peak = threads_now();
    w.app->navigate(ui(), "library");
    w.world.pulse_until([&] {
      peak = std::max(peak, threads_now());
      if (frames && cards() < kProfiles) ++*frames;
      return cards() == kProfiles;
    });
    return peak;
  }
};

Page* page = nullptr;

void repaint(benchmark::State& state) {
  for (auto _ : state) {
    dori_bench::forget_kept_pixels(page->ui(), 0);
    page->paint(true);
  }
}

// Navigation up to the first painted frame that holds every card: the
// cards come in slices over many pulses, so this is the time until the
// page is whole, not one frame; "pulses" counts them.
void first_frame(benchmark::State& state) {
  int frames = 0;
  for (auto _ : state) {
    page->open(&frames);
    page->ui().layout();
    page->paint(false);
    state.PauseTiming();
    page->w.settle_motion();
    state.ResumeTiming();
  }
  state.counters["pulses"] = benchmark::Counter(frames, benchmark::Counter::kAvgIterations);
}

// The frame a click on the rail gives: the navigation, its layout and its
// paint, before any card is read; the frames after it bring the cards.
void opening_frame(benchmark::State& state) {
  for (auto _ : state) {
    page->w.app->navigate(page->ui(), "library");
    page->ui().layout();
    page->paint(false);
    state.PauseTiming();
    page->w.world.pulse_until([] { return page->cards() == kProfiles; });
    page->w.settle_motion();
    state.ResumeTiming();
  }
}

// Which frame of an arrival was the slowest, and its parts in ms.
struct Slowest {
  int frame = 0;
  std::size_t cards_before = 0;
  std::size_t cards_after = 0;
  double before_pulse = 0;  // the navigation, for the first frame
  double pulse = 0;
  double layout = 0;
  double paint = 0;
  double share = 0;  // of the window repainted
};

// Arriving on the page frame by frame (the pulse with its tasks, the
// layout, the repaint of what changed) until every card is in; its time is
// the slowest of those frames. Each arrival prints which frame that was
// (0: the one that built the page), the cards before and after it and its
// parts.
void arriving_worst_frame(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  const auto ms = [](Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
  };
  for (auto _ : state) {
    double worst = 0;
    Slowest slowest;
    const auto give_up = Clock::now() + std::chrono::seconds(20);
    auto start = Clock::now();
    page->w.app->navigate(page->ui(), "library");
    std::size_t cards = 0;  // counted between frames, outside their time
    Slowest unseen;  // of the frames whose new cards all land below the window
    for (int frame = 0;; ++frame) {
      const auto pulsed_from = Clock::now();
      dori_ui::anim::pulse(page->ui(), true);
      const auto laid_from = Clock::now();
      page->ui().layout();
      const auto painted_from = Clock::now();
      const double share = page->paint(false);
      const auto end = Clock::now();
      const std::size_t cards_before = std::exchange(cards, page->cards());
      const double took = ms(start, end);
      if (cards > cards_before && cards_before > 0 && page->below_the_window(cards_before) && took > unseen.paint) {
        unseen = {frame, cards_before, cards, 0, 0, 0, took, share};
      }
      if (took > worst) {
        worst = took;
        slowest = {frame, cards_before, cards, ms(start, pulsed_from), ms(pulsed_from, laid_from),
                   ms(laid_from, painted_from), ms(painted_from, end), share};
      }
      if (cards >= kProfiles || Clock::now() >= give_up) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      start = Clock::now();
    }
    state.SetIterationTime(worst / 1000.0);
    std::fprintf(stderr,
                 "arriving: slowest frame %d (%.1f ms; cards %zu -> %zu): before the pulse %.1f, pulse %.1f, "
                 "layout %.1f, paint %.1f ms over %.0f%% of the window\n",
                 slowest.frame, worst, slowest.cards_before, slowest.cards_after, slowest.before_pulse,
                 slowest.pulse, slowest.layout, slowest.paint, slowest.share * 100);
    std::fprintf(stderr, "  of the frames adding cards below the window: frame %d (%.1f ms; cards %zu -> %zu), "
                 "painting %.0f%% of the window\n", unseen.frame, unseen.paint, unseen.cards_before,
                 unseen.cards_after, unseen.share * 100);
    state.counters["worst_frame_ms"] = std::max(state.counters["worst_frame_ms"].value, worst);
    state.PauseTiming();
    page->w.settle_motion();
    state.ResumeTiming();
  }
}

// A letter typed into the search field and the frame after it.
void typed_letter(benchmark::State& state) {
  const NodeId field = page->ui().lookup_all(page->w.handles.content_host, ".topbar-search-field").front();
  int i = 0;
  for (auto _ : state) {
    page->ui().set_input_text(field, i++ % 2 ? "" : "9");
    page->ui().layout();
    page->paint(false);
  }
}

// A pack of 200 files served by the loopback catalogue.
struct Pack {
  dori_core::Env env;
  dori_core::modrinth::ProjectVersion version;
};

Pack serve_pack(Page& p) {
  const fs::path archive = p.w.data_dir().parent_path() / "big.mrpack";
  Json files = Json::array();
  for (int i = 0; i < kPackFiles; ++i) {
    const std::string name = "f" + std::to_string(i) + ".jar";
    const std::string body(16 * 1024, static_cast<char>('a' + i % 26));
    p.w.world.server.route("GET", "/files/" + name, Reply::text(body));
    files.push_back({{"path", "mods/" + name},
                     {"hashes", {{"sha1", dori_core::download::sha1_hex(body)}}},
                     {"downloads", {p.w.world.server.url("/files/" + name)}},
                     {"fileSize", body.size()}});
  }
  dori::testsupport::write_zip(archive, {{"modrinth.index.json",
                                          Json{{"formatVersion", 1}, {"game", "minecraft"}, {"files", files}}.dump()},
                                         {"overrides/config/a.txt", "a"}});
  const std::string bytes = dori::testsupport::read_file(archive);
  p.w.world.server.route("GET", "/files/big.mrpack", Reply::text(bytes));
  Pack pack;
  pack.env = p.w.app->env();
  dori_core::modrinth::VersionFile file;
  file.url = p.w.world.server.url("/files/big.mrpack");
  file.filename = "big.mrpack";
  file.primary = true;
  file.size = bytes.size();
  file.hashes = dori_core::modrinth::FileHashes{dori_core::download::sha1_hex(bytes), std::nullopt};
  pack.version.files = {file};
  return pack;
}

void install_200(Page& p) {
  const Pack pack = serve_pack(p);
  dori_bench::reset_peak();
  const long before = dori_bench::resident_kib();
  const auto start = std::chrono::steady_clock::now();
  auto made = dori_core::instance::Instance::create(pack.env.data_dir, "Big", "1.21.1", std::nullopt);
  const dori::Status done = library::install_modpack_files(pack.env, made ? made->id.value_or("") : "", pack.version);
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  std::printf("modpack of %d files installed as a new profile: %.0f ms, peak %ld KiB above the %ld KiB before (%s)\n",
              kPackFiles, ms, dori_bench::peak_kib() - before, before, done ? "ok" : done.error().text().c_str());
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  {
    Page p;
    const std::size_t before = threads_now();
    const std::size_t peak = p.open();
    p.w.settle_motion();
    p.paint(true);
    std::printf("Profiles page: %zu cards, %zu live nodes; threads %zu before, at most %zu while the %zu doctor "
                "workers (pool of %zu) checked the cards\n",
                p.cards(), p.ui().live_count(), before, peak, library::doctor_threads(), library::kDoctorThreads);
    page = &p;
    benchmark::RegisterBenchmark("repaint", repaint)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("first_frame", first_frame)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("opening_frame", opening_frame)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("typed_letter", typed_letter)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("arriving_worst_frame", arriving_worst_frame)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(5);
    dori_bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.print_ratio("Profiles page with 100 cards built to its first painted frame", "repaint", "first_frame");
    reporter.print_ratio("the opening frame (navigation, layout, paint)", "repaint", "opening_frame");
    reporter.print_ratio("a typed letter refilling the grid, in one frame", "repaint", "typed_letter");
    reporter.print_ratio("arriving on the page, its slowest frame", "repaint", "arriving_worst_frame");
    page = nullptr;
    install_200(p);
  }
  benchmark::Shutdown();
  return 0;
}
