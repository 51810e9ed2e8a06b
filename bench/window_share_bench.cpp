// What auras, the backdrop and the sale card cost in the launcher's real
// window (run under Xvfb, as `xvfb-run -a -s "-screen 0 1920x1080x24"
// build-bench/bench/dori_window_share_bench`): the process's processor time
// over the 20 s after a mouse move (the render gate open all the while), as
// a share of one core, with the UI thread's and the render worker's
// ("dori-3d") parts and the frames painted. The cases: the advent reward
// reveal of an aura left open; Home wearing the hologram aura; Home over
// the "sunset" scene and over an own picture; a plain page (the Library)
// over the snow and the sakura scenes; the sale card left open over Home
// and over the Library; the world game over the whole window, playing and
// under its pause menu, and so snake and blockfall (played with a key
// every half second: snake turning round a loop, blockfall shifting and
// turning its pieces, Space for a new round).
// Home's cases show the signed-in player's figure; the baseline is one core
// over the same wall span, and Home over "sunset" what the figure costs
// with a scene behind it. The atlas the auras cut their sprites from is the
// shipped one.

#include <benchmark/benchmark.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "dori/core/data/auras.hpp"
#include "dori/core/json.hpp"
#include "dori/launcher/app/account.hpp"
#include "dori/launcher/app/start.hpp"
#include "dori/launcher/screens/advent/calendar.hpp"
#include "dori/launcher/screens/cosmetics/figure_maker.hpp"
#include "dori/launcher/screens/home/arcade/card.hpp"
#include "dori/launcher/screens/home/player.hpp"
#include "dori/launcher/screens/store/sale/check.hpp"
#include "dori/launcher/shell/nav_rail.hpp"
#include "dori/testsupport/fake_clock.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/ui/app/watchdog.hpp"
#include "dori/ui/glass/backdrop.hpp"
#include "dori/ui/image.hpp"
#include "dori/ui/scene3d/view.hpp"
#include "dori/world/arcade/ui/hit_test.hpp"
#include "live/live_shell.hpp"
#include "live/real_arcade.hpp"
#include "live_launcher.hpp"
#include "thread_cpu.hpp"

