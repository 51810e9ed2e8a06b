// The Locker's Community gallery of 96 cloaks against a plain full repaint
// of the same 1240 x 790 shell, measured in the same run: the first frame
// of the segment (the build's own task, laid out), every picture in from
// the loopback service (nothing cached), from the disk cache only, and a
// build again with every picture kept; then the threads the loads took,
// and what the kept pictures hold once 96 pictures of 2048 x 97 to 192
// (the largest a cell keeps, up to 1.5 MiB each decoded) came in, against
// their named bound.
// The cloak import: a picked 1024 x 512 GIF of 60 frames until its dialog
// shows (with the longest frame meanwhile), and one preview render of a
// picture painted at scale 8.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "dori/canvas/codec/codec.hpp"
#include "dori/core/download/download.hpp"
#include "dori/launcher/screens/locker/cape_art/paint.hpp"
#include "dori/launcher/screens/locker/cape_import/dialog.hpp"
#include "dori/launcher/screens/locker/cloaks.hpp"
#include "dori/testsupport/large_pictures.hpp"
#include "dori/ui/scene3d/blocks.hpp"
#include "memory_peak.hpp"
#include "ratio_reporter.hpp"
#include "start/start_fixture.hpp"
#include "window_painter.hpp"

namespace {

namespace locker = dori_launcher::screens::locker::view;
namespace fs = std::filesystem;
// The names of the benchmarks, the heights of the large pictures (192 down to 97) and the 96.0 in
// the printed total all assume this count, so a change here has to reach them too.
constexpr int kCloaks = 96;

// Counts the threads of the whole process, one entry of /proc/self/task for each, so a reading
// means something only next to an idle one.
std::size_t threads_now() {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& task : fs::directory_iterator("/proc/self/task")) ++n;
  return n;
}

struct Shell {
  // The order of these members matters: the app is built from the world and the painter is bound
  // to its ui, so the world has to be constructed first and destroyed last.
  dori_launcher::testing::StartWorld world;
  dori_launcher::app::AppPtr app = world.build_shell();
  dori_bench::WindowPainter painter{world.ui};
  std::vector<locker::Community> list;
  dori_ui::node::NodeId page;
  std::size_t most_threads = 0;

  // Opens the Locker on the Community tab and returns once all its pictures are kept, so every
  // benchmark starts from a loaded gallery.
  Shell() {
    dori::testsupport::write_file(world.home.data_dir() / "config" / "network.json",
                                  R"({"serverUrl": ")" + world.server.base_url() + "\"}");
    for (int c = 0; c < kCloaks; ++c) {
      // One plain colour per cloak: cloak 1 is 0xFF0009E3. The largest value added, 95 * 2531 =
      // 240445, stays below the alpha byte. Different colours give different PNG bytes, hence 96
      // different hashes and routes.
      const std::vector<std::uint32_t> pixels(44 * 34, 0xFF000000u | static_cast<std::uint32_t>(c * 2531));
      const auto png = dori_canvas::codec::encode_png(44, 34, pixels);
      const std::string bytes(png->begin(), png->end());
      // The hash is taken from the very bytes the route answers with, and it serves both as the
      // cloak's key and as the end of the route's path.
      const std::string hash = dori_core::download::sha256_hex(bytes);
      world.server.route("GET", "/v1/cape/thumb/" + hash, dori::testsupport::Reply::text(bytes));
      locker::Community cloak;
      cloak.name = "Cloak " + std::to_string(c);
      cloak.hash = hash;
      cloak.cape_id = "custom:n" + std::to_string(c);
      cloak.uploader = "Ann";
      cloak.worn = c;
      list.push_back(std::move(cloak));
    }
    // This reply is empty: the cards come from the community_cache filled below.
    world.server.route("GET", "/v1/cloaks/community", dori::testsupport::Reply::json(R"({"cloaks":[]})"));
    *locker::state() = locker::LockerState{};
    // Kind, tab and list are set before navigate(), so the page's first build already shows the 96
    // cloaks.
    locker::state()->selected_kind = locker::kCloaks;
    locker::state()->cloak_tab = 2;
    locker::state()->community_cache = locker::CommunityList{"new|", list, std::nullopt};
    app->navigate(ui(), "locker");
    (void)world.settle();
    page = ui().children(app->shell_handles().content_host).back();
    // The ratios mean nothing without a full gallery, so a failed start ends the process with
    // status 1 before anything is timed.
    if (!all_pictures()) {
      std::fprintf(stderr, "the Community's %d cells and pictures never all came\n", kCloaks);
      std::exit(1);
    }
    ui().layout();
    painter.paint(true);
  }
  dori_ui::ui::Ui& ui() { return world.ui; }
  // Rebuilds the open page in place and lays it out, but runs no frame and paints nothing. Callers
  // that want the pictures in follow it with all_pictures().
  void build() {
    locker::rebuild(ui(), page);
    ui().layout();
  }
  // Frames until every card is in and every picture is kept; false when
  // they never were.
  bool all_pictures() {
    // The thread peak is sampled at each check, so it is the highest count seen at those moments.
    // The kept count must equal 96 exactly, which is why pictures of another list have to be
    // forgotten before this can succeed.
    return world.pulse_until([this] {
      most_threads = std::max(most_threads, threads_now());
      return locker::picture_loads().kept == static_cast<std::size_t>(kCloaks) &&
             ui().lookup_all(page, ".locker-cell").size() == static_cast<std::size_t>(kCloaks);
    });
  }
  // Kept pictures are dropped in both cases. With disk false the next build finds its pictures in
  // the cache folder; with true it has to ask the service again.
  void forget(bool disk) {
    locker::forget_community_pictures();
    if (disk) {
      // The error code keeps remove_all from throwing, and its result is ignored.
      std::error_code ec;
      fs::remove_all(world.home.data_dir() / "cache", ec);
    }
  }
};

