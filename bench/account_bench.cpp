// The account screens: the sign-in window opened up to its first painted
// frame against a repaint of the open window; a device-code sign-in from the
// click to signed in, Microsoft's waits between polls taken out by the fake
// clock, against the same token and Xbox requests made straight; and the
// account page with 50 worlds (statistics files the size a played world
// writes): built and laid out, its totals worker against a bare listing of
// the saves folders, and its worst frame from the click until the tiles are
// in. Measured in the same run, in the 1240 x 790 shell of the start tests.

#include <benchmark/benchmark.h>
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "dori/canvas/gfx/surface.hpp"
#include "dori/core/files/dir_entries.hpp"
#include "dori/core/instance/paths.hpp"
#include "dori/launcher/screens/account/profile.hpp"
#include "dori/launcher/screens/account/sign_in.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/net/auth/flow.hpp"
#include "dori/net/core/context.hpp"
#include "dori/testsupport/fake_clock.hpp"
#include "dori/testsupport/signin_fixture.hpp"
#include "dori/ui/anim/pulse.hpp"
#include "ratio_reporter.hpp"
#include "start/shell_fixture.hpp"
#include "window_painter.hpp"

namespace {

namespace fs = std::filesystem;
namespace sign_in = dori_launcher::screens::account::sign_in;
namespace profile = dori_launcher::screens::account::profile;
namespace signin = dori::testsupport::signin;
using Clock = std::chrono::steady_clock;

constexpr int kWorlds = 50;
constexpr int kBlocks = 600;  // mined block kinds in a world's statistics

// A played world's statistics file: a few hundred counters.
std::string statistics(int world) {
  std::string custom = R"("minecraft:play_time":)" + std::to_string(72000 * world) + R"(,"minecraft:deaths":3)";
  for (const char* kind : {"walk", "sprint", "swim", "fly", "fall", "boat", "horse", "climb", "crouch"}) {
    custom += std::string(R"(,"minecraft:)") + kind + R"(_one_cm":)" + std::to_string(1000 + world);
  }
  std::string mined;
  for (int b = 0; b < kBlocks; ++b) mined += (b ? "," : "") + std::string("\"minecraft:block_") + std::to_string(b) + "\":12";
  return R"({"stats":{"minecraft:custom":{)" + custom + R"(},"minecraft:mined":{)" + mined +
         R"(},"minecraft:used":{"minecraft:stone":5}},"DataVersion":3955})";
}

struct AccountWorld {
  dori_launcher::testing::BuiltShell shell{true};
  std::vector<fs::path> saves;
  std::unique_ptr<dori_canvas::gfx::Surface> surface = dori_canvas::gfx::Surface::make(1240, 790);

  AccountWorld() {
    shell.app->net()->core->token->set("session-1");
    for (int p = 0; p < 5; ++p) {
      dori_core::instance::Instance game;
      game.id = "game-" + std::to_string(p);
      game.name = "Game " + std::to_string(p);
      game.mc_version = "1.21.4";
      shell.add_profile(game);
      saves.push_back(dori_core::instance::saves_dir(shell.data_dir(), *game.id));
      for (int w = 0; w < kWorlds / 5; ++w) {
        const int world = p * (kWorlds / 5) + w;
        dori::testsupport::write_file(saves.back() / ("World " + std::to_string(world)) / "stats/uuid.json",
                                      statistics(world));
      }
    }
    auto endpoints = dori_core::endpoints::current();
    endpoints.microsoft_client_id = signin::kClientId;
    dori_core::endpoints::install(endpoints);
    signin::serve_chain(shell.world.server);
    shell.world.server.route("POST", signin::kDeviceCodePath,
                             signin::Reply::json(R"({"device_code":"dc","user_code":"ABCD-EFGH","verification_uri":")" +
                                                 shell.world.server.url("/link") + R"(","expires_in":900,"interval":5})"));
    shell.world.server.route("POST", signin::kTokenPath,
                             signin::Reply::json(R"({"access_token":"ms-token","refresh_token":"ms-refresh"})"));
    shell.sign_in();
  }

  dori_ui::ui::Ui& ui() { return shell.ui(); }
  void paint(std::size_t window, bool full) {
    ui().windows()[window].full_repaint = full;
    ui().repaint_window(window, surface->canvas());
  }
  // One frame as the loop makes it: the pulse (posted tasks, animations),
  // layout and the main window's changed area painted; the milliseconds of
  // each part.
  std::array<double, 3> frame() {
    const auto start = Clock::now();
    dori_ui::anim::pulse(ui(), true);
    const auto pulsed = Clock::now();
    ui().layout();
    const auto laid_out = Clock::now();
    paint(shell.handles.window, false);
    const auto painted = Clock::now();
    const auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
    return {ms(pulsed - start), ms(laid_out - pulsed), ms(painted - laid_out)};
  }
};

AccountWorld* world = nullptr;
// The page's slowest frame of its visits after the first, for the closing line.
double worst_frame_ms = -1;

void window_repaint(benchmark::State& state) {
  const sign_in::BrowserDialog dialog = sign_in::build_browser(world->shell.app, world->ui(), "Sign in to play.");
  world->ui().layout();
  for (auto _ : state) {
    dori_bench::forget_kept_pixels(world->ui(), dialog.window);
    world->paint(dialog.window, true);
  }
  sign_in::close(dialog, world->ui());
  world->ui().run_posted_tasks();
}

void window_open_to_first_frame(benchmark::State& state) {
  for (auto _ : state) {
    const sign_in::BrowserDialog dialog = sign_in::build_browser(world->shell.app, world->ui(), "Sign in to play.");
    world->ui().layout();
    world->paint(dialog.window, true);
    state.PauseTiming();
    sign_in::close(dialog, world->ui());
    world->ui().run_posted_tasks();
    state.ResumeTiming();
  }
}

// The token answer and the Xbox and Minecraft chain, made straight.
void requests_only(benchmark::State& state) {
  dori::testsupport::FakeClock clock;
  for (auto _ : state) {
    const auto client = dori_net::auth::flow::new_client();
    auto token = dori_net::auth::flow::post_form(client, world->shell.world.server.url(signin::kTokenPath), "x=1");
    auto device = dori_net::auth::flow::post_form(client, world->shell.world.server.url(signin::kDeviceCodePath), "x=1");
    auto account = dori_net::auth::flow::xbox_chain(client, "ms-token", std::string("ms-refresh"));
    if (!token || !device || !account) state.SkipWithError("a request failed");
  }
}

std::optional<std::size_t> open_sign_in_window() {
  const auto& windows = world->ui().windows();
  for (std::size_t i = 0; i < windows.size(); ++i) {
    if (windows[i].open && windows[i].spec.title == "Sign in with Microsoft") return i;
  }
  return std::nullopt;
}

// "Trouble? Use a code instead" up to the window closed and the account
// stored as the App's: the frames in between run as fast as they can.
void device_code_to_signed_in(benchmark::State& state) {
  dori::testsupport::FakeClock clock;
  for (auto _ : state) {
    world->shell.app->state().borrow_mut()->account.reset();
    sign_in::begin_device_code(world->shell.app, world->ui());
    while (open_sign_in_window() || !world->shell.app->account()) (void)world->frame();
  }
  world->shell.world.settle();
}

void bare_listing(benchmark::State& state) {
  for (auto _ : state) {
    std::size_t n = 0;
    for (const fs::path& folder : world->saves) {
      dori_core::files::DirEntries entries(folder);
      while (entries.next()) ++n;
    }
    benchmark::DoNotOptimize(n);
  }
}

void totals_worker(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(profile::gather_world_totals(world->saves));
}

void page_build(benchmark::State& state) {
  for (auto _ : state) {
    const dori_ui::node::NodeId page =
        profile::build(world->ui(), *world->shell.app->account());
    world->shell.app->set_content(world->ui(), page);
    world->ui().layout();
    state.PauseTiming();
    world->shell.world.settle();
    state.ResumeTiming();
  }
}

// The main window with the account page on show painted whole again.
void page_repaint(benchmark::State& state) {
  world->shell.app->navigate(world->ui(), "account");
  world->shell.world.settle();
  for (int i = 0; i < 30; ++i) (void)world->frame();
  for (auto _ : state) {
    dori_bench::forget_kept_pixels(world->ui(), world->shell.handles.window);
    world->paint(world->shell.handles.window, true);
  }
}

// From the click on "My profile" until the world tiles are in: the slowest
// frame (pulse, layout and paint) of the way, in milliseconds, for the
// first visit (fonts and pictures of the page not yet drawn once) and for
// the visits after it.
void page_worst_frame(benchmark::State& state) {
  double first_ms = -1;
  double warm_ms = 0;
  std::array<double, 3> warm_parts{};
  for (auto _ : state) {
    world->shell.app->navigate(world->ui(), "account");
    const auto tiles_in = [] {
      const auto host = world->shell.handles.content_host;
      return !world->ui().lookup_all(host, ".stat-tile").empty();
    };
    double worst = 0;
    std::array<double, 3> worst_parts{};
    do {
      const std::array<double, 3> parts = world->frame();
      if (parts[0] + parts[1] + parts[2] > worst) {
        worst = parts[0] + parts[1] + parts[2];
        worst_parts = parts;
      }
    } while (!tiles_in());
    if (first_ms < 0) {
      first_ms = worst;
    } else if (worst > warm_ms) {
      warm_ms = worst;
      warm_parts = worst_parts;
    }
    state.PauseTiming();
    world->shell.world.settle();
    // A light page in between: the next visit's frames are the account
    // page's, not a heavy page's fading out.
    world->shell.app->navigate(world->ui(), "settings");
    world->shell.world.settle();
    for (int i = 0; i < 20; ++i) (void)world->frame();
    state.ResumeTiming();
  }
  state.counters["first_visit_ms"] = first_ms;
  state.counters["worst_frame_ms"] = warm_ms;
  worst_frame_ms = warm_ms;
  state.counters["pulse_ms"] = warm_parts[0];
  state.counters["layout_ms"] = warm_parts[1];
  state.counters["paint_ms"] = warm_parts[2];
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  {
    AccountWorld w;
    world = &w;
    benchmark::RegisterBenchmark("window_repaint", window_repaint)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("window_open_to_first_frame", window_open_to_first_frame)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("requests_only", requests_only)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("device_code_to_signed_in", device_code_to_signed_in)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("bare_listing", bare_listing)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("totals_worker", totals_worker)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("page_build", page_build)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("page_repaint", page_repaint)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("page_worst_frame", page_worst_frame)->Unit(benchmark::kMillisecond)->Iterations(8);
    dori_bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.print_ratio("sign-in window, opened to its first frame against a repaint", "window_repaint",
                         "window_open_to_first_frame");
    reporter.print_ratio("device code, click to signed in against its requests made straight", "requests_only",
                         "device_code_to_signed_in");
    reporter.print_ratio("50 worlds, the totals worker against a bare listing", "bare_listing", "totals_worker");
    reporter.print_ratio("account page, built and laid out against a full repaint of it", "page_repaint",
                         "page_build");
    if (worst_frame_ms > 0 && reporter.seconds("page_repaint") > 0) {
      const double repaint_ms = reporter.seconds("page_repaint") * 1000;
      std::printf("account page, its worst frame (%.2f ms) takes %.2fx the time of a full repaint of it (%.2f ms)\n",
                  worst_frame_ms, worst_frame_ms / repaint_ms, repaint_ms);
    }
    world = nullptr;
  }
  benchmark::Shutdown();
  return 0;
}
