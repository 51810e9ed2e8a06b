// One table of every page's frames with large data (page_tour.hpp says
// which): the start (the process's first `begin` up to the splash's first
// painted frame, the splash, then its change to Home), every page of
// the rail and the pages behind them, the profile page with 300 mods, each
// kind of the Locker, each tab of the Store, a sale's page, the Owner page,
// the tester window, the main dialogs, and Home's arcade with its world
// game played (walking right) and paused (its menu opening and open), each
// visited twice (the first visit builds what later ones find
// made). Each row: the frames of a visit up to the page standing still (the
// arcade's rows: 120 frames, as a game never stands still), the
// slowest of them (the pulse with what it runs, and the painting) on the
// first visit and on the next, against a full repaint of what the window
// shows then, measured in the same run. A row whose slowest frame passes
// 16 ms is marked; --benchmark_filter picks rows by name (the start always
// runs). With DORI_TOUR_FRAMES=1 each visit's frames are printed too: the
// pulse and the paint in ms, the share of the window painted, after "L"
// the pulse's restyle and layout in ms / the nodes the layout visited, and
// after "F" the UI thread's page faults (a frame that first touches new
// memory, as a first visit's new large pictures do, pays for each), after
// "C" the UI thread's processor time in ms (well under the frame's when
// other work held the processor), after "W" the times it waited of its
// own accord / the times another thread took its processor; the
// start's frames are printed as well, "(home)" marking the frame that built
// Home. With DORI_TOUR_TRIM=1 the frames' kept buffers go back to the
// system before each visit, as they do after five quiet seconds in the
// launcher: each visit then pays for its memory as a first one does.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dori/clock.hpp"
#include "dori/core/json.hpp"
#include "dori/launcher/screens/account/sign_in.hpp"
#include "dori/launcher/screens/home/arcade/card.hpp"
#include "dori/launcher/screens/home/arcade/world_arcade.hpp"
#include "dori/launcher/screens/locker/view.hpp"
#include "dori/launcher/screens/profile/page.hpp"
#include "dori/launcher/screens/profile/settings.hpp"
#include "dori/launcher/screens/store/sale/page.hpp"
#include "dori/launcher/screens/store/view/page.hpp"
#include "dori/launcher/screens/themes/page.hpp"
#include "dori/ui/app/purge.hpp"
#include "dori/ui/event/key.hpp"
#include "dori/ui/render_gate.hpp"
#include "page_tour.hpp"

namespace {

using dori_bench::Frame;
using dori_ui::node::NodeId;
using dori_bench::PageTour;
using dori_bench::Visit;
namespace locker = dori_launcher::screens::locker::view;
namespace store = dori_launcher::screens::store::view;

constexpr double kBudgetMs = 16;

// A row: `ready` brings the window to where the page is opened from
// (untimed), `open` opens it, `leave` takes it away again (untimed).
struct Stop {
  std::string name;
  std::function<void(PageTour&)> ready;
  std::function<void(PageTour&)> open;
  std::function<void(PageTour&)> leave;
  const char* counted = nullptr;  // a selector whose nodes the row counts
  std::size_t frames = 0;  // the frames after the opening one, when it never stands still
};

struct Row {
  std::string name;
  std::size_t frames = 0;
  Frame first, again;
  std::size_t first_at = 0, again_at = 0;
  double repaint_ms = 0;
  std::size_t counted = 0;
  std::size_t over = 0;  // frames over the budget, every visit's
  bool settled = true;
  bool counted_frames = false;  // a count of frames, not until it stands still
};

std::vector<Row> rows;
PageTour* tour = nullptr;

void navigate(PageTour& t, const char* page) { t.app()->navigate(t.ui(), page); }

// The shown page of the content host.
dori_ui::node::NodeId shown_page(PageTour& t) {
  return t.ui().children(t.app()->shell_handles().content_host).back();
}

std::function<void(PageTour&)> go(const char* page) {
  return [page](PageTour& t) { navigate(t, page); };
}
void to_home(PageTour& t) {
  navigate(t, "home");
  t.settle();
}
void escape(PageTour& t) {
  t.press(dori_ui::event::key::kEscape);
  t.settle();
}

// The locker rows carry the kind's title.
std::string locker_name(std::uint8_t kind) {
  static const char* names[locker::kKindCount] = {"Skin", "Cloaks", "Wings", "Auras", "Name style", "Emotes",
                                                   "Kill effect", "Headwear", "Bodywear", "Pets", "Shield", "Badges"};
  return std::string("locker ") + names[kind];
}

// The profile with the 300 mods, as stored.
dori_core::instance::Instance mods_profile() {
  dori_core::instance::Instance p;
  p.id = dori_bench::TourData::kModsProfile;
  p.name = "Profile 0";
  p.mc_version = "1.21.4";
  return p;
}

// A catalogue whose current sale, the `n`th, halves its coin packs.
dori_core::Json sale_catalogue(int n) {
  constexpr std::int64_t kHour = 3'600'000;
  const std::int64_t now = dori::clock::now_millis();
  dori_core::Json catalogue = dori_core::Json::parse(R"({"currency":"USD","items":[],"coinPacks":[
    {"id":"p1","coins":500,"bonus":0,"price":4.99,"fullPrice":9.98},
    {"id":"p2","coins":1000,"bonus":250,"price":19.99,"fullPrice":39.98}]})");
  catalogue["sale"] = {{"id", "tour-sale-" + std::to_string(n)}, {"name", "Summer sale"}, {"percent", 50},
                       {"active", true}, {"coins", true}, {"from", now - kHour}, {"until", now + 50 * kHour}};
  return catalogue;
}

