// The cloak painter and its texture job. The classification's sampling
// (the outer face's opaque share and the three free areas) of a 64 x 32
// texture against a 4096 x 2048 one: the cost is per sample (`samples`
// says how many), so the two should be within 2x a sample. Painting at scale 8 (the import dialog's preview,
// meant to take under 50 ms) against scale 32 (the job's largest). The job
// for a still picture at scale 32 (painted, its PNG size checked against
// the budget, the pixels handed over) against painting alone. The job
// for a 300-frame GIF 1024 pixels wide (reread, inspected, merged to 128
// frames and encoded anew) against encoding one of its frames, with the
// most memory it held above what was resident before it (peak_kb).

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "dori/canvas/codec/codec.hpp"
#include "dori/launcher/screens/locker/cape_art/paint.hpp"
#include "dori/launcher/screens/locker/cape_art/texture_job.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "memory_peak.hpp"
#include "ratio_reporter.hpp"

namespace {

namespace cape_art = dori_launcher::screens::locker::cape_art;
using cape_art::Picture;

// Opaque bands and a gradient, moved along by `shift`.
Picture picture(std::uint32_t w, std::uint32_t h, std::uint32_t shift = 0) {
  std::vector<std::uint32_t> pixels(std::size_t{w} * h);
  for (std::uint32_t y = 0; y < h; ++y) {
    for (std::uint32_t x = 0; x < w; ++x) {
      const std::uint32_t band = ((x + y + shift * 24) / 40) % 5;
      pixels[std::size_t{y} * w + x] =
          0xFF000000u | (band * 50) << 16 | ((y * 255 / h) & 0xFF) << 8 | ((x * 255 / w + shift) & 0xFF);
    }
  }
  return Picture::from_pixels(w, h, std::move(pixels));
}

void sample(benchmark::State& state, std::uint32_t width) {
  const Picture texture = picture(width, width / 2);
  const double k = width / 64.0;
  std::size_t samples = cape_art::sample_region(texture, cape_art::kOuterFace, k).size();
  for (const auto& region : {cape_art::kRightStrip, cape_art::kLowerLeft, cape_art::kLowerMiddle}) {
    samples += cape_art::sample_region(texture, region, k).size();
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(cape_art::opaque_fraction(texture, k));
    for (const auto& region : {cape_art::kRightStrip, cape_art::kLowerLeft, cape_art::kLowerMiddle}) {
      benchmark::DoNotOptimize(cape_art::sample_region(texture, region, k));
    }
  }
  state.counters["samples"] = static_cast<double>(samples);
}
void BM_Classify64(benchmark::State& state) { sample(state, 64); }
void BM_Classify4096(benchmark::State& state) { sample(state, 4096); }
BENCHMARK(BM_Classify64);
BENCHMARK(BM_Classify4096);

void opaque_share(benchmark::State& state, std::uint32_t width) {
  const Picture texture = picture(width, width / 2);
  for (auto _ : state) benchmark::DoNotOptimize(cape_art::opaque_fraction(texture, width / 64.0));
  state.counters["samples"] =
      static_cast<double>(cape_art::sample_region(texture, cape_art::kOuterFace, width / 64.0).size());
}
void BM_OpaqueFraction64(benchmark::State& state) { opaque_share(state, 64); }
void BM_OpaqueFraction4096(benchmark::State& state) { opaque_share(state, 4096); }
BENCHMARK(BM_OpaqueFraction64);
BENCHMARK(BM_OpaqueFraction4096);

// A 1,200 x 800 photo-sized picture with elytra and inside on.
void paint_at(benchmark::State& state, std::uint64_t scale, cape_art::Mode mode) {
  const Picture source = picture(1200, 800);
  cape_art::PaintSettings settings;
  settings.scale = scale;
  settings.mode = mode;
  settings.elytra = true;
  settings.inside = true;
  for (auto _ : state) benchmark::DoNotOptimize(cape_art::paint(source, settings));
}
void BM_Paint8(benchmark::State& state) { paint_at(state, 8, cape_art::Mode::Fill); }
void BM_PaintFit8(benchmark::State& state) { paint_at(state, 8, cape_art::Mode::Fit); }
void BM_Paint32(benchmark::State& state) { paint_at(state, 32, cape_art::Mode::Fill); }
BENCHMARK(BM_Paint8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintFit8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Paint32)->Unit(benchmark::kMillisecond);

void BM_StillJob32(benchmark::State& state) {
  auto source = std::make_shared<cape_art::ImportSource>();
  source->first = picture(1200, 800);
  source->frames = {source->first};
  source->delays = {100};
  cape_art::TextureJob job{source, {}, false};
  job.settings.scale = 32;
  job.settings.elytra = true;
  job.settings.inside = true;
  for (auto _ : state) {
    const cape_art::JobResult result = cape_art::make_texture(job);
    if (!std::holds_alternative<cape_art::Still>(result)) {
      state.SkipWithError("no still texture");
      break;
    }
    benchmark::DoNotOptimize(result);
  }
}
BENCHMARK(BM_StillJob32)->Unit(benchmark::kMillisecond);

// 300 frames of a 1024 x 512 texture (ten different pictures in turn, as
// the import dialog would hold them) and the GIF they came from.
struct Job {
  static constexpr std::size_t kFrames = 300;
  dori::testsupport::TempDir dir;
  std::shared_ptr<cape_art::ImportSource> source = std::make_shared<cape_art::ImportSource>();
  std::vector<Picture> distinct;

