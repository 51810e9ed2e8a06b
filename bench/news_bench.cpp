// News posts: an article of 30 blocks with 5 pictures (from the picture
// cache, as when a post is opened again) built, laid out and painted as its
// first frame at 800 x 900, against the first frame of an empty page; a
// 4000 x 2250 picture decoded and narrowed to 1280 as the background task
// does, against its decode alone; what the picture cache weighs with 16
// pictures of 1280 x 720 against its byte budget; and the markup scanner
// over 64 KiB of markers that never close against 64 KiB of plain prose,
// and over twice as much.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "dori/canvas/gfx/surface.hpp"
#include "dori/core/json.hpp"
#include "dori/launcher/screens/news/news_ui/article.hpp"
#include "dori/launcher/screens/news/news_ui/pictures.hpp"
#include "dori/launcher/screens/news/news_ui/rich_text.hpp"
#include "dori/ui/ui/ui.hpp"
#include "first_frames.hpp"
#include "ratio_reporter.hpp"

namespace {

namespace news_ui = dori_launcher::screens::news::news_ui;
using dori_core::Json;
using dori_ui::node::NodeId;
using dori_ui::ui::Ui;

constexpr int kWidth = 800;
constexpr int kHeight = 900;

// The stem is 32 characters: 31 times 'a' and one digit, so 3 gives thirty-one a's followed by
// "3.png". Keep i within 0 to 9, since adding 10 or more to '0' leaves the digits.
std::string picture_name(int i) { return std::string(31, 'a') + static_cast<char>('0' + i) + ".png"; }

// Five rounds of heading, text, picture, callout or list, text and divider;
// the last divider is a link button.
Json long_post() {
  // Six blocks a round over five rounds make the 30. Rounds 0, 2 and 4 carry a callout, rounds 1
  // and 3 a list.
  Json blocks = Json::array();
  for (int i = 0; i < 5; ++i) {
    blocks.push_back({{"type", "heading"}, {"text", "Part " + std::to_string(i + 1) + " of the spring drop"}});
    blocks.push_back({{"type", "text"},
                      {"text", "Capes now **shimmer** in *daylight*; run `/dori capes` or read [the notes](https://"
                               "example.com/" + std::to_string(i) + ") before you start a game today."}});
    blocks.push_back({{"type", "image"}, {"image", picture_name(i)}, {"caption", "Picture " + std::to_string(i + 1)}});
    if (i % 2 == 0) {
      blocks.push_back({{"type", "callout"}, {"style", "warning"}, {"text", "Restart the launcher once after updating."}});
    } else {
      blocks.push_back({{"type", "list"}, {"items", {"Twelve capes", "A quieter **Home**", "Faster starts"}}});
    }
    blocks.push_back({{"type", "text"}, {"text", "A second paragraph that runs long enough to wrap across the "
                                                 "column once or twice at this width, with nothing marked up."}});
    if (i < 4) {
      blocks.push_back({{"type", "divider"}});
    } else {
      blocks.push_back({{"type", "button"}, {"text", "Open the store"}, {"url", "https://example.com/store"}});
    }
  }
  // The cover takes picture 9, apart from the 0 to 4 of the blocks, so the post needs six pictures
  // in all.
  return Json{{"published", true}, {"publishedAt", 1'741'348'800'000}, {"author", "Mia"}, {"tag", "Update"},
              {"accent", "#3a7bd5"}, {"cover", picture_name(9)}, {"title", "The spring drop is live"},
              {"summary", "Twelve new capes, a calmer Home and faster starts."}, {"blocks", blocks}};
}

using dori_bench::ramp;

// ui stands before frames because frames is built from it; members are destroyed in reverse, so
// frames also goes first.
struct World {
  Ui ui;
  dori_bench::FirstFrames frames{ui, dori_ui::node::KindTag::VBox, "VBox", kWidth, kHeight};
  Json post = long_post();

