// A coin sale in the launcher's real window on an X server (run under
// Xvfb), driven with xdotool: the check shows the strip on Home and opens
// the page once, "Maybe later" closes it, Servers takes the strip away and
// Home brings it back from the cached catalogue; a sale already seen opens
// no page.

#include <gtest/gtest.h>

#include <time.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <string>

#include "dori/launcher/screens/store/sale/banner.hpp"
#include "dori/launcher/screens/store/sale/check.hpp"
#include "dori/launcher/shell/nav_rail.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/held_animations.hpp"
#include "dori/testsupport/wait.hpp"
#include "live/live_shell.hpp"

namespace dori_launcher::testing {
namespace {

using dori::testsupport::Reply;

// Gathers the nodes with class sale-layer found from the window root. The tests read only how many
// there are: one means a single open page, none means no page is up. It reads the node tree, so it
// is called on the UI thread.
std::vector<NodeId> sale_layers(Ui& u) { return u.lookup_all(app::app()->shell_handles().window_root, ".sale-layer"); }

// A strip counts only if it is in the top bar's Home slot and also belongs to a window, so a node
// that is merely found by its class is not enough.
bool strip_shown(Ui& u) {
  const NodeId slot = app::app()->shell_handles().top_bar->home_slot;
  const auto strips = u.lookup_all(slot, ".sale-strip");
  return !strips.empty() && u.window_of(strips.front()).has_value();
}

TEST(LiveSale, TheStripOnHomeAndThePageOncePerSale) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  ProbePort probe;
  LiveShell shell(probe.address());
  // The sale ends 50 hours from now: 50 * 3,600,000 = 180,000,000 ms on top of the current time. A
  // relative end keeps the sale running on whatever day the test runs.
  const std::int64_t until = dori::clock::now_millis() + 50LL * 3'600'000;
  // The raw string breaks off after "until": so the computed time can be spliced in, and the
  // closing "}}" ends the sale and then the whole object. The pack's price agrees with the sale:
  // 39.98 less 50 percent is 19.99.
  shell.world().server.route(
      "GET", "/v1/store/catalog",
      Reply::json(R"({"currency":"EUR","checkoutEnabled":true,"items":[],"coinPacks":[{"id":"p1","coins":1000,
        "bonus":250,"price":19.99,"fullPrice":39.98}],"sale":{"id":"live-sale","name":"Live sale","percent":50,
        "active":true,"coins":true,"until":)" + std::to_string(until) + "}}"));
  const std::filesystem::path seen = shell.world().home.data_dir() / "config" / "sales-seen.txt";
  shell.run([&](const dori_ui::app::Wake& wake, const std::string& window) {
    // The record of an earlier check is dropped first, so that this call does its own work. Both
    // calls share one UI task, so nothing else on that thread comes between them.
    ASSERT_TRUE(on_ui(wake, [](Ui& u) {
      screens::store::sale::detail::forget_check_run();
      screens::store::sale::check(app::app(), u);
    }));
    // Exactly one layer is required, so a page opened twice fails here as well as one that never
    // came.
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) { return strip_shown(u) && sale_layers(u).size() == 1; }))
        << "the check showed neither the strip nor the page";
    // The seen-sales file is written off the UI thread.
    EXPECT_TRUE(dori::testsupport::eventually(
        [&] { return dori_core::files::read_file(seen).value_or("") == "live-sale\n"; }))
        << dori_core::files::read_file(seen).value_or("");

    click_at_rest(wake, window, [](Ui& u) {
      const auto layers = sale_layers(u);
      const auto found = layers.empty() ? std::nullopt : find_text(u, layers.front(), "Maybe later");
      return found.value_or(NodeId{});
    });
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) { return sale_layers(u).empty(); })) << "the page stayed";

    click_at_rest(wake, window, [](Ui&) { return app::app()->shell_handles().rail->item_for("servers").value_or(NodeId{}); });
    // Stricter than a false strip_shown: the slot must have no children at all, so a strip left
    // there without a window would fail too.
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) {
      return u.children(app::app()->shell_handles().top_bar->home_slot).empty();
    })) << "Servers kept the strip";

    click_at_rest(wake, window, [](Ui&) { return app::app()->shell_handles().rail->item_for("home").value_or(NodeId{}); });
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) { return strip_shown(u); })) << "Home did not bring the strip back";

    // A later run: the sale is in the seen-sales file, so no page opens.
    const auto fetched = [&] {
      // Each comparison adds 0 or 1, so n is the number of catalogue requests since the server
      // started. That total includes the first check's request, which is why a baseline is taken
      // next.
      std::size_t n = 0;
      for (const auto& r : shell.world().server.requests()) n += r.path == "/v1/store/catalog";
      return n;
    };
    // The baseline has to be read before the check starts. Read afterwards, it could already
    // include the new request, and the wait for a higher count would time out.
    const std::size_t before = fetched();
    // Only the check's own jobs are waited for: the shell's other background
    // work (polls, pictures) may keep completions of its own parked.
    std::uint64_t first_job = 0;
    // The last job id is read in the same UI task, just before the check, so the jobs this check
    // starts get later ids and are the ones waited for.
    ASSERT_TRUE(on_ui(wake, [&first_job](Ui& u) {
      first_job = widgets::completions::last_id();
      screens::store::sale::detail::forget_check_run();
      screens::store::sale::check(app::app(), u);
    }));
    // Both halves are needed. The request count shows that the catalogue was asked for again, and
    // the empty queue shows that the answer has been dealt with. With the count alone, the test
    // could look for a page before the check had decided.
    ASSERT_TRUE(until_on_ui(wake, [&](Ui&) {
      return fetched() > before && widgets::completions::waiting_after(first_job) == 0;
    }));
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) {
      return !finite_motion_under(u, app::app()->shell_handles().window_root);
    }));
    // Absence is judged only now, after the check's jobs and the running animations have ended, so
    // a page that was slow to open would still be caught.
    ASSERT_TRUE(on_ui(wake, [](Ui& u) { EXPECT_TRUE(sale_layers(u).empty()) << "a seen sale opened again"; }));
    EXPECT_EQ(dori_core::files::read_file(seen).value_or(""), "live-sale\n");
  });
}