  Job() {
    for (std::uint32_t i = 0; i < 10; ++i) distinct.push_back(picture(1024, 512, i));
    dori_canvas::codec::GifEncoder encoder(1024, 512);
    for (std::size_t i = 0; i < kFrames; ++i) {
      source->frames.push_back(distinct[i % distinct.size()]);
      source->delays.push_back(40);
      if (!encoder.add(1024, 512, source->frames.back().pixels(), 4)) std::abort();
    }
    auto gif = encoder.finish();
    if (!gif) std::abort();
    source->path = dir / "picked.gif";
    dori::testsupport::write_file(source->path, std::string(gif->begin(), gif->end()));
    source->kind = cape_art::Kind::Standard;
    source->first = source->frames.front();
    source->animated = true;
  }
};

void BM_EncodeOneFrame1024(benchmark::State& state) {
  const Picture frame = picture(1024, 512);
  for (auto _ : state) {
    dori_canvas::codec::GifEncoder encoder(1024, 512);
    if (!encoder.add(1024, 512, frame.pixels(), 4)) state.SkipWithError("not encoded");
    benchmark::DoNotOptimize(encoder.finish());
  }
}
BENCHMARK(BM_EncodeOneFrame1024)->Unit(benchmark::kMillisecond);

void BM_Job300Frames1024(benchmark::State& state) {
  const Job job;
  dori_bench::PeakAbove peak;
  std::size_t bytes = 0;
  for (auto _ : state) {
    peak.start();
    const cape_art::JobResult result = cape_art::make_texture(cape_art::TextureJob{job.source, {}, true});
    peak.stop();
    const auto* gif = std::get_if<cape_art::Animated>(&result);
    if (!gif) {
      state.SkipWithError("no animation");
      break;
    }
    bytes = gif->gif.size();
  }
  state.counters["peak_kb"] = peak.kib();
  state.counters["process_peak_kb"] = static_cast<double>(dori_bench::peak_kib());
  state.counters["gif_kb"] = static_cast<double>(bytes / 1024);
}
BENCHMARK(BM_Job300Frames1024)->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return dori_bench::run_and_compare(argc, argv,
                                     {{"classification sampling, 64 x 32 vs 4096 x 2048", "BM_Classify64", "BM_Classify4096"},
                                      {"opaque share, 64 x 32 vs 4096 x 2048", "BM_OpaqueFraction64", "BM_OpaqueFraction4096"},
                                      {"paint, scale 8 vs 32", "BM_Paint8", "BM_Paint32"},
                                      {"paint scale 8, Fill vs Fit", "BM_Paint8", "BM_PaintFit8"},
                                      {"paint scale 32 vs the still job", "BM_Paint32", "BM_StillJob32"},
                                      {"one frame vs the 300-frame job", "BM_EncodeOneFrame1024", "BM_Job300Frames1024"}});
}
