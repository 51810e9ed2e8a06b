// The News page: a feed of 40 posts with pictures (from the picture cache,
// as on a second opening) and two polls, built, laid out and painted as its
// first frame at 1180 x 760, against the first frame of an empty page, and
// the frames in which the rest of its cards come (the slowest of them); a
// frame of a poll card whose three bars grow after a vote, against an idle
// frame of the same card; and how long the loop may sleep with the
// carousel shown between its changes.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "dori/canvas/gfx/surface.hpp"
#include "dori/core/json.hpp"
#include "dori/launcher/screens/kit/kit.hpp"
#include "dori/launcher/screens/news/carousel.hpp"
#include "dori/launcher/screens/news/news_ui/pictures.hpp"
#include "dori/launcher/screens/news/view.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/ui/anim/pulse.hpp"
#include "dori/ui/render_gate.hpp"
#include "dori/ui/ui/ui.hpp"
#include "installed_app.hpp"
#include "first_frames.hpp"
#include "ratio_reporter.hpp"

namespace {

namespace news_ui = dori_launcher::screens::news::news_ui;
namespace view = dori_launcher::screens::news::view;
namespace carousel = dori_launcher::screens::news::carousel;
using dori_core::Json;
using dori_ui::node::NodeId;
using dori_ui::ui::Ui;

constexpr int kWidth = 1180;
constexpr int kHeight = 760;
constexpr int kPosts = 40;

std::string picture_name(int i) {
  std::string digits = std::to_string(i);
  return std::string(32 - digits.size(), 'b') + digits + ".png";
}

Json poll(bool voted) {
  return Json{{"id", voted ? "p2" : "p1"},
              {"question", "What should we add next?"},
              {"options", Json::array({Json{{"text", "Minimap"}, {"votes", 182}}, Json{{"text", "Replays"}, {"votes", 96}},
                                       Json{{"text", "Chat translation"}, {"votes", 41}}})},
              {"multi", true},
              {"resultsVisible", voted},
              {"totalVotes", 260},
              {"myVote", voted ? Json::array({0}) : Json::array()}};
}

Json feed() {
  Json posts = Json::array();
  for (int i = 0; i < kPosts; ++i) {
    posts.push_back({{"id", "p" + std::to_string(i)}, {"title", "Post number " + std::to_string(i) + " of the feed"},
                     {"summary", "Twelve new capes, a calmer Home and faster starts, with more to come."},
                     {"tag", "Update"}, {"accent", "#3a7bd5"}, {"cover", picture_name(i)}, {"published", true},
                     {"pinned", i == 0}, {"publishedAt", 1'741'348'800'000 - i * 86'400'000LL}});
  }
  return Json{{"owner", false}, {"posts", posts}, {"polls", Json::array({poll(false), poll(true)})}};
}

struct World {
  dori::testsupport::TempDir dir;
  // Not scripted: the feed fills over frames as a player gets it.
  launcher_test::InstalledApp installed{dir.path(), false};
  Ui ui;
  dori_bench::FirstFrames frames{ui, dori_ui::node::KindTag::StackPane, "StackPane", kWidth, kHeight};
  Json news = feed();

  World() {
    for (int i = 0; i < kPosts; ++i) news_ui::remember_picture(picture_name(i), dori_bench::ramp(1280, 720));
  }
  // The frames after a cleared page, as the window's loop runs them: what
  // waited for the first frame runs, and the next build is a new frame's.
  void next_frames() {
    for (int i = 0; i < 2; ++i) {
      dori_ui::anim::pulse(ui, true);
      frames.paint(false);
    }
  }
};

World* world = nullptr;

void empty_page_first_frame(benchmark::State& state) { world->frames.empty_pages(state); }

// The feed's first frame: its build, its restyle and layout and its paint
// timed apart, and the post cards it holds (of 40).
void feed_first_frame(benchmark::State& state) {
  const auto ms = [](std::chrono::nanoseconds n) { return std::chrono::duration<double, std::milli>(n).count(); };
  double build = 0, layout = 0, paint = 0, cards = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const auto layout_before = world->ui.layout_time(), paint_before = world->ui.paint_time();
    world->frames.first_frame(view::render_feed(dori_launcher::app::app(), world->ui, world->news));
    state.PauseTiming();
    const auto frame = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start);
    layout += ms(world->ui.layout_time() - layout_before);
    paint += ms(world->ui.paint_time() - paint_before);
    build += ms(frame - (world->ui.layout_time() - layout_before) - (world->ui.paint_time() - paint_before));
    cards = static_cast<double>(world->ui.lookup_all(world->frames.root, ".news-card").size());
    state.counters["nodes"] = static_cast<double>(world->ui.live_count());
    world->frames.clear();
    world->next_frames();
    state.ResumeTiming();
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["build_ms"] = build / n;
  state.counters["style_layout_ms"] = layout / n;
  state.counters["paint_ms"] = paint / n;
  state.counters["cards_first_frame"] = cards;
}