namespace {

namespace testing = dori_launcher::testing;
namespace advent = dori_launcher::screens::advent;
using dori::testsupport::Reply;
using dori_ui::node::NodeId;
using dori_ui::ui::Ui;

// The cases run one after the other in this process: a closed window's
// deadline may not end it.
[[maybe_unused]] const dori_ui::app::QuitWatchdog kReplaced = dori_ui::app::set_quit_watchdog(nullptr);

constexpr auto kSpan = std::chrono::seconds(20);
constexpr std::int64_t kWorldSeed = 12345;

enum class Case {
  AdventReveal,
  HomeAura,
  HomeSunset,
  HomePicture,
  PlainSnow,
  PlainSakura,
  SaleCard,
  SaleOverLibrary,
  ArcadePlaying,
  ArcadePaused,
  SnakePlaying,
  SnakePaused,
  BlocksPlaying,
  BlocksPaused
};

bool arcade_case(Case c) { return c >= Case::ArcadePlaying; }

// The mini game a case plays, with the keys it is played with (a key
// every half second, round and round); none for the world game.
std::optional<std::uint64_t> mini_game(Case c) {
  if (c == Case::SnakePlaying || c == Case::SnakePaused) return dori_world::arcade::kSnake;
  if (c == Case::BlocksPlaying || c == Case::BlocksPaused) return dori_world::arcade::kBlocks;
  return std::nullopt;
}

const std::vector<std::string>& play_keys(std::uint64_t game) {
  static const std::vector<std::string> snake{"Down", "Left", "Up", "Right", "Down", "Left", "Up", "Right", "space"};
  static const std::vector<std::string> blocks{"Left", "Up", "Right", "Right", "Up", "Left", "space"};
  return game == dori_world::arcade::kSnake ? snake : blocks;
}

std::string skin_bytes() {
  const auto png = dori_launcher::screens::figure::default_skin().png;
  return std::string(png->begin(), png->end());
}

// The calendar on December 12: door 12 today, holding the hologram aura.
dori_core::Json december(bool opened) {
  dori_core::Json days = dori_core::Json::array();
  for (int d = 1; d <= 24; ++d) {
    days.push_back({{"day", d}, {"state", d < 12 ? "missed" : d > 12 ? "locked" : opened ? "opened" : "today"}});
  }
  return {{"running", true}, {"today", 12}, {"year", 2026}, {"openedToday", opened}, {"days", days}};
}

bool advent_page_shows(Ui& u) {
  const advent::PagePtr page = advent::current_page();
  return page && u.live(page->root) && u.node(page->root)->opacity >= 1;
}

// A 1920 x 1080 picture of soft bands, written where the player's own
// backdrop picture is kept.
std::filesystem::path own_picture(const std::filesystem::path& folder) {
  std::vector<std::uint32_t> pixels(std::size_t{1920} * 1080);
  for (std::size_t y = 0; y < 1080; ++y) {
    for (std::size_t x = 0; x < 1920; ++x) {
      pixels[y * 1920 + x] = 0xFF000000u | static_cast<std::uint32_t>(x * 255 / 1920) << 16 |
                             static_cast<std::uint32_t>(y * 255 / 1080) << 8 | 0x60;
    }
  }
  const auto png = dori_ui::image::Image::from_argb(1920, 1080, pixels)->encode_png();
  const std::filesystem::path path = folder / "own-backdrop.png";
  dori::testsupport::write_file(path, std::string(png->begin(), png->end()));
  return path;
}

bool scene_shows(Ui& u, const std::string& scene) {
  const auto b = dori_ui::glass::backdrop::current(u);
  if (!b || b->scene() != scene) return false;
  const dori_ui::node::Node* n = u.node(b->layers().base);
  const auto* view = n ? n->kind.get<dori_ui::node::ImageViewData>() : nullptr;
  return view && view->image.has_value();
}

bool picture_shows(Ui& u) {
  const auto b = dori_ui::glass::backdrop::current(u);
  if (!b) return false;
  const dori_ui::node::Node* n = u.node(b->layers().picture);
  const auto* view = n ? n->kind.get<dori_ui::node::ImageViewData>() : nullptr;
  return n && n->visible && view && view->image.has_value();
}

// Home's figure wears its aura: the 3-D picture between the aura's two canvases.
bool aura_shows(Ui& u) {
  const std::optional<NodeId> figure = dori_launcher::screens::home_player::is_showing(u);
  if (!figure) return false;
  for (const NodeId n : u.lookup_all(*figure, "StackPane")) {
    if (dori_ui::scene3d::view::viewer_handle_of(u, n) && u.children(n).size() == 3) return true;
  }
  return false;
}

// Brings the case's window to the state it measures; false when it never came.
bool set_up(Case c, testing::LiveShell& shell, const dori_ui::app::Wake& wake, const std::string& window) {
  using testing::on_ui;
  using testing::until_on_ui;
  const auto show_scene = [&](std::string scene, std::optional<std::filesystem::path> picture) {
    return on_ui(wake, [&](Ui& u) {
      dori_launcher::app::app()->shell_handles().backdrop->show(u, scene, picture, 0.3, 0.35, true);
    });
  };
  switch (c) {
    case Case::AdventReveal: {
      if (!on_ui(wake, [](Ui& u) {
            dori_launcher::app::app()->net()->core->token->set("session-1");
            testing::sign_in_steve();
            dori_launcher::app::refresh_for_account(dori_launcher::app::app(), u, false);
            advent::show_from_home(u, true);
          })) {
        return false;
      }
      if (!until_on_ui(wake, advent_page_shows)) return false;
      testing::click_at_rest(wake, window, [](Ui& u) {
        for (const NodeId cell : u.children(advent::current_page()->grid)) {
          if (testing::find_text(u, cell, "OPEN")) return cell;
        }
        return NodeId{};
      });
      testing::click_at_rest(wake, window, [](Ui& u) {
        const std::vector<NodeId> layers = u.children(advent::current_page()->card);
        if (layers.size() < 4 || !testing::find_text(u, layers.back(), "CLICK THE PRESENT")) return NodeId{};
        return u.children(layers.back())[3];
      });
      return until_on_ui(wake, [](Ui& u) {
        const advent::PagePtr page = advent::current_page();
        return page && testing::find_text(u, u.children(page->card).back(), "Awesome!").has_value();
      });
    }
    case Case::HomeAura:
      return until_on_ui(wake, aura_shows);
    case Case::HomeSunset:
      return until_on_ui(wake, [](Ui& u) { return scene_shows(u, "sunset"); });
    case Case::HomePicture:
      return show_scene("sunset", own_picture(shell.world().home.data_dir())) && until_on_ui(wake, picture_shows);
    case Case::PlainSnow:
    case Case::PlainSakura: {
      const std::string scene = c == Case::PlainSnow ? "snow" : "sakura";
      if (!show_scene(scene, std::nullopt) || !until_on_ui(wake, [&](Ui& u) { return scene_shows(u, scene); })) {
        return false;
      }
      dori_bench::click_rail(wake, window, "library");
      return until_on_ui(wake, [](Ui& u) {
        const auto b = dori_ui::glass::backdrop::current(u);
        return b && b->plain_mode() && u.node(b->layers().plain)->opacity >= 1 &&
               !testing::finite_motion_under(u, dori_launcher::app::app()->shell_handles().window_root);
      });
    }
    case Case::SaleCard:
    case Case::SaleOverLibrary:
      if (c == Case::SaleOverLibrary) {
        dori_bench::click_rail(wake, window, "library");
        if (!until_on_ui(wake, [](Ui& u) {
              return !testing::finite_motion_under(u, dori_launcher::app::app()->shell_handles().window_root);
            })) {
          return false;
        }
      }
      if (!on_ui(wake, [](Ui& u) {
            dori_launcher::screens::store::sale::detail::forget_check_run();
            dori_launcher::screens::store::sale::check(dori_launcher::app::app(), u);
          })) {
        return false;
      }
      return until_on_ui(wake, [](Ui& u) {
        return !u.lookup_all(dori_launcher::app::app()->shell_handles().window_root, ".sale-layer").empty();
      });
    case Case::ArcadePlaying:
    case Case::ArcadePaused:
    case Case::SnakePlaying:
    case Case::SnakePaused:
    case Case::BlocksPlaying:
    case Case::BlocksPaused: {
      // W opens the world game over the window; the opening squares end.
      testing::press_w(window);
      if (!until_on_ui(wake, testing::card_over_window) ||
          !testing::until_arcade(wake, [](dori_world::arcade::Arcade& a) {
            return a.clock > 1.0 && a.shared.progress < 0;
          })) {
        return false;
      }
      if (const std::optional<std::uint64_t> game = mini_game(c)) {
        // The mini game's squares end; its first key starts it.
        if (!on_ui(wake, [&](Ui& u) {
              testing::real_arcade()->select_game(*game);
              dori_launcher::screens::home::arcade::pump(u);
            }) ||
            !testing::until_arcade(wake, [&](dori_world::arcade::Arcade& a) {
              return a.game == *game && a.shared.progress < 0;
            })) {
          return false;
        }
        testing::xdotool({"key", "Right"});
        if (c == Case::SnakePlaying || c == Case::BlocksPlaying) return true;
      } else if (c == Case::ArcadePlaying) {
        // The player walks right all the while through the world of one
        // seed, so that runs compare: a held key is play.
        if (!on_ui(wake, [](Ui&) { testing::real_arcade()->world.reset(kWorldSeed); })) return false;
        testing::xdotool({"keydown", "d"});
        return true;
      }
      testing::xdotool({"key", "Escape"});
      return testing::until_arcade(wake, [](dori_world::arcade::Arcade& a) {
        return a.ui.pause_open && !dori_world::arcade::ui::panel_popping(a.ui);
      });
    }
  }
  return false;
}

std::int64_t thread_ns(const std::set<int>& tids) { return dori_bench::cpu_of(tids); }

void window_share(benchmark::State& state, Case c, const char* name) {
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("no X display (run under xvfb-run)");
    return;
  }
  for (auto _ : state) {
    // December 12, for the calendar's door; the rest does not mind the day.
    dori::testsupport::WallClockFrom clock{dori::testsupport::local_noon(2026, 12, 12)};
    advent::mark_auto_opened("");
    dori_launcher::app::detail::set_first_run(false);
    testing::ProbePort probe;
    testing::LiveShell shell(probe.address());
    // The auras cut their sprites from the shipped atlas.
    std::filesystem::copy(std::filesystem::path(DORI_BENCH_RESOURCES_DIR) / "aura",
                          shell.world().resources.path() / "aura", std::filesystem::copy_options::recursive);
    auto& server = shell.world().server;
    server.route("GET", "/v1/discord/status", Reply::json(R"({"linked":false})"));
    server.route("GET", "/minecraft/profile",
                 Reply::json(R"({"skins":[{"state":"ACTIVE","url":")" + server.url("/skin.png") +
                             R"(","variant":"CLASSIC"}]})"));
    server.route("GET", "/skin.png", Reply::text(skin_bytes()));
    server.route("GET", "/v1/store/wallet", Reply::json(R"({"balance":300,"owned":["aura_hologram"]})"));
    server.route("GET", "/v1/advent", Reply::json(december(false).dump()));
    dori_core::Json opened = december(true);
    opened["reward"] = {{"type", "item"}, {"itemType", "aura"}, {"id", "aura_hologram"}, {"day", 12},
                        {"name", "Hologram"}};
    server.route("POST", "/v1/advent/open", Reply::json(opened.dump()));
    const std::int64_t until = dori::clock::now_millis() + 50LL * 3'600'000;
    server.route("GET", "/v1/store/catalog",
                 Reply::json(c != Case::SaleCard && c != Case::SaleOverLibrary ? std::string(R"({"items":[]})")
                                                 : R"({"currency":"EUR","checkoutEnabled":true,"items":[],
        "coinPacks":[{"id":"p1","coins":1000,"bonus":250,"price":19.99,"fullPrice":39.98}],
        "sale":{"id":"bench-sale","name":"Bench sale","percent":50,"active":true,"coins":true,"until":)" +
                                                       std::to_string(until) + "}}"));
    if (c == Case::HomeAura) {
      (void)dori_core::data::auras::set_equipped(shell.world().env(), std::string("hologram"));
    }
    double process = 0, ui = 0, worker = 0;
    std::uint64_t frames = 0;
    bool shown = false;
    bool still_open = true;
    shell.run([&](const dori_ui::app::Wake& wake, const std::string& window) {
      if (c != Case::AdventReveal) {
        testing::on_ui(wake, [](Ui& u) {
          dori_launcher::app::app()->net()->core->token->set("session-1");
          testing::sign_in_steve();
          dori_launcher::app::refresh_for_account(dori_launcher::app::app(), u, false);
        });
      }
      shown = set_up(c, shell, wake, window);
      if (!shown) return;
      // Input: the gate stays open over the whole span.
      testing::xdotool({"mousemove", "--window", window, "5", "300"});
      testing::xdotool({"mousemove", "--window", window, "6", "301"});
      std::uint64_t painted = 0;
      testing::on_ui(wake, [&](Ui& u) { painted = u.paint_frames(); });
      const std::set<int> ui_thread{static_cast<int>(::getpid())};
      const std::set<int> render = dori_bench::threads_named("dori-3d");
      const double cpu0 = testing::process_cpu_seconds();
      const std::int64_t ui0 = thread_ns(ui_thread), worker0 = thread_ns(render);
      const auto start = std::chrono::steady_clock::now();
      if (const std::optional<std::uint64_t> game = mini_game(c);
          game && (c == Case::SnakePlaying || c == Case::BlocksPlaying)) {
        const std::vector<std::string>& keys = play_keys(*game);
        for (std::size_t i = 1; std::chrono::steady_clock::now() + std::chrono::milliseconds(500) < start + kSpan; ++i) {
          std::this_thread::sleep_until(start + i * std::chrono::milliseconds(500));
          testing::xdotool({"key", keys[i % keys.size()]});
        }
      }
      std::this_thread::sleep_until(start + kSpan);
      const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      process = (testing::process_cpu_seconds() - cpu0) / seconds;
      ui = static_cast<double>(thread_ns(ui_thread) - ui0) / 1e9 / seconds;
      // The worker may have started during the span.
      const std::set<int> render_after = dori_bench::threads_named("dori-3d");
      worker = static_cast<double>(thread_ns(render_after) - (render == render_after ? worker0 : 0)) / 1e9 / seconds;
      testing::on_ui(wake, [&](Ui& u) {
        frames = u.paint_frames() - painted;
        if (arcade_case(c)) still_open = testing::card_over_window(u);
      });
    });
    if (!shown) {
      state.SkipWithError("the case's window never showed its state");
      return;
    }
    state.counters["process_cores"] = process;
    state.counters["ui_cores"] = ui;
    state.counters["dori3d_cores"] = worker;
    state.counters["frames"] = static_cast<double>(frames);
    if (!still_open) state.SkipWithError("the arcade closed itself during the span");
    std::printf("%s: %.1f %% of a core over 20 s (UI %.1f %%, dori-3d %.1f %%), %llu frames painted\n",
                name, process * 100, ui * 100, worker * 100, static_cast<unsigned long long>(frames));
  }
}

BENCHMARK_CAPTURE(window_share, advent_reveal, Case::AdventReveal, "advent_reveal")->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(window_share, home_aura, Case::HomeAura, "home_aura")->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(window_share, home_sunset, Case::HomeSunset, "home_sunset")->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(window_share, home_picture, Case::HomePicture, "home_picture")->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(window_share, plain_snow, Case::PlainSnow, "plain_snow")->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(window_share, plain_sakura, Case::PlainSakura, "plain_sakura")->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(window_share, sale_card, Case::SaleCard, "sale_card")->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(window_share, sale_over_library, Case::SaleOverLibrary, "sale_over_library")
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(window_share, arcade_playing, Case::ArcadePlaying, "arcade_playing")
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(window_share, arcade_paused, Case::ArcadePaused, "arcade_paused")->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(window_share, snake_playing, Case::SnakePlaying, "snake_playing")->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(window_share, snake_paused, Case::SnakePaused, "snake_paused")->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(window_share, blocks_playing, Case::BlocksPlaying, "blocks_playing")->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(window_share, blocks_paused, Case::BlocksPaused, "blocks_paused")->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