// Registered benchmarks are plain functions that receive just their State, so they reach the shell
// through this pointer, which main sets before the first run.
Shell* shell = nullptr;

void repaint(benchmark::State& state) { shell->painter.full_repaints(state); }

// The segment's first frame with nothing kept: the build's task laid out.
void community_96_first_frame(benchmark::State& state) {
  // Only build() is timed. The wait for the pictures afterwards is untimed but needed: it ends
  // this round's loads before the next round forgets what is kept.
  for (auto _ : state) {
    state.PauseTiming();
    shell->forget(false);
    state.ResumeTiming();
    shell->build();
    state.PauseTiming();
    if (!shell->all_pictures()) state.SkipWithError("not every picture came");
    state.ResumeTiming();
  }
}

// Unlike the first-frame run, the frames that bring the pictures in are part of the time; just the
// forgetting is left out.
void every_picture(benchmark::State& state, bool disk) {
  for (auto _ : state) {
    state.PauseTiming();
    shell->forget(disk);
    state.ResumeTiming();
    shell->build();
    if (!shell->all_pictures()) state.SkipWithError("not every picture came");
  }
}

void community_96_pictures_from_service(benchmark::State& state) { every_picture(state, true); }
// Relies on the files that earlier loads left in the cache folder, from the constructor or from
// the run before.
void community_96_pictures_from_disk(benchmark::State& state) { every_picture(state, false); }

// A build with every picture kept: no load starts.
void community_96_warm_build(benchmark::State& state) {
  for (auto _ : state) {
    shell->build();
    state.PauseTiming();
    if (!shell->all_pictures()) state.SkipWithError("not every picture came");
    state.ResumeTiming();
  }
}