// The feed's first frame in a window of its own, the first opening of a
// session: nothing the fills measure is known yet.
void feed_first_frame_cold(benchmark::State& state) {
  double cards = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto ui = std::make_unique<Ui>();
    auto frames = std::make_unique<dori_bench::FirstFrames>(*ui, dori_ui::node::KindTag::StackPane, "StackPane",
                                                            kWidth, kHeight);
    frames->paint(true);
    state.ResumeTiming();
    frames->first_frame(view::render_feed(dori_launcher::app::app(), *ui, world->news));
    state.PauseTiming();
    cards = static_cast<double>(ui->lookup_all(frames->root, ".news-card").size());
    frames.reset();
    ui.reset();
    state.ResumeTiming();
  }
  state.counters["cards_first_frame"] = cards;
}

// The frames after the first one until the last card is in: how many, and
// the slowest (wall time of its pulse, layout and paint).
void feed_later_frames(benchmark::State& state) {
  double slowest_ms = 0;
  double frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    world->frames.first_frame(view::render_feed(dori_launcher::app::app(), world->ui, world->news));
    state.ResumeTiming();
    int count = 0;
    while (dori_launcher::screens::kit::rows_waiting(world->ui) > 0) {
      const auto start = std::chrono::steady_clock::now();
      dori_ui::anim::pulse(world->ui, true);
      world->frames.paint(false);
      const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
      slowest_ms = std::max(slowest_ms, took.count());
      ++count;
    }
    frames = count;
    state.PauseTiming();
    world->frames.clear();
    world->next_frames();
    state.ResumeTiming();
  }
  state.counters["frames"] = frames;
  state.counters["slowest_ms"] = slowest_ms;
}

// A voted poll's card alone, refilled as the vote's reply refills it.
NodeId voted_card(bool animate) {
  const NodeId card = world->ui.vbox({}, 12);
  world->ui.add_class(card, "poll-card");
  world->ui.set_pref_width(card, 420);
  world->ui.set_max_width(card, 420);
  world->ui.replace_children(world->frames.root, {card});
  view::fill_poll(dori_launcher::app::app(), world->ui, card, poll(true), false, animate);
  world->frames.paint(true);
  return card;
}

// One 16 ms step of the growth and the repaint of what it changed; a
// growth that ended starts again, untimed.
void bar_growth_frame(benchmark::State& state) {
  NodeId card = voted_card(true);
  int steps = 0;
  for (auto _ : state) {
    dori_ui::anim::pulse(world->ui, true);
    world->frames.paint(false);
    if (++steps == 40) {
      state.PauseTiming();
      world->ui.destroy(card);
      card = voted_card(true);
      steps = 0;
      state.ResumeTiming();
    }
  }
  world->frames.clear();
}

void still_card_frame(benchmark::State& state) {
  voted_card(false);
  for (auto _ : state) {
    dori_ui::anim::pulse(world->ui, true);
    world->frames.paint(false);
  }
  world->frames.clear();
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  World w;
  world = &w;
  benchmark::RegisterBenchmark("empty_page_first_frame", empty_page_first_frame)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("feed_first_frame", feed_first_frame)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("feed_first_frame_cold", feed_first_frame_cold)->Unit(benchmark::kMillisecond);
  // Its timed part is short beside the untimed first frame: a fixed count.
  benchmark::RegisterBenchmark("feed_later_frames", feed_later_frames)->Unit(benchmark::kMillisecond)->Iterations(8);
  benchmark::RegisterBenchmark("still_card_frame", still_card_frame)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("bar_growth_frame", bar_growth_frame)->Unit(benchmark::kMicrosecond);
  dori_bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.print_ratio("the feed's first frame against an empty page's", "empty_page_first_frame",
                       "feed_first_frame");
  reporter.print_ratio("the feed's first frame in a new session against an empty page's", "empty_page_first_frame",
                       "feed_first_frame_cold");
  reporter.print_ratio("a frame of growing bars against a still card's", "still_card_frame", "bar_growth_frame");

  // Between the carousel's changes the loop sleeps until the next one: the
  // wait a pulse plans with the feed shown once its entrance has ended.
  w.frames.first_frame(view::render_feed(dori_launcher::app::app(), w.ui, w.news));
  for (int i = 0; i < 60; ++i) dori_ui::anim::pulse(w.ui, true);
  dori_ui::anim::pulse(w.ui, false);
  const auto wait = w.ui.pulse_wake_delay();
  std::printf("with the carousel shown and nothing moving, the loop sleeps %lld ms (-1: until input)\n",
              wait ? static_cast<long long>(wait->count()) : -1LL);
  // A closed gate (the window idle or hidden) holds the carousel's timer.
  const auto carousels = w.ui.lookup_all(w.frames.root, ".news-carousel");
  if (const auto c = carousels.empty() ? nullptr : carousel::of(w.ui, carousels.front()); c && c->timer) {
    dori_ui::render_gate::hold(w.ui, *c->timer);
  }
  const bool busy = dori_ui::anim::pulse(w.ui, false);
  const auto held = w.ui.pulse_wake_delay();
  std::printf("with the gate closed: %s, the loop sleeps %lld ms (-1: until input)\n", busy ? "busy" : "idle",
              held ? static_cast<long long>(held->count()) : -1LL);
  benchmark::Shutdown();
  return 0;
}