  World() {
    // These are exactly the names long_post uses. A picture added to the post has to be added here
    // too, or the article benchmarks no longer measure an opening from the cache.
    for (const int i : {0, 1, 2, 3, 4, 9}) news_ui::remember_picture(picture_name(i), ramp(1280, 720));
  }
};

// Points at main's local World. It has to be set before the benchmarks run, as their bodies use it
// unchecked.
World* world = nullptr;

void empty_page_first_frame(benchmark::State& state) { world->frames.empty_pages(state); }

void article_first_frame(benchmark::State& state) {
  for (auto _ : state) {
    world->frames.first_frame(news_ui::article(world->ui, world->post));
    state.PauseTiming();
    // Read before the page is cleared, so that the count includes the article's nodes.
    state.counters["nodes"] = static_cast<double>(world->ui.live_count());
    world->frames.clear();
    state.ResumeTiming();
  }
}

// The build alone, with no layout or paint. The page is destroyed untimed after each pass, so
// nodes don't pile up from one pass to the next.
void article_build(benchmark::State& state) {
  for (auto _ : state) {
    const NodeId page = news_ui::article(world->ui, world->post);
    state.PauseTiming();
    world->ui.destroy(page);
    state.ResumeTiming();
  }
}

std::vector<std::uint8_t> wide_png() {
  const auto png = ramp(4000, 2250).encode_png();
  return *png;
}

// The bytes come by pointer, so the vector in main must outlive the run; encoding it there once
// keeps that cost out of the timings.
void decode_4000(benchmark::State& state, const std::vector<std::uint8_t>* png) {
  for (auto _ : state) benchmark::DoNotOptimize(dori_ui::image::decode(*png, news_ui::kPictureBound));
}

void decode_and_fit_4000(benchmark::State& state, const std::vector<std::uint8_t>* png) {
  for (auto _ : state) {
    const std::optional<news_ui::Picture> picture = news_ui::decode_picture(*png);
    // 4000 x 2250 narrowed to 1280 keeps its shape at 1280 x 720. Any other width, or no picture,
    // turns the run into an error instead of a misleading time.
    if (!picture || picture->width() != 1280) state.SkipWithError("not narrowed");
    benchmark::DoNotOptimize(picture);
  }
}

// 16 loads of 1280 x 720 pictures into a cache that held others before.
void cache_of_16(benchmark::State& state) {
  const news_ui::Picture picture = ramp(1280, 720);
  for (auto _ : state) {
    // Each pass starts over, then loads sixteen different names, p0 to p15. This also drops the
    // pictures World put in, so the article benchmarks have to be registered ahead of this one.
    news_ui::forget_pictures();
    for (int i = 0; i < 16; ++i) {
      news_ui::picture_loaded(world->ui, std::pair{"p" + std::to_string(i), picture}, [](Ui&, auto) {});
    }
  }
  // Taken after the loop, so these describe the cache as the last pass left it.
  state.counters["entries"] = static_cast<double>(news_ui::picture_cache().size());
  state.counters["MiB"] = static_cast<double>(news_ui::picture_cache().bytes()) / (1 << 20);
  state.counters["budget_MiB"] = static_cast<double>(news_ui::kPictureCacheBytes) / (1 << 20);
}

// Openings that never close: brackets with a "](" but no address, stars
// and backquotes on one long line.
std::string unclosed(std::size_t bytes) {
  // Whole pieces of 22 bytes are added until the size is reached, so the text can run slightly
  // over: 65536 asked for gives 2979 pieces, 65538 bytes.
  std::string text;
  while (text.size() < bytes) text += "[a](b [c](d *e `f **g ";
  return text;
}
std::string prose(std::size_t bytes) {
  // Pieces of 35 bytes here: 65536 asked for gives 65555 bytes, close enough to the unclosed text
  // for their times to be compared directly.
  std::string text;
  while (text.size() < bytes) text += "plain words with nothing marked up ";
  return text;
}

void scan(benchmark::State& state, std::string text) {
  for (auto _ : state) benchmark::DoNotOptimize(news_ui::runs(text));
  // Gives a rate in bytes per second, which can be compared between the 64 KiB and 128 KiB texts.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

}  // namespace

int main(int argc, char** argv) {
  // Takes the library's own flags out of argv before anything is registered.
  benchmark::Initialize(&argc, argv);
  World w;
  world = &w;
  const std::vector<std::uint8_t> png = wide_png();
  std::printf("a 4000 x 2250 PNG of %zu bytes\n", png.size());
  // Benchmarks run in the order registered here, which cache_of_16 relies on by coming after the
  // article ones.
  benchmark::RegisterBenchmark("empty_page_first_frame", empty_page_first_frame)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("article_first_frame", article_first_frame)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("article_build", article_build)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("decode_4000", decode_4000, &png)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("decode_and_fit_4000", decode_and_fit_4000, &png)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("cache_of_16", cache_of_16)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("scan_prose_64k", scan, prose(64 << 10))->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("scan_unclosed_64k", scan, unclosed(64 << 10))->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("scan_unclosed_128k", scan, unclosed(128 << 10))->Unit(benchmark::kMicrosecond);
  dori_bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // The baseline's name comes first, then the one measured against it; both have to match the
  // registered names.
  reporter.print_ratio("the article's first frame against an empty page's", "empty_page_first_frame",
                       "article_first_frame");
  reporter.print_ratio("decoding and narrowing against decoding alone", "decode_4000", "decode_and_fit_4000");
  reporter.print_ratio("unclosed markers against prose of the same size", "scan_prose_64k", "scan_unclosed_64k");
  // Tells how the scanner grows: about 2 means time in step with the length, about 4 means time
  // with its square.
  reporter.print_ratio("twice the unclosed markers", "scan_unclosed_64k", "scan_unclosed_128k");
  // Reads the cache as the run left it, so the figure stands for 16 pictures when cache_of_16 was
  // among the benchmarks run.
  std::printf("picture cache with 16 pictures of 1280 x 720: %.1f MiB of its %.0f MiB budget\n",
              static_cast<double>(news_ui::picture_cache().bytes()) / (1 << 20),
              static_cast<double>(news_ui::kPictureCacheBytes) / (1 << 20));
  benchmark::Shutdown();
  return 0;
}