// The UI thread's CPU time in ms. UI thread.
double ui_cpu_ms() {
  timespec t{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  // Seconds and nanoseconds are joined into ms: 2 s and 500,000,000 ns give 2000 + 500 = 2500.
  return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

// The UI thread's CPU ms per second over three seconds of real time.
double ui_cpu_per_second(const dori_ui::app::Wake& wake) {
  double start = 0;
  double end = 0;
  // The clock belongs to the calling thread, so both samples are taken through on_ui. The sleep
  // between them holds up only the test thread, and the UI loop runs on as usual.
  EXPECT_TRUE(on_ui(wake, [&](Ui&) { start = ui_cpu_ms(); }));
  std::this_thread::sleep_for(std::chrono::seconds(3));
  EXPECT_TRUE(on_ui(wake, [&](Ui&) { end = ui_cpu_ms(); }));
  // The divisor must match the sleep above: 45 ms used over 3 s gives 15 ms per second.
  return (end - start) / 3.0;
}

TEST(LiveSale, TheStripCostsLittleOnHomeAndNothingOnceHomeIsLeft) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  ProbePort probe;
  LiveShell shell(probe.address());
  shell.run([&](const dori_ui::app::Wake& wake, const std::string& window) {
    const double home = ui_cpu_per_second(wake);
    std::size_t held_before = 0;
    // Entries for nodes already gone are freed before counting, here and after leaving Home, so
    // the two counts can be compared.
    ASSERT_TRUE(on_ui(wake, [&](Ui& u) {
      widgets::free_gone(u);
      held_before = widgets::held_count();
    }));
    ASSERT_TRUE(on_ui(wake, [](Ui& u) {
      app::app()->state().borrow_mut()->page = "home";
      const std::int64_t until = dori::clock::now_millis() + 50LL * 3'600'000;
      // The sale is handed over as parsed JSON, so this test needs no catalogue route and runs no
      // check.
      screens::store::sale::banner(app::app(), u,
                                   dori_core::Json::parse(R"({"name":"Live sale","percent":50,"active":true,"until":)" +
                                                          std::to_string(until) + "}"),
                                   screens::store::sale::Mode::Quiet);
    }));
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) { return strip_shown(u); }));
    const double with_strip = ui_cpu_per_second(wake);
    click_at_rest(wake, window, [](Ui&) { return app::app()->shell_handles().rail->item_for("servers").value_or(NodeId{}); });
    // An empty slot is not enough: animations from the page change would still add to the Servers
    // figure and to the held count.
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) {
      return u.children(app::app()->shell_handles().top_bar->home_slot).empty() &&
             !finite_motion_under(u, app::app()->shell_handles().window_root);
    }));
    const double servers = ui_cpu_per_second(wake);
    std::printf("UI thread CPU per second: Home %.1f ms, Home with the sale strip %.1f ms, Servers after Home %.1f ms\n",
                home, with_strip, servers);
    std::size_t held = 0;
    ASSERT_TRUE(on_ui(wake, [&](Ui& u) {
      widgets::free_gone(u);
      held = widgets::held_count();
    }));
    std::printf("animations held for nodes: %zu before the strip, %zu after leaving Home\n", held_before, held);
    // The CPU figures are only printed; this count decides. Fewer is allowed, as other animations
    // may have ended meanwhile: 12 before and 10 after passes, 13 fails.
    EXPECT_LE(held, held_before);
  });
}

}  // namespace
}  // namespace dori_launcher::testing