// The game library's arcade in Home's card; null before W made it.
dori_world::arcade::Arcade* real_arcade() {
  namespace arcade = dori_launcher::screens::home::arcade;
  dori_world::arcade::Arcade* game = nullptr;
  if (const arcade::SharedArcade cell = arcade::current()) {
    cell->with([&](arcade::Arcade& a) {
      if (auto* world = dynamic_cast<arcade::WorldArcade*>(&a)) game = &world->game();
    });
  }
  return game;
}

// The main window focused, as a player's window is while they play (the
// arcade steps only then), or no longer, as the other rows have it.
void focus_main_window(PageTour& t, bool focused) {
  t.ui().windows()[t.window()].system_focus = focused;
  dori_ui::render_gate::open_for_window(t.ui(), t.window());
  if (focused) dori_ui::render_gate::open(t.ui());
}

// W on Home in the focused window: the arcade over the window, its world
// game shown once its opening is over.
void open_arcade(PageTour& t) {
  to_home(t);
  focus_main_window(t, true);
  t.press(dori_ui::event::key::letter('w'));
  t.settle_until([] {
    const dori_world::arcade::Arcade* game = real_arcade();
    return game && game->open && game->clock > 1.0 && game->shared.progress < 0;
  });
}
void close_arcade(PageTour& t) {
  dori_launcher::screens::home::arcade::close(t.ui());
  focus_main_window(t, false);
  t.settle();
}

