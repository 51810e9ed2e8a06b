// The Friends page with 200 friends (100 online; DORI_FRIENDS=1000 sets
// another count, half of them online), 20 requests and 50 blocked players
// in the 1240 x 790 shell, every player's skin already known as after a
// first visit (its head file written, the latest 300 also held in memory,
// as many as the heads keep): the page built up to its first painted
// frame against a plain repaint, and the slowest frame of the way until
// every row near the view and its face is in (the rows further down come
// as a scroll brings them near); the decoding of those 270 skins and
// cutting of their faces alone, the work the UI thread once did at each visit; the
// frame of each of 20 scroll steps down the list, 100 social changes in one
// frame (one rebuild), a message for the open chat refreshing the drawer
// against a full rebuild, and 200 page visits with the listeners, nodes and
// memory before and after; also the page's first frame on a visit from
// Home and Home's first frame after the page, which fades out above it.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include "dori/canvas/gfx/surface.hpp"
#include "dori/launcher/screens/kit/kit.hpp"
#include "dori/launcher/screens/social/friends/page.hpp"
#include "dori/launcher/screens/social/friends/select.hpp"
#include "dori/launcher/widgets/head.hpp"
#include "dori/net/core/context.hpp"
#include "dori/net/social/presence.hpp"
#include "dori/net/social/skin_heads.hpp"
#include "dori/ui/anim/pulse.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/image.hpp"
#include "dori/ui/node/kind.hpp"
#include "env_count.hpp"
#include "frame_clock.hpp"
#include "memory_peak.hpp"
#include "ratio_reporter.hpp"
#include "start/friends_world.hpp"
#include "window_painter.hpp"

namespace {

namespace friends = dori_launcher::screens::social::friends;
namespace skin_heads = dori_net::social::skin_heads;
using dori_ui::node::NodeId;

constexpr int kSteps = 20;
constexpr int kChanges = 100;
constexpr int kVisits = 200;

// A 64 x 64 skin whose colours follow the number, as PNG bytes.
skin_heads::SkinBytes skin_png(int n) {
  std::vector<std::uint32_t> pixels(64 * 64);
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    pixels[i] = 0xFF000000u | static_cast<std::uint32_t>((i * 2654435761u + static_cast<std::size_t>(n) * 97) & 0xFFFFFF);
  }
  const auto png = dori_ui::image::Image::from_argb(64, 64, pixels)->encode_png();
  return std::make_shared<const std::string>(png->begin(), png->end());
}

// The crowd of `friends` (half online), its players named by hex ids, so a
// head the heads let go of is read again from its file.
dori_net::social::State crowd(int friends, std::int64_t now) {
  using dori_launcher::testing::player_id;
  dori_net::social::State state = dori_launcher::testing::crowd(friends, friends / 2, 20, 50, now);
  for (std::size_t i = 0; i < state.friends.size(); ++i) state.friends[i].uuid = player_id('a', static_cast<int>(i));
  for (std::size_t i = 0; i < state.incoming.size(); ++i) state.incoming[i].uuid = player_id('b', static_cast<int>(i));
  for (std::size_t i = 0; i < state.blocked.size(); ++i) state.blocked[i].uuid = player_id('c', static_cast<int>(i));
  return state;
}

struct Page {
  dori_launcher::testing::FriendsWorld w;
  std::unique_ptr<dori_canvas::gfx::Surface> surface = dori_canvas::gfx::Surface::make(1240, 790);
  std::vector<skin_heads::SkinBytes> skins;  // every player's

  explicit Page(int friends) {
    const dori_net::social::State state = crowd(friends, dori::clock::now_millis());
    std::vector<std::string> players;
    for (const auto& f : state.friends) players.push_back(f.uuid);
    for (const auto& r : state.incoming) players.push_back(r.uuid);
    for (const auto& b : state.blocked) players.push_back(b.uuid);
    skin_heads::Heads& heads = *w.shell.app->net()->heads;
    for (const std::string& player : players) {
      skins.push_back(skin_png(static_cast<int>(skins.size())));
      skin_heads::put_skin(heads, player, *skins.back());
    }
    w.set_state(state);
    friends::blocked_expanded() = true;
  }
  dori_ui::ui::Ui& ui() { return w.ui(); }
  void paint(bool full) {
    ui().windows()[0].full_repaint = full;
    ui().repaint_window(0, surface->canvas());
  }
  // The friend list's scroll pane and how far it scrolls.
  std::optional<NodeId> list_pane() {
    for (const NodeId pane : ui().lookup_all(w.host(), "ScrollPane")) {
      if (!ui().lookup_all(pane, ".friend-group").empty()) return pane;
    }
    return std::nullopt;
  }
  double range() {
    const std::optional<NodeId> pane = list_pane();
    const auto* data = pane ? ui().node(*pane)->kind.get<dori_ui::node::ScrollPaneData>() : nullptr;
    return data ? data->content_height - data->viewport_height : 0;
  }
  void scroll_to(int step) {
    const NodeId pane = *list_pane();
    const auto* data = ui().node(pane)->kind.get<dori_ui::node::ScrollPaneData>();
    ui().set_vvalue(pane, data->v_min + (data->v_max - data->v_min) * step / kSteps);
    // The frame's pulse builds the rows the scroll brings near the view.
    dori_ui::anim::pulse(ui(), true);
    ui().layout();
    paint(false);
  }
};