// 96 pictures as large as a cell keeps them, up to 1.5 MiB each decoded:
// the kept ones stay within their bytes, the least recently shown out.
void community_96_large_pictures(benchmark::State& state) {
  // Names and ids stay as they were; only the hashes change, to those of the large pictures.
  std::vector<locker::Community> large = shell->list;
  for (std::size_t c = 0; c < large.size(); ++c) {
    // The heights run from 192 for the first cloak to 97 for the last, so no two pictures share
    // their bytes or hash. The largest takes 2048 * 192 * 4 = 1572864 bytes decoded.
    const std::string bytes = dori::testsupport::large_png(2048, static_cast<std::uint32_t>(192 - c));
    large[c].hash = dori_core::download::sha256_hex(bytes);
    shell->world.server.route("GET", "/v1/cape/thumb/" + large[c].hash, dori::testsupport::Reply::text(bytes));
  }
  for (auto _ : state) {
    shell->forget(true);
    const long before = dori_bench::resident_kib();
    locker::state()->community_cache = locker::CommunityList{"new|", large, std::nullopt};
    // The log is emptied so that the requests counted below belong to this build.
    shell->world.server.clear_log();
    shell->build();
    std::size_t asked = 0;
    (void)shell->world.pulse_until([&] {
      // The log holds everything since it was cleared, so the count restarts at each check instead
      // of adding up.
      asked = 0;
      for (const auto& r : shell->world.server.requests()) asked += r.path.starts_with("/v1/cape/thumb/") ? 1 : 0;
      const locker::PictureLoads loads = locker::picture_loads();
      // Both halves are needed: no load is running before the first one starts, and the last
      // request may be logged while its picture is still loading. all_pictures() can't serve here,
      // since the byte bound may keep fewer than 96.
      return asked >= large.size() && loads.running + loads.waiting == 0;
    });
    const double held = static_cast<double>(locker::picture_loads().kept_bytes);
    state.counters["kept_pictures"] = static_cast<double>(locker::picture_loads().kept);
    state.counters["kept_mib"] = held / (1 << 20);
    state.counters["bound_mib"] = static_cast<double>(locker::kKeptPictureBytes) / (1 << 20);
    state.counters["resident_growth_mib"] = static_cast<double>(dori_bench::resident_kib() - before) / 1024;
    // The total that went in uses the mean height, (192 + 97) / 2 = 144.5, which comes to about
    // 108 MiB.
    std::printf("Community pictures: %zu of 96 kept, %.1f MiB, %.2fx their %.0f MiB bound, after %.0f MiB went in\n",
                locker::picture_loads().kept, held / (1 << 20), held / static_cast<double>(locker::kKeptPictureBytes),
                static_cast<double>(locker::kKeptPictureBytes) / (1 << 20), 96.0 * 2048 * 144.5 * 4 / (1 << 20));
  }
  // Puts the small list back and leaves nothing kept or cached from the large one.
  shell->forget(true);
  locker::state()->community_cache = locker::CommunityList{"new|", shell->list, std::nullopt};
}

// A 1024 x 512 GIF of 60 frames, each a gradient of its own.
std::string big_gif() {
  std::vector<std::vector<std::uint32_t>> pictures;
  for (std::uint32_t f = 0; f < 60; ++f) {
    std::vector<std::uint32_t>& px = pictures.emplace_back(1024 * 512);
    // Bits 16 to 23 hold the column shifted by 4 per frame, the low byte the row, both modulo 256:
    // column 255 gives 255 in frame 0 and 3 in frame 1. The shift would repeat after 64 frames, so
    // all 60 differ.
    for (std::uint32_t i = 0; i < px.size(); ++i) px[i] = 0xFF000000u | ((i % 1024 + f * 4) & 0xFF) << 16 | (i / 1024 & 0xFF);
  }
  std::vector<dori_canvas::codec::GifFrame> frames;
  for (const auto& picture : pictures) frames.push_back({picture, 5});
  const auto bytes = dori_canvas::codec::encode_gif(1024, 512, frames);
  return std::string(bytes->begin(), bytes->end());
}

// Empty until main has written the GIF, so the import benchmark is registered after that.
fs::path gif_file;

// From the pick to the dialog on screen; the longest frame is a counter.
void import_gif_60_to_dialog(benchmark::State& state) {
  // Kept across all rounds, so the counter is the worst frame of the whole run and not a mean.
  std::chrono::nanoseconds longest{0};
  auto& ui = shell->ui();
  // Searches the layers of the first window from the start at each call, since the dialog appears
  // there some frames after show().
  const auto layer_text = [&](const std::string& text) -> std::optional<dori_ui::node::NodeId> {
    for (const auto layer : ui.windows()[0].layers) {
      if (auto hit = dori_launcher::testing::find_text(ui, layer, text)) return hit;
    }
    return std::nullopt;
  };
  for (auto _ : state) {
    dori_launcher::screens::locker::cape_import::show(ui, gif_file, shell->page);
    while (!layer_text(dori_launcher::screens::locker::cape_import::kAdd)) {
      // The clock covers the pulse alone. The call to show() and the text search count towards the
      // benchmark's time but not towards the longest frame.
      const auto start = std::chrono::steady_clock::now();
      shell->world.pulse();
      longest = std::max(longest, std::chrono::nanoseconds(std::chrono::steady_clock::now() - start));
    }
    state.PauseTiming();
    // Closing the dialog is untimed but necessary: if it stayed open, the next round would find
    // its button text at once and measure no import.
    if (const auto cancel = layer_text("Cancel")) ui.fire_action(*cancel);
    (void)shell->world.settle();
    state.ResumeTiming();
  }
  state.counters["longest_frame_ms"] = std::chrono::duration<double, std::milli>(longest).count();
}

