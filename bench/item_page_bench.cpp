// The kill-effect item page in the 1240 x 790 shell of the start tests, a
// signed-in player with a wallet: the page's build, layout and first paint,
// and one frame of its card (the effect stepped, its three layers painted
// and the window repainted), each against a full repaint of the page in the
// same run; 200 openings and leavings in a row with the live nodes,
// animations and resident memory before and after.

#include <benchmark/benchmark.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "dori/core/data/kill_fx.hpp"
#include "dori/launcher/screens/store/item_pages.hpp"
#include "dori/net/social/store.hpp"
#include "dori/ui/aura_fx/kill_fx_card.hpp"
#include "item_page_shell.hpp"
#include "ratio_reporter.hpp"

namespace {

namespace item_pages = dori_launcher::screens::store::item_pages;

constexpr int kOpenings = 200;

struct PageWorld : dori_bench::ItemPageShell {
  dori_core::data::kill_fx::KillEffect effect;
  std::uint64_t now = 1'000'000'000;

  PageWorld() {
    effect = *dori_core::data::kill_fx::find(shell.app->env(), "phoenix");
    effect.in_store = true;
  }
  void open() {
    item_pages::show_kill_fx(shell.app, ui(), effect);
    shell.settle_motion();
  }
  std::shared_ptr<dori_ui::aura_fx::KillFxCard> card() {
    const auto stages = ui().lookup_all(shell.shown_page(), ".cape-stage");
    return ui().data_of<dori_ui::aura_fx::KillFxCard>(ui().children(stages.at(0)).at(0));
  }
};

PageWorld* world = nullptr;

void page_repaint(benchmark::State& state) {
  world->open();
  world->full_repaints(state);
}

// The page's build, the content swap, its layout and paint.
void open_to_first_frame(benchmark::State& state) {
  world->open();
  for (auto _ : state) {
    item_pages::show_kill_fx(world->shell.app, world->ui(), world->effect);
    world->ui().layout();
    world->paint(false);
  }
  world->shell.settle_motion();
}

// One 33 ms step of the running card and the window's repaint.
void card_frame(benchmark::State& state) {
  world->open();
  const auto card = world->card();
  for (auto _ : state) {
    world->now += 33'000'000;
    dori_ui::aura_fx::card_frame(world->ui(), *card, world->now);
    world->paint(false);
  }
}

void openings_200(benchmark::State& state) {
  world->openings(state, kOpenings,
                  [] { item_pages::show_kill_fx(world->shell.app, world->ui(), world->effect); });
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  {
    PageWorld w;
    world = &w;
    benchmark::RegisterBenchmark("page_repaint", page_repaint)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("open_to_first_frame", open_to_first_frame)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("card_frame", card_frame)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("openings_200", openings_200)->Unit(benchmark::kMillisecond)->Iterations(3);
    dori_bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.print_ratio("Kill-effect page, open to the first frame against a full repaint of the page",
                         "page_repaint", "open_to_first_frame");
    reporter.print_ratio("Kill-effect page, a card frame against a full repaint of the page", "page_repaint",
                         "card_frame");
    world = nullptr;
  }
  benchmark::Shutdown();
  return 0;
}