Page* page = nullptr;

void repaint(benchmark::State& state) {
  for (auto _ : state) {
    dori_bench::forget_kept_pixels(page->ui(), 0);
    page->paint(true);
  }
}

// The faces shown on the page, and the rows built (each with a head).
std::size_t faces() { return page->ui().lookup_all(page->w.host(), "ImageView").size(); }
std::size_t rows_built() { return page->ui().lookup_all(page->w.host(), ".friend-row").size(); }

// Navigation from the settled page `from` to `to` up to the first painted
// frame of `to`: the Friends page's first frame on a visit from Home, or
// Home's after the page (which fades out above it).
void visit_from(benchmark::State& state, const char* from, const char* to) {
  for (auto _ : state) {
    state.PauseTiming();
    page->w.open(from);
    page->paint(true);
    state.ResumeTiming();
    page->w.shell.app->navigate(page->ui(), to);
    page->ui().layout();
    page->paint(false);
    state.PauseTiming();
    page->w.settle();
    state.ResumeTiming();
  }
}

// Navigation to the page from itself (a rebuild: the page it replaces is
// freed over the frames after) up to its first painted frame; also reports the
// Ui's live nodes after that frame (with the page it replaced while that is
// freed over the frames after) and once every row is in.
void first_frame(benchmark::State& state) {
  std::size_t first_nodes = 0;
  for (auto _ : state) {
    page->w.shell.app->navigate(page->ui(), "friends");
    page->ui().layout();
    page->paint(false);
    state.PauseTiming();
    first_nodes = page->ui().live_count();
    page->w.settle();
    page->paint(true);
    state.ResumeTiming();
  }
  state.counters["first_frame_nodes"] = static_cast<double>(first_nodes);
  state.counters["settled_nodes"] = static_cast<double>(page->ui().live_count());
}

// From the navigation, frame by frame (the pulse with its tasks, layout,
// the repaint of what changed) until every row is in and every head shows
// its face; its time is the slowest of those frames (wall; by the processor
// clock apart). Also reports the frames it took and the first one's time.
dori_bench::WorstFrame arriving;