// What one preview render does: the picture painted at scale 8, drawn in 3-D.
void preview_render_scale_8(benchmark::State& state) {
  namespace cape_art = dori_launcher::screens::locker::cape_art;
  std::vector<std::uint32_t> px(640 * 320);
  // The product wraps at 32 bits and the shift leaves 24, so alpha stays 0xFF: pixel 1 becomes
  // 0xFF9E3779. Neighbouring pixels differ widely, so the picture has no flat areas.
  for (std::uint32_t i = 0; i < px.size(); ++i) px[i] = 0xFF000000u | (i * 2654435761u >> 8);
  const cape_art::Picture picture = cape_art::Picture::from_pixels(640, 320, std::move(px));
  cape_art::PaintSettings settings;
  settings.scale = 8;
  settings.elytra = true;
  // The picture is built once outside the loop; each round pays for the painting, the conversion
  // to RGBA and the 3-D drawing.
  for (auto _ : state) {
    const cape_art::RgbaImage rgba = cape_art::paint(picture, settings).to_rgba();
    benchmark::DoNotOptimize(dori_ui::scene3d::render_cape_picture({rgba.width, rgba.height, rgba.pixels},
                                                                   dori_launcher::screens::locker::cape_import::kPreviewWidth,
                                                                   dori_launcher::screens::locker::cape_import::kPreviewHeight));
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Shell made;
  shell = &made;
  // Read after the constructor's loads, so threads that outlive them count as idle. The peak is
  // then reset to leave those first loads out of it.
  const std::size_t idle = threads_now();
  made.most_threads = 0;
  dori_bench::RatioReporter reporter;
  benchmark::RegisterBenchmark("repaint", repaint)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("community_96_first_frame", community_96_first_frame)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("community_96_pictures_from_service", community_96_pictures_from_service)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("community_96_pictures_from_disk", community_96_pictures_from_disk)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("community_96_warm_build", community_96_warm_build)->Unit(benchmark::kMillisecond);
  // Registered last because it empties both caches, which the disk and warm runs depend on. One
  // iteration is enough, as its result is the counters and not the time.
  benchmark::RegisterBenchmark("community_96_large_pictures", community_96_large_pictures)->Iterations(1);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.print_ratio("Community of 96: the first frame", "repaint", "community_96_first_frame");
  reporter.print_ratio("Community of 96: every picture, nothing cached", "repaint",
                       "community_96_pictures_from_service");
  reporter.print_ratio("Community of 96: every picture from the disk cache", "repaint",
                       "community_96_pictures_from_disk");
  reporter.print_ratio("Community of 96: a build with every picture kept", "repaint", "community_96_warm_build");
  // The peak comes from the waits in all_pictures(); the large-picture run has a wait of its own
  // and adds nothing to it.
  std::printf("threads: %zu idle, %zu at most while pictures load (at most %zu loads)\n", idle, made.most_threads,
              locker::kPictureLoads);

  // The folder lives until main returns, so the GIF is there for every round of the import.
  const dori::testsupport::TempDir pictures;
  gif_file = pictures / "Loop.gif";
  dori::testsupport::write_file(gif_file, big_gif());
  // Without this the second run would repeat all the gallery benchmarks. The repaint is registered
  // again under a new name, so the import ratios use a baseline from their own run.
  benchmark::ClearRegisteredBenchmarks();
  benchmark::RegisterBenchmark("repaint_before_import", repaint)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("import_gif_60_to_dialog", import_gif_60_to_dialog)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("preview_render_scale_8", preview_render_scale_8)->Unit(benchmark::kMillisecond);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.print_ratio("A 1024 x 512 GIF of 60 frames to its dialog", "repaint_before_import", "import_gif_60_to_dialog");
  reporter.print_ratio("One preview render at scale 8", "repaint_before_import", "preview_render_scale_8");
  shell = nullptr;
  benchmark::Shutdown();
  return 0;
}