std::vector<Stop> stops() {
  std::vector<Stop> out;
  const auto nothing = [](PageTour&) {};
  for (const char* page : {"home", "library", "locker", "store", "friends", "servers", "news", "clips", "customize",
                           "settings", "party", "skins", "coins", "referrals", "account"}) {
    out.push_back({std::string("page ") + page, to_home, go(page), nothing});
  }
  out.back().ready = [](PageTour& t) {
    navigate(t, "servers");
    t.settle();
  };
  // A coin sale's page over Home, as it opens once for each new sale: a new
  // sale id each visit, so the seen-sales file lets it open.
  out.push_back({"page sale", to_home,
                 [sales = std::make_shared<int>(0)](PageTour& t) {
                   dori_launcher::screens::store::sale::page(t.app(), t.ui(), sale_catalogue(++*sales));
                 },
                 escape});
  // The Themes page, and the rebuild that ends each of its actions.
  out.push_back({"page themes", to_home, go("themes"), nothing});
  out.push_back({"themes rebuild",
                 [](PageTour& t) {
                   navigate(t, "themes");
                   t.settle();
                 },
                 [](PageTour& t) { dori_launcher::screens::dori_color_picker::rebuild(t.ui()); }, nothing});
  // A value of the Customize page's Pause or Loading screen changed: the
  // first slider of its column (Darken) moved, a new value each visit, and
  // the preview drawn again.
  for (const auto& [tab, name] : {std::pair{"Pause menu", "customize Pause, Darken moved"},
                                  std::pair{"Loading screen", "customize Loading, Darken moved"}}) {
    out.push_back({name,
                   [tab](PageTour& t) {
                     navigate(t, "customize");
                     t.settle();
                     for (const NodeId b : t.ui().lookup_all(shown_page(t), ".segmented-button")) {
                       if (t.ui().text(b) == tab) t.ui().fire_action(b);
                     }
                     t.settle();
                   },
                   [moved = std::make_shared<int>(0)](PageTour& t) {
                     const std::vector<NodeId> sliders = t.ui().lookup_all(shown_page(t), ".slider");
                     if (!sliders.empty()) t.ui().set_slider_value(sliders.front(), 30 + 7 * ++*moved);
                   },
                   nothing});
  }
  out.push_back({"profile page, 300 mods", to_home,
                 [](PageTour& t) {
                   dori_launcher::screens::instance::show(t.app(), t.ui(), mods_profile());
                 },
                 nothing, ".mod-row"});
  for (std::uint8_t kind = 0; kind < locker::kKindCount; ++kind) {
    const auto other = static_cast<std::uint8_t>(kind == 0 ? 1 : 0);
    out.push_back({locker_name(kind),
                   [other](PageTour& t) {
                     locker::state()->selected_kind = other;
                     navigate(t, "locker");
                     t.settle();
                   },
                   [kind](PageTour& t) { locker::select_kind(t.ui(), shown_page(t), kind); }, nothing});
  }
  for (std::uint8_t tab = 0; tab <= store::kWishlist; ++tab) {
    if (tab == 11) continue;
    const auto other = static_cast<std::uint8_t>(tab == 0 ? 1 : 0);
    out.push_back({std::string("store ") + (tab == store::kWishlist ? "Wishlist" : std::string(store::kTabNames[tab])),
                   [other](PageTour& t) {
                     store::select_tab(t.ui(), other);
                     t.settle();
                   },
                   [tab](PageTour& t) { store::select_tab(t.ui(), tab); }, nothing, ".tile"});
  }
  out.push_back({"dialog profile settings", to_home,
                 [](PageTour& t) {
                   dori_launcher::screens::instance_settings::show(t.ui(), mods_profile(), nullptr);
                 },
                 escape});
  out.push_back({"dialog new profile", to_home, go("new-profile"), escape});
  // The sign-in window opens beside the main window; its frames are painted with it.
  auto sign_in = std::make_shared<std::optional<dori_launcher::screens::account::sign_in::BrowserDialog>>();
  out.push_back({"window sign-in", to_home,
                 [sign_in](PageTour& t) {
                   *sign_in = dori_launcher::screens::account::sign_in::build_browser(t.app(), t.ui(), "Sign in to play.");
                 },
                 [sign_in](PageTour& t) {
                   if (*sign_in) dori_launcher::screens::account::sign_in::close(**sign_in, t.ui());
                   sign_in->reset();
                   t.settle();
                 }});
  out.push_back({"dialog client import", to_home, go("client-import"), escape});
  out.push_back({"page owner", to_home, go("owner"), nothing});
  // The tester window opens beside the main window on its test plan; it
  // stays, hidden by its close button, as a player's does.
  out.push_back({"window tester", to_home, go("testing"), nothing});
  constexpr std::size_t kGameFrames = 120;
  out.push_back({"arcade playing", open_arcade,
                 [](PageTour& t) { t.hold(dori_ui::event::key::kRight, true); },
                 [](PageTour& t) {
                   t.hold(dori_ui::event::key::kRight, false);
                   close_arcade(t);
                 },
                 nullptr, kGameFrames});
  out.push_back({"arcade paused", open_arcade, [](PageTour& t) { t.press(dori_ui::event::key::kEscape); },
                 [](PageTour& t) {
                   t.press(dori_ui::event::key::kEscape);
                   close_arcade(t);
                 },
                 nullptr, kGameFrames});
  return out;
}

void run_stop(benchmark::State& state, const Stop& stop) {
  Row row;
  row.name = stop.name;
  row.counted_frames = stop.frames > 0;
  int visit_no = 0;
  for (auto _ : state) {
    stop.ready(*tour);
    if (std::getenv("DORI_TOUR_TRIM")) dori_ui::app::give_back_frame_buffers();
    const Visit visit = tour->visit([&] { stop.open(*tour); }, stop.frames);
    if (std::getenv("DORI_TOUR_FRAMES")) {
      std::printf("%s visit %d:", stop.name.c_str(), visit_no);
      for (std::size_t i = 0; i < visit.frames.size(); ++i) {
        const Frame& f = visit.frames[i];
        std::printf(" #%zu %.1f+%.1f/%.0f%% L%.1f/%llu F%llu C%.1f W%llu/%llu", i, f.pulse_ms, f.paint_ms,
                    100 * f.repainted, f.layout_ms, static_cast<unsigned long long>(f.laid_out),
                    static_cast<unsigned long long>(f.faults), f.cpu_ms,
                    static_cast<unsigned long long>(f.switches.waited),
                    static_cast<unsigned long long>(f.switches.preempted));
      }
      std::printf("\n");
    }
    const auto worst = visit.worst();
    state.SetIterationTime(worst ? worst->second.total() / 1000 : 0);
    if (visit_no++ == 0) {
      row.first = worst ? worst->second : Frame{};
      row.first_at = worst ? worst->first : 0;
      row.frames = visit.frames.size();
    } else if (worst && worst->second.total() > row.again.total()) {
      row.again = worst->second;
      row.again_at = worst->first;
    }
    row.settled = row.settled && visit.settled;
    row.over += visit.over(kBudgetMs);
    if (stop.counted) row.counted = tour->count(stop.counted);
    row.repaint_ms = tour->repaint_ms();
    stop.leave(*tour);
  }
  state.counters["repaint_ms"] = row.repaint_ms;
  state.counters["worst_ms"] = std::max(row.first.total(), row.again.total());
  rows.push_back(row);
}

