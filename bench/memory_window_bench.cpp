// The launcher's resident memory in its real window (run under Xvfb, as
// `xvfb-run -a -s "-screen 0 1920x1080x24" build-bench/bench/dori_memory_window_bench`),
// signed in with a skin, as a player's window holds it: Home 10 s after it
// was shown, then a click on the rail's Store, Home, Locker and Home again,
// each read 10 s after the click, so the loop has given back what the frames
// kept (it does after five quiet seconds). The resident set and its
// anonymous part (the heap, the frames' buffers) are printed every second
// of each span, with the most each span held. The launcher runs in the
// bench's process, with the launcher's own allocator setting: the figures
// are the process's, against the same process's Home; the last line is what
// Store and Locker left behind. The same walk started signed in (`signed_in`)
// is the baseline of the sign-in (`signed_out`): its Home after the same
// click shows what the sign-in kept. What one walk left in the process
// stays for the next: compare them each in a process of its own
// (`--benchmark_filter=signed_in`). After a click the pointer rests on the
// window and Home's figure plays (a start's untouched window plays nothing):
// a span that ends within five seconds of its last frame holds the
// window's still part as well.

#include <benchmark/benchmark.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "dori/testsupport/scoped_env.hpp"
#include "dori/ui/app/purge.hpp"
#include "dori/ui/app/watchdog.hpp"
#include "live/live_shell.hpp"
#include "live/saved_account.hpp"
#include "live_launcher.hpp"
#include "memory_peak.hpp"

namespace {

namespace testing = dori_launcher::testing;
using dori_ui::ui::Ui;

// The pages are clicked one after the other in this process: a closed
// window's deadline may not end it.
[[maybe_unused]] const dori_ui::app::QuitWatchdog kReplaced = dori_ui::app::set_quit_watchdog(nullptr);

constexpr int kSpanSeconds = 10;

double mib(long kib) { return static_cast<double>(kib) / 1024.0; }

struct Span {
  std::string name;
  double resident = 0, anonymous = 0;  // at its end
  double most = 0;                     // the most resident in the span
  double trimmed = 0;                  // resident once the heap's free pages went back, after the span
};

// Reads the process every second for the span; prints the readings. Then
// the heap's free pages go back (on the UI thread, as the loop gives them
// back), to tell what the process holds from what its heap kept free.
Span watch(const dori_ui::app::Wake& wake, const std::string& name) {
  Span span{name};
  std::printf("%-22s resident / anonymous MiB:", name.c_str());
  for (int s = 0; s < kSpanSeconds; ++s) {
    std::this_thread::sleep_for(std::chrono::seconds(1));
    span.resident = mib(dori_bench::resident_kib());
    span.anonymous = mib(dori_bench::detail::status_kib("RssAnon:"));
    span.most = std::max(span.most, span.resident);
    std::printf(" %.0f/%.0f", span.resident, span.anonymous);
  }
  testing::on_ui(wake, [](Ui&) { dori_ui::app::give_back_frame_buffers(); });
  span.trimmed = mib(dori_bench::resident_kib());
  std::printf("; trimmed %.0f\n", span.trimmed);
  std::fflush(stdout);
  return span;
}

void memory_window(benchmark::State& state, bool signed_in) {
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("no X display (run under xvfb-run)");
    return;
  }
  for (auto _ : state) {
    testing::ProbePort probe;
    testing::LiveShell shell(probe.address());
    if (signed_in) testing::save_signed_in_player(shell.world().home.data_dir());
    dori_bench::route_signed_in_player(shell.world().server);
    std::vector<Span> spans;
    shell.run([&](const dori_ui::app::Wake& wake, const std::string& window) {
      spans.push_back(watch(wake, signed_in ? "Home at the start" : "Home, signed out"));
      testing::on_ui(wake, [&](Ui& u) {
        if (!signed_in) testing::sign_in_steve();
        dori_launcher::app::app()->net()->core->token->set("session-1");
        dori_launcher::app::app()->navigate(u, "library");
      });
      dori_bench::click_rail(wake, window, "home");
      spans.push_back(watch(wake, "Home, signed in"));
      for (const char* page : {"store", "home", "locker", "home"}) {
        dori_bench::click_rail(wake, window, page);
        spans.push_back(watch(wake, std::string(page) + " (after a click)"));
      }
    });
    if (spans.size() < 6) {
      state.SkipWithError("the window never went through every page");
      return;
    }
    const Span& home = spans[1];
    std::printf("\n| span | resident MiB | anonymous MiB | most resident MiB | trimmed after |\n|---|---|---|---|---|\n");
    for (const Span& s : spans) {
      std::printf("| %s | %.1f | %.1f | %.1f | %.1f |\n", s.name.c_str(), s.resident, s.anonymous, s.most, s.trimmed);
    }
    std::printf("\nkept after the Store: %+.1f MiB resident (%+.1f anonymous); after the Locker: %+.1f (%+.1f)\n",
                spans[3].resident - home.resident, spans[3].anonymous - home.anonymous,
                spans[5].resident - spans[3].resident, spans[5].anonymous - spans[3].anonymous);
    state.counters["home_signed_in_mib"] = home.resident;
    state.counters["store_kept_mib"] = spans[3].resident - home.resident;
    state.counters["locker_kept_mib"] = spans[5].resident - spans[3].resident;
  }
}

BENCHMARK_CAPTURE(memory_window, signed_out, false)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(memory_window, signed_in, true)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  // The launcher's own allocator setting, as page_tour_bench sets it: a
  // thread of the bench's process that allocates beside another would
  // otherwise get a heap of its own, which the launcher's threads never get.
  dori_ui::app::one_heap_for_all_threads();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
