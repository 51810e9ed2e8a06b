// The invite-friends page in the 1240 x 790 shell of the start tests, a
// signed-in player with a reply of 50 invites and 10 reward tiers on the
// loopback server: the completion's build, layout and paint against a full
// repaint of the page in the same run; 100 opens in a row with live nodes,
// animations and resident memory before and after; and the CPU time of one
// second with the website sign-in code dialog counting down.

#include <benchmark/benchmark.h>
#include <gtest/gtest.h>
#include <memory>
#include <string>

#include "dori/canvas/gfx/surface.hpp"
#include "dori/core/json.hpp"
#include "dori/launcher/screens/store/referral/page.hpp"
#include "dori/launcher/screens/store/web_code.hpp"
#include "dori/net/core/context.hpp"
#include "cpu_second.hpp"
#include "page_counters.hpp"
#include "ratio_reporter.hpp"
#include "start/shell_fixture.hpp"
#include "window_painter.hpp"

namespace {

namespace referral = dori_launcher::screens::store::referral;
using dori::testsupport::Reply;
using dori_core::Json;

Json big_reply() {
  Json ladder = Json::array();
  for (int i = 0; i < 10; ++i) ladder.push_back({{"from", i + 1}, {"to", i + 1}, {"coins", 300 + 20 * i}});
  Json invites = Json::array();
  for (int i = 0; i < 50; ++i) {
    invites.push_back({{"username", "friend_" + std::to_string(i)}, {"joinedAt", 1792411200000LL + i * 86'400'000LL},
                       {"playedSeconds", 140 * i}, {"rewarded", i % 3 == 0}, {"coins", i % 3 == 0 ? 400 : 0}});
  }
  return {{"code", "DORI-7K2"}, {"friendCoins", 300}, {"targetSeconds", 7200}, {"maxInvites", 10},
          {"paidInvites", 3},    {"earned", 1500},     {"nextReward", 400},     {"ladder", ladder},
          {"invites", invites},  {"canRedeem", true}};
}

struct ReferralWorld {
  dori_launcher::testing::BuiltShell shell{true};
  std::unique_ptr<dori_canvas::gfx::Surface> surface = dori_canvas::gfx::Surface::make(1240, 790);
  Json reply = big_reply();

  ReferralWorld() {
    shell.app->net()->core->token->set("session-1");
    shell.world.server.route("GET", "/v1/referral", Reply::json(reply.dump()));
    shell.sign_in();
  }
  dori_ui::ui::Ui& ui() { return shell.ui(); }
  void open() {
    shell.app->navigate(ui(), "referrals");
    shell.world.settle();
    shell.settle_motion();
  }
  // The page body: the parent of the hero card.
  dori_ui::node::NodeId body() {
    const auto hero = ui().lookup_all(shell.shown_page(), ".referral-hero");
    return ui().node(hero.at(0))->parent.value();
  }
  void paint(bool full) {
    ui().windows()[shell.handles.window].full_repaint = full;
    ui().repaint_window(shell.handles.window, surface->canvas());
  }
};

ReferralWorld* world = nullptr;

void page_repaint(benchmark::State& state) {
  world->open();
  for (auto _ : state) {
    dori_bench::forget_kept_pixels(world->ui(), world->shell.handles.window);
    world->paint(true);
  }
}

// The load's completion: the body's sections built and put in, laid out and
// painted.
void completion_to_frame(benchmark::State& state) {
  world->open();
  const dori_ui::node::NodeId body = world->body();
  for (auto _ : state) {
    world->ui().replace_children(body, referral::page(world->ui(), world->reply, body));
    world->ui().layout();
    world->paint(false);
  }
}

void opens_100(benchmark::State& state) {
  world->open();
  const dori_bench::PageHold before = dori_bench::PageHold::of(world->ui());
  for (auto _ : state) {
    for (int i = 0; i < 100; ++i) world->open();
  }
  dori_bench::count_hold(state, before, dori_bench::PageHold::of(world->ui()));
}

// One second of frames on the page, painted as the loop would: the
// process's CPU time in that second.
double page_frames_second() {
  return dori_bench::cpu_ms_in_one_second([] {
    world->shell.world.pulse();
    world->ui().layout();
    world->paint(false);
  });
}

// The same with the code dialog open and counting down.
void code_dialog_second(benchmark::State& state) {
  world->open();
  dori_launcher::screens::store::web_code::show(world->ui(), "K7QX2M", "Website sign-in", "Your sign-in code",
                                                "Type it on the website.", "Expired");
  world->shell.settle_motion();
  double cpu_ms = 0;
  for (auto _ : state) cpu_ms = page_frames_second();
  state.counters["cpu_ms_per_s"] = cpu_ms;
}

// The page alone: the floor.
void page_second(benchmark::State& state) {
  world->open();
  double cpu_ms = 0;
  for (auto _ : state) cpu_ms = page_frames_second();
  state.counters["cpu_ms_per_s"] = cpu_ms;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  {
    ReferralWorld w;
    world = &w;
    benchmark::RegisterBenchmark("page_repaint", page_repaint)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("completion_to_frame", completion_to_frame)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("opens_100", opens_100)->Unit(benchmark::kMillisecond)->Iterations(1);
    benchmark::RegisterBenchmark("page_second", page_second)->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::RegisterBenchmark("code_dialog_second", code_dialog_second)->Unit(benchmark::kMillisecond)->Iterations(3);
    dori_bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.print_ratio("Invite page, the load's completion to its frame against a full repaint of the page",
                         "page_repaint", "completion_to_frame");
    reporter.print_ratio("A second with the code dialog counting down against a second on the page alone",
                         "page_second", "code_dialog_second");
    world = nullptr;
  }
  benchmark::Shutdown();
  return 0;
}