void print_row(const Row& r) {
  const double worst = std::max(r.first.total(), r.again.total());
  std::printf("| %-28s | %5zu | %6.1f (%5.1f + %5.1f) #%-3zu | %6.1f #%-3zu | %6.1f | %6.2fx | %3zu |%s\n",
              r.name.c_str(), r.frames, r.first.total(), r.first.pulse_ms, r.first.paint_ms, r.first_at, r.again.total(),
              r.again_at, r.repaint_ms, r.repaint_ms > 0 ? worst / r.repaint_ms : 0, r.over,
              r.settled || r.counted_frames ? "" : " never stood still");
  if (r.counted) std::printf("|   %zu counted nodes\n", r.counted);
}

}  // namespace

int main(int argc, char** argv) {
  // The launcher's own allocator settings (one heap; frame-sized buffers
  // kept on it), so that the tour pays for memory as the launcher does.
  dori_ui::app::one_heap_for_all_threads();
  dori_ui::app::keep_frame_buffers();
  benchmark::Initialize(&argc, argv);
  PageTour made;
  tour = &made;
  {
    std::size_t home_at = 0;
    double begin_ms = 0, begin_cpu_ms = 0;
    const Visit start = made.start(home_at, begin_ms, begin_cpu_ms);
    // The process's first `begin` up to the splash's first painted frame.
    Row first;
    first.name = "start: begin to first frame";
    first.frames = 1;
    first.settled = true;
    if (!start.frames.empty()) {
      first.first = start.frames.front();
      first.first.pulse_ms += begin_ms;
      first.over = first.first.total() > kBudgetMs ? 1 : 0;
    }
    std::printf("the first frame: begin %.1f ms (processor %.1f), then the frame %.1f + %.1f ms (processor %.1f)\n",
                begin_ms, begin_cpu_ms, first.first.pulse_ms - begin_ms, first.first.paint_ms, first.first.cpu_ms);
    Row splash, change;
    splash.name = "start: the splash";
    change.name = "start: the change to Home";
    splash.frames = home_at;
    change.frames = start.frames.size() - home_at;
    if (const auto w = start.worst(0, home_at)) {
      splash.first = w->second;
      splash.first_at = w->first;
    }
    if (const auto w = start.worst(home_at)) {
      change.first = w->second;
      change.first_at = w->first - home_at;
    }
    change.settled = start.settled;
    splash.over = start.over(kBudgetMs, 0, home_at);
    change.over = start.over(kBudgetMs, home_at);
    // The change's slowest frames, in order.
    std::vector<std::pair<double, std::size_t>> slow;
    for (std::size_t i = home_at; i < start.frames.size(); ++i) slow.emplace_back(start.frames[i].total(), i - home_at);
    std::sort(slow.rbegin(), slow.rend());
    std::printf("the change to Home, its slowest frames (#frame: pulse + paint ms, processor ms):");
    for (std::size_t i = 0; i < slow.size() && i < 10; ++i) {
      const Frame& f = start.frames[slow[i].second + home_at];
      std::printf(" #%zu %.1f+%.1f (%.1f)", slow[i].second, f.pulse_ms, f.paint_ms, f.cpu_ms);
    }
    std::printf("\n");
    // The start's frames, up to the change's first 80 (its motion is over by then).
    if (std::getenv("DORI_TOUR_FRAMES")) {
      std::printf("start:");
      for (std::size_t i = 0; i < start.frames.size() && i < home_at + 80; ++i) {
        const Frame& f = start.frames[i];
        std::printf(" #%zu%s %.1f+%.1f/%.0f%%", i, i == home_at ? "(home)" : "", f.pulse_ms, f.paint_ms,
                    100 * f.repainted);
      }
      std::printf("\n");
    }
    const double repaint = made.repaint_ms();
    first.repaint_ms = splash.repaint_ms = change.repaint_ms = repaint;
    rows.push_back(first);
    rows.push_back(splash);
    rows.push_back(change);
  }
  const std::vector<Stop> all = stops();
  for (const Stop& s : all) {
    benchmark::RegisterBenchmark(s.name.c_str(), run_stop, s)
        ->Iterations(2)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::RunSpecifiedBenchmarks();
  std::printf("\n| page | frames | first visit: worst ms (pulse + paint) #frame | again: worst #frame | repaint ms | "
              "worst/repaint | frames over 16 ms |\n|---|---|---|---|---|---|---|\n");
  for (const Row& r : rows) print_row(r);
  tour = nullptr;
  benchmark::Shutdown();
  return 0;
}