void arriving_worst_frame(benchmark::State& state) {
  double first_ms = 0;
  std::size_t frames = 0;
  for (auto _ : state) {
    dori_bench::WorstFrame worst;
    dori_bench::Stopwatch frame;
    page->w.shell.app->navigate(page->ui(), "friends");
    for (int n = 0;; ++n) {
      const double pulsed_from = frame.wall_ms();
      if (n > 0) dori_ui::anim::pulse(page->ui(), true);
      const double laid_from = frame.wall_ms();
      page->ui().layout();
      const double painted_from = frame.wall_ms();
      page->paint(false);
      if (n == 0) first_ms = std::max(first_ms, frame.wall_ms());
      if (worst.add(frame)) {
        std::fprintf(stderr, "  frame %d: %.1f ms: before the pulse %.1f, pulse %.1f, layout %.1f, paint %.1f\n", n,
                     worst.wall_ms, pulsed_from, laid_from - pulsed_from, painted_from - laid_from,
                     frame.wall_ms() - painted_from);
      }
      ++frames;
      if (dori_launcher::screens::kit::rows_waiting(page->ui()) == 0 && faces() >= rows_built()) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      frame = dori_bench::Stopwatch{};
    }
    state.SetIterationTime(worst.wall_ms / 1000.0);
    arriving.merge(worst);
    state.PauseTiming();
    page->w.settle();
    page->paint(true);
    state.ResumeTiming();
  }
  arriving.count(state);
  state.counters["first_frame_ms"] = first_ms;
  state.counters["frames"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
}

// The 270 skins decoded and their faces cut, on this thread.
void cut_faces(benchmark::State& state) {
  for (auto _ : state) {
    for (const skin_heads::SkinBytes& png : page->skins) {
      const auto* bytes = reinterpret_cast<const std::uint8_t*>(png->data());
      const auto skin = dori_ui::image::decode({bytes, png->size()}, dori_ui::image::kOwnPicture);
      benchmark::DoNotOptimize(dori_launcher::widgets::face_pixels(skin->to_argb(), 64, 64, 34));
    }
  }
}

void scroll_step(benchmark::State& state, int step) {
  for (auto _ : state) {
    state.PauseTiming();
    page->scroll_to(step - 1);
    state.ResumeTiming();
    page->scroll_to(step);
  }
}

// 100 social changes posted at once, until the page stands still again.
void changes(benchmark::State& state) {
  std::size_t renders = 0;
  for (auto _ : state) {
    std::unordered_set<NodeId> columns;
    const NodeId host = page->w.host();
    const std::uint64_t counting =
        page->ui().on(host, dori_ui::event::kChildrenChanged, [&columns](dori_ui::ui::Ui& u, NodeId self) {
          for (const NodeId child : u.children(self)) columns.insert(child);
        });
    for (int i = 0; i < kChanges; ++i) {
      dori_net::social::post_event(page->w.social(), dori_net::social::Event::make("state"));
    }
    page->w.settle();
    page->ui().layout();
    page->paint(false);
    page->ui().remove_handlers(host, counting);
    renders += columns.size();
  }
  state.counters["rebuilds_per_100_changes"] =
      benchmark::Counter(static_cast<double>(renders), benchmark::Counter::kAvgIterations);
}

void open_chat() {
  friends::select(page->ui(), dori_launcher::testing::player_id('a', 0), page->w.host());
  page->w.settle();
}

// One refresh of the page with Aspen's chat open: the drawer alone, or all of it.
void refresh(benchmark::State& state, void (*redo)(dori_ui::ui::Ui&, NodeId)) {
  open_chat();
  for (auto _ : state) {
    redo(page->ui(), page->w.host());
    page->ui().layout();
    page->paint(false);
  }
}

std::string step_name(int step) {
  char name[32];
  std::snprintf(name, sizeof name, "scroll_step_%02d", step);
  return name;
}

// 200 visits of the page, with Home between them.
void visits(Page& p) {
  const auto sample = [&p] {
    std::printf("  listeners %zu, live nodes %zu, node slots %zu, resident %ld kB\n",
                p.w.social().event_listeners().size(), p.ui().live_count(), p.ui().slot_count(),
                dori_bench::resident_kib());
  };
  for (int i = 0; i < 20; ++i) {
    p.w.open("home");
    p.w.open("friends");
  }
  std::printf("Friends page visits: after 20\n");
  sample();
  for (int i = 20; i < kVisits; ++i) {
    p.w.open("home");
    p.w.open("friends");
  }
  std::printf("Friends page visits: after %d\n", kVisits);
  sample();
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  {
    Page p(dori_bench::env_count("DORI_FRIENDS", 200));
    p.w.open();
    p.paint(true);
    std::printf("Friends: %zu live nodes, the list scrolls %.0f px\n", p.ui().live_count(), p.range());
    page = &p;
    benchmark::RegisterBenchmark("repaint", repaint)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("first_frame", first_frame)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("first_frame_from_home", visit_from, "home", "friends")->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("home_after", visit_from, "friends", "home")->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("arriving_worst_frame", arriving_worst_frame)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(8);
    benchmark::RegisterBenchmark("cut_faces", cut_faces)->Unit(benchmark::kMillisecond);
    for (int step = 1; step <= kSteps; ++step) {
      benchmark::RegisterBenchmark(step_name(step).c_str(), scroll_step, step)->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("changes_100", changes)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("drawer_refresh", refresh, &friends::refresh_chat)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("full_rebuild", refresh, &friends::render)->Unit(benchmark::kMillisecond);
    dori_bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.print_ratio("Friends page built to its first painted frame", "repaint", "first_frame");
    reporter.print_frame_ratio("arriving on the page until every row and face is in, its slowest frame", "repaint",
                               arriving.wall_ms, arriving.cpu_ms);
    reporter.print_ratio("270 skins decoded and their faces cut, against a repaint", "repaint", "cut_faces");
    reporter.print_ratio("scroll frame, last step against the first", step_name(1), step_name(kSteps));
    reporter.print_ratio("scroll frame, last step against a full repaint", "repaint", step_name(kSteps));
    reporter.print_ratio("100 social changes in one frame, against one full rebuild", "full_rebuild", "changes_100");
    reporter.print_ratio("a message for the open chat: full rebuild against the drawer refresh", "drawer_refresh",
                         "full_rebuild");
    page = nullptr;
    visits(p);
  }
  benchmark::Shutdown();
  return 0;
}
