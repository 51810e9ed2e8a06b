// A coin sale in the main window's shell, headless at 1240 x 790 on a fixed
// wall clock in UTC: the once-per-run check against the loopback catalogue,
// the page's guards and seen-sales file, the strip on Home and the page.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "dori/canvas/gfx/surface.hpp"
#include "dori/core/json.hpp"
#include "dori/core/files/files.hpp"
#include "dori/launcher/app/start.hpp"
#include "dori/launcher/screens/store/coins/page.hpp"
#include "dori/launcher/screens/store/sale/banner.hpp"
#include "dori/launcher/screens/store/sale/check.hpp"
#include "dori/launcher/screens/store/sale/page.hpp"
#include "dori/launcher/screens/store/sale/rules.hpp"
#include "dori/launcher/widgets/held_animations.hpp"
#include "dori/net/social/social.hpp"
#include "dori/net/social/store.hpp"
#include "dori/testsupport/fake_clock.hpp"
#include "dori/testsupport/scoped_env.hpp"
#include "dori/ui/anim/animation.hpp"
#include "dori/ui/event/keyboard.hpp"
#include "dori/ui/event/routing.hpp"
#include "dori/ui/ui/layer_cache.hpp"
#include "dori/ui/render_gate.hpp"
#include "dori/ui/ui/ui.hpp"
#include "paint/paint_fixture.hpp"
#include "start/describe_fixture.hpp"
#include "start/shell_fixture.hpp"

namespace dori_launcher::testing {
namespace {

namespace sale = screens::store::sale;
using dori::testsupport::Reply;
using dori_core::Json;
using dori_ui::node::NodeId;
using dori_ui::ui::Ui;

// 2026-06-10 12:00:00 UTC, a Wednesday.
constexpr std::int64_t kSaleNow = 1'781'092'800'000;
// In milliseconds, as kSaleNow is. Tests give spans as multiples: 50 * kSaleHour is two days and
// two hours, shown as 02 D 02 H on the strip and 2d 02:00:00 on the page.
constexpr std::int64_t kSaleHour = 3'600'000;

// A sale that began an hour before kSaleNow and ends left_ms after it; a negative left_ms gives
// one that has already ended. The id goes into the JSON unescaped, so a caller's "a\\nb" reaches
// the parser as the escape \n and becomes an id with a line break in it.
std::string live_sale(std::int64_t left_ms, const std::string& id = "summer") {
  return R"({"id":")" + id + R"(","name":"Summer sale","percent":50,"active":true,"coins":true,"from":)" +
         std::to_string(kSaleNow - kSaleHour) + R"(,"until":)" + std::to_string(kSaleNow + left_ms) + "}";
}

// Both arguments are raw JSON, not plain text: "null" stands for no sale, and a currency of 5 is a
// number where a string belongs. The pack p2 is the one the page tests expect to be featured: 1000
// coins plus a bonus of 250 shows as 1,250, at 19.99 against 39.98.
std::string with_packs(const std::string& sale_json, const std::string& currency = R"("USD")") {
  return R"({"currency":)" + currency + R"(,"checkoutEnabled":true,"items":[],"coinPacks":[
    {"id":"p1","coins":500,"bonus":0,"price":4.99,"fullPrice":9.98},
    {"id":"p2","coins":1000,"bonus":250,"price":19.99,"fullPrice":39.98},
    {"id":"p3","coins":2000,"bonus":0,"price":19.99,"fullPrice":49.0}],"sale":)" +
         sale_json + "}";
}

// The clock and the time zone are declared before the shell, so they are in place while it is
// built and outlive it when the world is torn down.
struct SaleWorld {
  dori::testsupport::FakeClock clock;
  dori::testsupport::ScopedEnv tz{"TZ", "UTC"};
  BuiltShell shell;

  // `scripted` goes straight to the shell. Tests that want to see the strip's entrance pass false;
  // with true an announced strip stands at its final place from the start, as
  // ReducedMotionAnnouncesWithoutTheEntrance checks.
  explicit SaleWorld(bool scripted = true, ServiceOptions options = {}) : shell(scripted, {}, std::move(options)) {
    clock.drive_from_this_thread();
    clock.set_wall(dori::clock::WallTime(std::chrono::milliseconds(kSaleNow)));
    // The once-per-run mark and the first-run flag belong to the process, not to this world.
    // Without the reset a check made by an earlier test would keep sale::check from fetching here,
    // and a first run would keep the page closed.
    sale::detail::forget_check_run();
    app::detail::set_first_run(false);
    shell.sign_in();
  }
  // Puts the process-wide state back for tests that follow, also those that don't use a SaleWorld.
  ~SaleWorld() {
    sale::detail::forget_check_run();
    app::detail::set_first_run(false);
  }

  Ui& ui() { return shell.ui(); }
  const app::AppPtr& app() { return shell.app; }
  NodeId slot() { return shell.handles.top_bar->home_slot; }
  std::filesystem::path seen_file() { return sale::seen_path(shell.data_dir()); }
  // A missing file reads as "(none)", which keeps it apart from a file that exists but is empty.
  std::string seen() {
    const auto text = dori_core::files::read_file(seen_file());
    return text ? *text : "(none)";
  }
  void serve(const std::string& catalog) { shell.world.server.route("GET", "/v1/store/catalog", Reply::json(catalog)); }
  // Counts what the loopback server really received, so a repeated fetch shows even when its
  // result changes nothing on screen.
  std::size_t catalog_requests() {
    std::size_t n = 0;
    for (const auto& r : shell.world.server.requests()) n += r.path == "/v1/store/catalog";
    return n;
  }
  // The catalogue fetched into the store state, as the store page does.
  void cache(const std::string& catalog) {
    serve(catalog);
    // A failed ASSERT returns from this helper only, not from the test that called it; that is
    // also why the helper must return void. The same holds for open_page.
    ASSERT_TRUE(dori_net::social::store::fetch_catalog(*app()->net()->store));
  }
  // The page asked for, its seen-sales file read and written.
  void open_page(const Json& catalog) {
    sale::page(app(), ui(), catalog);
    ASSERT_TRUE(shell.world.settle());
  }
  // One layer stands for one open sale page, so the size of this list tells whether a page opened
  // and whether a second one did.
  std::vector<NodeId> layers() { return ui().lookup_all(shell.handles.window_root, ".sale-layer"); }
  // An empty NodeId means no strip is in the slot; tests compare against NodeId{}.
  NodeId strip() {
    const auto all = ui().lookup_all(slot(), ".sale-strip");
    return all.empty() ? NodeId{} : all.front();
  }
  // The numbers in the order days, hours, minutes, seconds. A hidden day chip is still listed, so
  // there are four values even for a sale with less than a day left.
  std::vector<std::string> chips() {
    std::vector<std::string> out;
    for (const NodeId v : ui().lookup_all(slot(), ".sale-chip-value")) out.push_back(ui().text(v));
    return out;
  }
  // The day chip is the first of the four; false also when there is no strip at all.
  bool day_chip_shown() {
    const auto chips = ui().lookup_all(slot(), ".sale-chip");
    return !chips.empty() && ui().node(chips.front())->visible;
  }
  // Fixed 16 ms frames until `ms` of animation time passed.
  void run_for(double ms) { shell.world.pulses(static_cast<int>(ms / 16) + 1); }
  // Moves the clock first and then runs the frames, so that the ticks in those frames already read
  // the new time. For 1000 ms that is 1000 / 16 + 1 = 63 frames, or 1008 ms of animation. run_for
  // alone passes animation time without this step of the clock.
  void later(std::int64_t ms) {
    clock.advance(std::chrono::milliseconds(ms));
    run_for(static_cast<double>(ms));
  }
  // Sets the page name directly instead of navigating, so the strip comes from the given JSON
  // alone and no catalogue is requested. The layout at the end gives the nodes bounds, which
  // clicks need.
  void show_banner(const std::string& sale_json, sale::Mode mode = sale::Mode::Quiet) {
    app()->state().borrow_mut()->page = "home";
    sale::banner(app(), ui(), Json::parse(sale_json), mode);
    ui().layout();
  }
  // The move comes first, so the press goes to what lies under that point. Press and release
  // follow at the same place, which makes them one click.
  void click_at(double x, double y) {
    const std::size_t window = shell.handles.window;
    dori_ui::event::handle_pointer_moved(ui(), window, std::pair{x, y});
    dori_ui::event::handle_pointer_button(ui(), window, dori_ui::event::MouseButton::Primary, true, {});
    dori_ui::event::handle_pointer_button(ui(), window, dori_ui::event::MouseButton::Primary, false, {});
  }
  // Bounds are those of the last layout, so it is brought up to date before the centre is taken.
  void click(NodeId node) {
    ui().layout();
    const auto b = ui().bounds_in_scene(node);
    click_at(b.x + b.width / 2, b.y + b.height / 2);
  }
  std::string page_name() { return app()->state().borrow()->page; }
  // Compares the page's function rather than its name, which pins down the screen that is really
  // shown.
  bool coins_shown() { return app()->state().borrow()->page_fn == &screens::store::coins::show; }
  // A dialog over the shell: any layer in the window root covers it.
  NodeId cover() {
    // The caller keeps the node and destroys it to uncover the shell again.
    const NodeId dialog = ui().stack_pane({});
    ui().insert_child(shell.handles.window_root, Ui::kEnd, dialog);
    return dialog;
  }
  // A slot of the animation table can be empty, hence the null test. This counts only what is
  // running now, while animation_records also counts stopped animations that still hold a slot; a
  // leak can show in either number.
  std::size_t running_animations() {
    std::size_t n = 0;
    for (std::size_t i = 0; i < ui().animation_count(); ++i) {
      const auto* a = ui().animation(i);
      n += a && a->state == dori_ui::anim::State::Running;
    }
    return n;
  }
  std::size_t animation_records() {
    std::size_t n = 0;
    for (std::size_t i = 0; i < ui().animation_count(); ++i) n += ui().animation(i) != nullptr;
    return n;
  }
};

TEST(SaleCheck, TheGuardsInTheirOrder) {
  SaleWorld w;
  // The seen-sales file is split at line feeds and its pieces compared exactly. "summer\r\n" holds
  // the piece "summer\r", so the sale "summer" is new and gets appended. "winter\n" ends in an
  // empty piece, so an empty id counts as seen there; with no file it is new and writes just "\n".
  // An id with a line break neither opens nor writes, an unreadable file stays as it is, and
  // "active" must be the boolean true, not a string.
  const struct {
    const char* what;
    std::string catalog;
    std::optional<std::string> file_before;  // none: no file
    bool first_run;
    bool covered;
    bool opens;
    // Compared with seen(), so "(none)" means the guard left no file behind.
    std::string file_after;
  } cases[] = {
      {"first run", with_packs(live_sale(kSaleHour)), std::nullopt, true, false, false, "(none)"},
      {"no sale", with_packs("null"), std::nullopt, false, false, false, "(none)"},
      {"ended", with_packs(live_sale(-1)), std::nullopt, false, false, false, "(none)"},
      {"not active",
       with_packs(R"({"id":"s","active":"true","until":)" + std::to_string(kSaleNow + kSaleHour) + "}"), std::nullopt,
       false, false, false, "(none)"},
      {"covered", with_packs(live_sale(kSaleHour)), std::nullopt, false, true, false, "(none)"},
      {"seen", with_packs(live_sale(kSaleHour)), "winter\nsummer\n", false, false, false, "winter\nsummer\n"},
      {"CR LF is another id", with_packs(live_sale(kSaleHour)), "summer\r\n", false, false, true, "summer\r\nsummer\n"},
      {"not UTF-8", with_packs(live_sale(kSaleHour)), "winter\n\xff\xfe\n", false, false, false, "winter\n\xff\xfe\n"},
      {"empty id, the last piece", with_packs(live_sale(kSaleHour, "")), "winter\n", false, false, false, "winter\n"},
      {"empty id, no file", with_packs(live_sale(kSaleHour, "")), std::nullopt, false, false, true, "\n"},
      {"an id of two lines", with_packs(live_sale(kSaleHour, "a\\nb")), std::nullopt, false, false, false, "(none)"},
      {"first time", with_packs(live_sale(kSaleHour)), std::nullopt, false, false, true, "summer\n"},
  };
  for (const auto& c : cases) {
    // All cases share one world, so each starts from its own file, flag and cover; an id written
    // by the case before would otherwise count as seen.
    std::filesystem::remove(w.seen_file());
    if (c.file_before) dori::testsupport::write_file(w.seen_file(), *c.file_before);
    app::detail::set_first_run(c.first_run);
    // The cover must be there before the page is asked for, since the guard looks at the window as
    // it is then.
    const std::optional<NodeId> dialog = c.covered ? std::optional(w.cover()) : std::nullopt;
    w.open_page(Json::parse(c.catalog));
    EXPECT_EQ(w.layers().size(), c.opens ? 1u : 0u) << c.what;
    EXPECT_EQ(w.seen(), c.file_after) << c.what;
    // An open page is itself a layer in the window root; left there it would cover the shell for
    // the next case and be counted again.
    for (const NodeId layer : w.layers()) w.ui().destroy(layer);
    if (dialog) w.ui().destroy(*dialog);
  }
}

// The same live, unseen sale opens in an ordinary run, so with the demonstration off it is the
// tour alone that keeps it closed.
TEST(SaleCheck, TheTourOpensOnlyItsDemonstrationAndWritesNothing) {
  for (const bool demo : {false, true}) {
    ServiceOptions tour;
    tour.tour.on = true;
    tour.tour.sale = demo;
    SaleWorld w(true, tour);
    w.open_page(Json::parse(with_packs(live_sale(kSaleHour))));
    EXPECT_EQ(w.layers().size(), demo ? 1u : 0u) << demo;
    EXPECT_FALSE(std::filesystem::exists(w.seen_file())) << demo;
  }
}

TEST(SaleCheck, OncePerRunAnnouncesOnHomeAndOpensThePage) {
  // Not scripted, so the strip fades and slides in and the half-way state can be observed below.
  SaleWorld w(false);
  w.app()->state().borrow_mut()->page = "home";
  w.serve(with_packs(live_sale(50 * kSaleHour)));
  sale::check(w.app(), w.ui());
  // The strip enters: seen at the pulse it comes in, since a loaded machine
  // may take longer than the entrance to finish the loads around it.
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return w.strip() != NodeId{}; }));
  // The entrance moves the slot's first child, so its opacity and offset are the ones to read.
  const NodeId root = w.ui().children(w.slot()).front();
  EXPECT_LT(w.ui().node(root)->opacity, 1.0) << "the announcing entrance";
  ASSERT_TRUE(w.shell.world.settle());
  EXPECT_EQ(w.layers().size(), 1u);
  EXPECT_EQ(w.seen(), "summer\n");

  ASSERT_TRUE(w.shell.settle_motion());
  EXPECT_DOUBLE_EQ(w.ui().node(root)->opacity, 1.0);
  EXPECT_DOUBLE_EQ(w.ui().node(root)->translate_y, 0.0);
  // A reconnect: no second fetch, no second announcement.
  sale::check(w.app(), w.ui());
  ASSERT_TRUE(w.shell.world.settle());
  // The server's count proves the second call stopped before the request, not merely that its
  // answer was ignored.
  EXPECT_EQ(w.catalog_requests(), 1u);
  EXPECT_EQ(w.layers().size(), 1u);
}

// The social client's connection coming up, as its listeners hear it: the
// first one of the run shows the strip on Home and the page; a reconnect
// fetches nothing and opens no second page.
TEST(SaleCheck, TheConnectionComingUpShowsTheSaleOnce) {
  SaleWorld w(false);
  w.app()->state().borrow_mut()->page = "home";
  w.serve(with_packs(live_sale(50 * kSaleHour)));
  // Calls the registered listeners directly with a "connected" event, so a connection can come up
  // twice without a real one being made or dropped.
  const auto connected = [&w] {
    const dori_net::social::Event e = dori_net::social::Event::make("connected");
    for (const auto& listener : w.app()->net()->social->event_listeners()) (*listener)(e);
    // The event reaches the window as a posted task, then the check's work.
    ASSERT_TRUE(w.shell.world.pulse_until([&w] {
      // Posted tasks are taken over into the local queue before it is counted; a count of zero
      // before that could mean the event's task had not arrived yet.
      w.ui().stage_posted_tasks();
      return w.ui().local_task_count() == 0;
    }));
    ASSERT_TRUE(w.shell.world.settle());
  };
  connected();
  EXPECT_NE(w.strip(), NodeId{});
  EXPECT_EQ(w.layers().size(), 1u);
  EXPECT_EQ(w.seen(), "summer\n");
  connected();
  EXPECT_EQ(w.catalog_requests(), 1u);
  EXPECT_EQ(w.layers().size(), 1u);
}

TEST(SaleCheck, AFailedFetchOrNoSaleShowsNothing) {
  // One catalogue doesn't parse, the other holds a sale that ended an hour ago. Each gets a new
  // SaleWorld, because the constructor clears the once-per-run mark; in a shared world the second
  // check would not fetch at all.
  for (const std::string& catalog : {std::string("not json"), with_packs(live_sale(-kSaleHour))}) {
    SaleWorld w;
    w.app()->state().borrow_mut()->page = "home";
    w.serve(catalog);
    sale::check(w.app(), w.ui());
    ASSERT_TRUE(w.shell.world.settle());
    EXPECT_EQ(w.strip(), NodeId{}) << catalog;
    EXPECT_TRUE(w.layers().empty()) << catalog;
  }
}

TEST(SaleCheck, WaitsWhileADialogCoversTheShell) {
  SaleWorld w;
  w.serve(with_packs(live_sale(50 * kSaleHour)));
  const NodeId dialog = w.cover();
  sale::check(w.app(), w.ui());
  ASSERT_TRUE(w.shell.world.settle());
  // Long enough for more than one retry to find the dialog still there, so the test shows that
  // waiting goes on and not only that the first try was held back.
  w.run_for(7000);
  EXPECT_TRUE(w.layers().empty());
  w.ui().destroy(dialog);
  w.run_for(3000);
  ASSERT_TRUE(w.shell.world.settle()) << "the seen-sales file read";
  EXPECT_EQ(w.layers().size(), 1u) << "within 3 s of the dialog closing";
  EXPECT_EQ(w.seen(), "summer\n");
}

TEST(SaleCheck, GivesUpAfterAboutTwoMinutes) {
  SaleWorld w;
  const NodeId dialog = w.cover();
  // The last retry: one more wait, then no more.
  sale::open_when_clear(w.ui(), Json::parse(with_packs(live_sale(50 * kSaleHour))), 39);
  // Just over one 3 s wait, with the dialog still up, so the last try meets a covered shell. The
  // 6.1 s after the dialog is gone would hold two more waits, so any further retry would open the
  // page and write the file.
  w.run_for(3100);
  w.ui().destroy(dialog);
  w.run_for(6100);
  EXPECT_TRUE(w.layers().empty());
  EXPECT_FALSE(std::filesystem::exists(w.seen_file()));
}

TEST(SaleBanner, ALiveCountdownTicksEverySecond) {
  SaleWorld w;
  w.show_banner(live_sale(50 * kSaleHour));
  EXPECT_EQ(w.shell.texts_under(w.slot()),
            (std::vector<std::string>{"SUMMER SALE", "50% OFF", "on every coin pack", "ENDS IN", "02", "D", "02", "H",
                                      "00", "M", "00", "S", "Get the deal"}));
  // 50 hours are two days and two hours, so the day chip has something to show; one second later
  // the chips carry over to 02 01 59 59.
  EXPECT_TRUE(w.day_chip_shown());
  w.later(1000);
  EXPECT_EQ(w.chips(), (std::vector<std::string>{"02", "01", "59", "59"}));

  // Leaving Home empties the slot. Without that the next show_banner would keep the strip that is
  // there, with its old end time.
  w.app()->navigate(w.ui(), "servers");
  // The clock already stands one second past kSaleNow, so the extra 1000 ms leave exactly 30
  // minutes: 00 00 30 00.
  w.show_banner(live_sale(30 * 60'000 + 1000));
  EXPECT_FALSE(w.day_chip_shown());
  // Unmanaged as well as invisible, so the hidden chip takes no room in the row.
  EXPECT_FALSE(w.ui().node(w.ui().lookup_all(w.slot(), ".sale-chip").front())->managed);
  EXPECT_EQ(w.chips(), (std::vector<std::string>{"00", "00", "30", "00"}));
}

TEST(SaleBanner, AnUpcomingSaleSaysWhenItStarts) {
  SaleWorld w;
  // The day word follows the calendar, not the hours left. From Wednesday noon, 21 hours lead to
  // 09:00 on Thursday, which is "tomorrow" though less than a day away; 2 hours stay within
  // "today"; four days give the weekday, Sunday.
  const struct {
    std::int64_t from;
    const char* subtitle;
  } cases[] = {{kSaleNow + 21 * kSaleHour, "starts tomorrow on every coin pack"},
               {kSaleNow + 4 * 24 * kSaleHour, "starts Sunday on every coin pack"},
               {kSaleNow + 2 * kSaleHour, "starts today on every coin pack"}};
  for (const auto& c : cases) {
    w.app()->navigate(w.ui(), "servers");
    // The percent is the largest unsigned 64-bit value, far outside 0 to 100, and shows as "0%
    // OFF" instead of a huge or negative number. The sale has neither an id nor "active", and the
    // strip shows it all the same.
    w.show_banner(R"({"name":"x","percent":18446744073709551615,"from":)" + std::to_string(c.from) +
                  R"(,"until":)" + std::to_string(c.from + 50 * kSaleHour) + "}");
    const auto texts = w.shell.texts_under(w.slot());
    // Title, percent, subtitle and label, then four chips of two texts each, then the button: 4 +
    // 8 + 1 = 13. The check comes before the indexing, which would otherwise run past the end of a
    // shorter list.
    ASSERT_EQ(texts.size(), 13u);
    EXPECT_EQ(texts[1], "0% OFF");
    EXPECT_EQ(texts[2], c.subtitle);
    EXPECT_EQ(texts[3], "STARTS IN");
    EXPECT_EQ(texts[12], "See the deals");
  }
}

TEST(SaleBanner, ShownOnceAndClickedOnItsTexts) {
  SaleWorld w;
  w.show_banner(live_sale(50 * kSaleHour));
  const NodeId root = w.ui().children(w.slot()).front();
  // A different end time and an announcement this time, yet the slot still holds the same single
  // node: a second call neither replaces the strip nor adds one.
  w.show_banner(live_sale(2 * kSaleHour), sale::Mode::Announce);
  EXPECT_EQ(w.ui().children(w.slot()), std::vector<NodeId>{root}) << "the flag keeps the strip";

  // Index 1 is the hours chip. Two pixels in from its corner lies padding and no text, so the
  // click there leads nowhere, while the one on its "H" below opens the coins page.
  const NodeId chip = w.ui().lookup_all(w.slot(), ".sale-chip")[1];
  const auto b = w.ui().bounds_in_scene(chip);
  w.click_at(b.x + 2, b.y + 2);
  EXPECT_EQ(w.page_name(), "home") << "a chip's padding";

  w.click(*w.shell.find_text(w.slot(), "H"));
  EXPECT_TRUE(w.coins_shown());
  EXPECT_TRUE(w.ui().children(w.slot()).empty()) << "another page empties the slot";
}

TEST(SaleBanner, TheButtonOpensTheCoinsPageOnce) {
  SaleWorld w;
  w.serve(with_packs(live_sale(50 * kSaleHour)));
  w.show_banner(live_sale(50 * kSaleHour));
  w.click(w.ui().lookup_all(w.slot(), ".sale-button").front());
  EXPECT_TRUE(w.coins_shown());
  ASSERT_TRUE(w.shell.world.settle());
  // show_banner makes no request, so the one counted here comes from the coins page; a click
  // handled twice would load it twice.
  EXPECT_EQ(w.catalog_requests(), 1u) << "one coins load";
}

TEST(SaleBanner, TimersRunOnlyWhileShownAndGoWithTheStrip) {
  SaleWorld w;
  // With the catalogue already in the store state, navigating to Home builds the strip by itself,
  // which the visits below rely on.
  w.cache(with_packs(live_sale(50 * kSaleHour)));
  w.app()->navigate(w.ui(), "home");
  ASSERT_TRUE(w.shell.settle_motion());
  ASSERT_NE(w.strip(), NodeId{});
  // One full visit is made and left before anything is counted, so whatever a first visit creates
  // for good is part of the baseline.
  w.app()->navigate(w.ui(), "servers");
  ASSERT_TRUE(w.shell.settle_motion());
  w.shell.world.past_entrances();
  const std::size_t records = w.animation_records();
  const std::size_t running = w.running_animations();
  const std::size_t held = widgets::held_count();
  const std::size_t nodes = w.ui().live_count();
  // A hundred visits make a small leak plain: a single timer or node left behind by each would
  // raise the counts by 100, far beyond the limits below.
  for (int visit = 0; visit < 100; ++visit) {
    w.app()->navigate(w.ui(), "home");
    w.shell.world.pulses(2);
    ASSERT_NE(w.strip(), NodeId{}) << visit;
    w.app()->navigate(w.ui(), "servers");
    w.shell.world.pulses(2);
  }
  ASSERT_TRUE(w.shell.settle_motion());
  w.shell.world.past_entrances();
  EXPECT_EQ(w.strip(), NodeId{});
  // Nothing of the strips stays: what is left is less than before or the same.
  EXPECT_LE(w.animation_records(), records);
  EXPECT_LE(w.running_animations(), running);
  EXPECT_LE(widgets::held_count(), held);
  EXPECT_LT(w.ui().live_count(), nodes + 25) << "less than one strip more";
}

TEST(SaleBanner, DetachedItsTimersStopAndAttachedTheyRunAgain) {
  SaleWorld w;
  w.show_banner(live_sale(50 * kSaleHour));
  const std::size_t shown = w.running_animations();
  const NodeId root = w.ui().children(w.slot()).front();
  // Detaching takes the strip out of the scene but keeps it alive, unlike leaving the page. Its
  // two timers must stop with it, hence the difference of exactly two, and start again once it is
  // put back.
  w.ui().detach(root);
  EXPECT_EQ(w.running_animations(), shown - 2);
  w.ui().insert_child(w.slot(), Ui::kEnd, root);
  EXPECT_EQ(w.running_animations(), shown);
}

// An idle window ticks no countdown: while the render gate is closed the
// page's countdown and the strip's chips keep their texts and nothing is
// repainted; once it opens again they tick on.
TEST(SaleCountdowns, HoldWhileTheRenderGateIsClosed) {
  // The gate follows the shell's window, which has the focus.
  struct GateOfTheWindow {
    // The gate is one object for the whole process, so it is reset on both sides of the test.
    // Declared before the world, this guard resets it only after the shell is gone.
    GateOfTheWindow() { dori_ui::render_gate::gate() = dori_ui::render_gate::Gate{}; }
    ~GateOfTheWindow() { dori_ui::render_gate::gate() = dori_ui::render_gate::Gate{}; }
  } gate;
  SaleWorld w;
  const std::size_t window = w.shell.handles.window;
  dori_ui::render_gate::gate().window = window;
  w.ui().windows()[window].system_focus = true;
  w.show_banner(live_sale(50 * kSaleHour));
  w.open_page(Json::parse(with_packs(live_sale(50 * kSaleHour))));
  ASSERT_TRUE(w.shell.settle_motion());
  const NodeId countdown = w.ui().lookup_all(w.layers().front(), ".sale-countdown").front();
  // The four chips and the page's countdown in one list, so one comparison covers both timers.
  const auto texts = [&] {
    std::vector<std::string> shown = w.chips();
    shown.push_back(w.ui().text(countdown));
    return shown;
  };
  // Setting `active` alone changes nothing yet; update() works out `effective` from it, and that
  // is what the test checks before it goes on.
  const auto gate_to = [&](bool open) {
    dori_ui::render_gate::gate().active = open;
    dori_ui::render_gate::update(w.ui());
  };
  // A full paint first, so nothing is left to repaint from building the strip and the page. From
  // here on, a repaint_window that returns true means something changed.
  const std::unique_ptr<dori_canvas::gfx::Surface> shown = dori_ui::testing::paint_surface(w.ui(), window);
  gate_to(false);
  ASSERT_FALSE(dori_ui::render_gate::gate().effective);
  const std::vector<std::string> before = texts();
  for (int second = 0; second < 3; ++second) {
    w.later(1000);
    w.ui().layout();
    EXPECT_FALSE(w.ui().repaint_window(window, shown->canvas())) << "a repaint at second " << second;
  }
  EXPECT_EQ(texts(), before);
  gate_to(true);
  w.later(1000);
  EXPECT_NE(texts(), before) << "ticking again";
  // Three seconds passed behind the closed gate and one after it opened: 50 hours less 4 seconds
  // is 2d 01:59:56. The text is worked out from the clock, so the held seconds are caught up at
  // once instead of being counted from where it stopped.
  EXPECT_EQ(w.ui().text(countdown), "ENDS IN 2d 01:59:56");
  EXPECT_EQ(w.chips(), (std::vector<std::string>{"02", "01", "59", "56"}));
}

TEST(SaleBanner, ReducedMotionAnnouncesWithoutTheEntrance) {
  SaleWorld w(true);
  w.show_banner(live_sale(50 * kSaleHour), sale::Mode::Announce);
  // No frame runs between showing the strip and reading it, so these are its starting values; an
  // entrance would begin below full opacity.
  const NodeId root = w.ui().children(w.slot()).front();
  EXPECT_DOUBLE_EQ(w.ui().node(root)->opacity, 1.0);
  EXPECT_DOUBLE_EQ(w.ui().node(root)->translate_y, 0.0);
}

TEST(SalePage, TheFeaturedPackAndItsPrices) {
  // "USD" and "EUR" become signs, another code is printed as it stands, and a currency that is no
  // string falls back to the euro sign.
  const struct {
    std::string currency;
    const char* old_price;
    const char* new_price;
  } cases[] = {{R"("USD")", "39.98 $", "19.99 $"},
               {R"("GBP")", "39.98 GBP", "19.99 GBP"},
               {R"("EUR")", "39.98 \u20ac", "19.99 \u20ac"},
               {"5", "39.98 \u20ac", "19.99 \u20ac"}};
  for (const auto& c : cases) {
    SaleWorld w;
    w.open_page(Json::parse(with_packs(live_sale(25 * kSaleHour), c.currency)));
    ASSERT_EQ(w.layers().size(), 1u);
    const auto texts = w.shell.texts_under(w.layers().front());
    EXPECT_EQ(texts, (std::vector<std::string>{"SUMMER SALE  \u00b7  LIVE NOW", "50%", "OFF",
                                               "Half price on every coin pack - the biggest deal Dori runs this year.",
                                               "ENDS IN 1d 01:00:00", "1,250 Dori Coins", c.old_price, c.new_price,
                                               "Maybe later", "Get the deal"}))
        << c.currency;
  }
  SaleWorld w;
  // A catalogue with a sale but no "coinPacks" at all: the page still opens, with its buttons and
  // without the offer.
  w.open_page(Json::parse(R"({"sale":)" + live_sale(kSaleHour) + "}"));
  EXPECT_FALSE(w.shell.find_text(w.layers().front(), "Maybe later") == std::nullopt);
  EXPECT_TRUE(w.ui().lookup_all(w.layers().front(), ".sale-offer").empty()) << "no packs, no offer";
}

TEST(SalePage, ThePitchSaysThePercent) {
  for (const int percent : {50, 30}) {
    SaleWorld w;
    std::string s = live_sale(kSaleHour);
    // Replaces the first "50" in the text. That is the percent only because the id and the name
    // before it hold no "50"; the times, which might, come later.
    s.replace(s.find("50"), 2, std::to_string(percent));
    w.open_page(Json::parse(with_packs(s)));
    const std::string expected = percent == 50
                                     ? "Half price on every coin pack - the biggest deal Dori runs this year."
                                     : "30% off every coin pack - the biggest deal Dori runs this year.";
    EXPECT_TRUE(w.shell.find_text(w.layers().front(), expected)) << percent;
  }
}

TEST(SalePage, ClosesOnceAndTheDealOpensTheCoinsPage) {
  SaleWorld w;
  w.open_page(Json::parse(with_packs(live_sale(kSaleHour))));
  const NodeId layer = w.layers().front();
  // The entrance has to be over before the records are counted, or its own animations ending would
  // blur the comparison with the fade.
  ASSERT_TRUE(w.shell.settle_motion());
  const std::size_t records = w.animation_records();
  w.click(*w.shell.find_text(layer, "Maybe later"));
  const std::size_t closing = w.animation_records();
  // The page is already fading when the scrim is clicked. The record count stays the same, so
  // closing twice starts no second fade.
  w.click_at(5, 5);  // the scrim
  EXPECT_EQ(w.animation_records(), closing) << "one fade";
  EXPECT_LT(closing, records + 2);
  // 220 / 16 + 1 = 14 frames, or 224 ms, enough for the fade to end and the layer to be destroyed.
  w.run_for(220);
  EXPECT_FALSE(w.ui().live(layer));
  ASSERT_TRUE(w.shell.settle_motion());
  EXPECT_LT(w.animation_records(), records) << "the countdown went with the page";

  // The first opening wrote "summer" to the file, and the guard would keep the page closed the
  // second time.
  std::filesystem::remove(w.seen_file());
  w.open_page(Json::parse(with_packs(live_sale(kSaleHour))));
  const NodeId second = w.layers().front();
  w.click(*w.shell.find_text(second, "Get the deal"));
  EXPECT_TRUE(w.coins_shown());
  EXPECT_TRUE(w.ui().live(second)) << "it fades over the coins page";
  w.run_for(220);
  EXPECT_FALSE(w.ui().live(second));
}

TEST(SalePage, EscapeCancelsAndTheCountdownTicks) {
  SaleWorld w;
  w.open_page(Json::parse(with_packs(live_sale(2 * 1000))));
  const NodeId layer = w.layers().front();
  const NodeId countdown = w.ui().lookup_all(layer, ".sale-countdown").front();
  EXPECT_EQ(w.ui().text(countdown), "ENDS IN 00:00:02");
  // Runs three seconds past the end of the sale: the countdown stops at zero instead of going
  // negative, and the end doesn't close the page.
  w.later(5000);
  EXPECT_EQ(w.ui().text(countdown), "ENDS IN 00:00:00") << "and the page stays";
  EXPECT_TRUE(w.ui().live(layer));
  dori_ui::event::handle_key_event(w.ui(), w.shell.handles.window, dori_ui::event::key::kEscape, true, {});
  w.run_for(220);
  EXPECT_FALSE(w.ui().live(layer));
}

// The page's entrance, frame by frame: a step of the animations with the
// layout, then a paint of the whole window, as a frame of the loop does.
TEST(SalePage, EntranceFrameTimes) {
  SaleWorld w(false);
  // Real time from the steady clock, as the world's own clock moves only when the test moves it
  // and could not measure the work of a frame.
  const auto ms_since = [](std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
  };
  w.open_page(Json::parse(with_packs(live_sale(50 * kSaleHour))));
  const NodeId layer = w.layers().front();
  const NodeId card = w.ui().lookup_all(layer, ".sale-card").front();
  const NodeId scrim = w.ui().children(layer).at(0);
  // The scrim's fade and the card's rise may end at different frames, so the entrance lasts until
  // both are done.
  const auto entering = [&] { return w.ui().node(scrim)->opacity < 1 || w.ui().node(card)->translate_y != 0; };
  std::vector<double> frames;
  // The cap keeps an entrance that never ends from hanging the test; reaching it fails the last
  // check instead.
  while (frames.size() < 60 && entering()) {
    const auto begun = std::chrono::steady_clock::now();
    w.shell.world.pulse();
    (void)dori_ui::testing::paint_surface(w.ui(), w.shell.handles.window);
    frames.push_back(ms_since(begun));
  }
  ASSERT_FALSE(frames.empty());
  double sum = 0;
  double worst = 0;
  for (const double f : frames) {
    sum += f;
    worst = std::max(worst, f);
  }
  // The times are only printed. A limit on them would depend on the speed of the machine.
  std::printf("sale page entrance: %zu frames, mean %.1f ms, worst %.1f ms (step, layout, whole-window paint)\n",
              frames.size(), sum / static_cast<double>(frames.size()), worst);
  EXPECT_LT(frames.size(), 60u) << "the entrance ends";
}

// The card's rise, frame by frame as the loop paints them (a pulse, the
// layout, a paint of what changed) at each window scale: every step lands
// on whole device pixels and shows the one picture made at the card's first
// paint, where the picture cache takes a card that large; at rest the card
// is painted again, so that it then shows as a whole fresh paint does, a
// countdown tick included, rather than that picture.
TEST(SalePage, TheCardRisesByWholeDevicePixelsAsOnePictureAndIsPaintedAgainAtRest) {
  const struct {
    double scale;
    std::size_t pictures;  // none where the card is wider than a cached picture may be
  } cases[] = {{1, 1}, {1.25, 1}, {2, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scale);
    SaleWorld w;
    const std::size_t window = w.shell.handles.window;
    // Set before the page opens, so the card's first paint, the one its picture comes from, is
    // already at this scale.
    w.ui().windows()[window].scale = c.scale;
    w.ui().layout();
    const std::unique_ptr<dori_canvas::gfx::Surface> shown = dori_ui::testing::paint_surface(w.ui(), window);
    const auto frame = [&] {
      w.shell.world.pulse();
      w.ui().layout();
      (void)w.ui().repaint_window(window, shown->canvas());
    };
    w.open_page(Json::parse(with_packs(live_sale(50 * kSaleHour))));
    const NodeId card = w.ui().lookup_all(w.layers().front(), ".sale-card").front();
    const auto node = [&] { return w.ui().node(card); };
    // Holds the address of the pixels used in each frame. The same picture drawn every time gives
    // one entry, and one made anew during the rise would add another.
    std::set<const std::uint32_t*> pictures;
    int frames = 0;
    // Goes on past the end of the rise until the still picture is dropped too, since the fresh
    // paint at rest is part of what is checked.
    for (; frames < 60 && (node()->translate_y != 0 || node()->still_picture); ++frames) {
      frame();
      // The offset is in layout units. At a scale of 1.25 a step of 0.8 is one whole device pixel,
      // while a step of 1 would be 1.25 and blur the picture.
      const double y = node()->translate_y * c.scale;
      EXPECT_EQ(y, std::round(y)) << "frame " << frames;
      const auto* entry = w.ui().layer_cache().get(card, dori_ui::ui::Layer::Effect);
      if (node()->still_picture && node()->painted && entry && entry->image) pictures.insert(entry->image.pixels());
    }
    EXPECT_LT(frames, 60) << "the rise ends";
    EXPECT_FALSE(node()->still_picture);
    EXPECT_EQ(pictures.size(), c.pictures);
    // Where the card was too wide for a picture it was painted live all the
    // way, as before, and no picture can have stayed.
    if (c.pictures == 0) continue;
    // One second makes the countdown tick, so the comparison would also catch a card still shown
    // from its old picture.
    w.later(1000);
    frame();
    // The card's own pixels: the page below it may show a later step of
    // its own motion in a fresh paint.
    const auto b = w.ui().bounds_in_scene(card);
    // Rounds inwards and drops one more pixel at each side, so edge pixels mixed with the page
    // below stay out. At 1.25 a left edge of 100.5 is 125.625 in device pixels, and the crop
    // starts at 126 + 1 = 127.
    const auto crop = [&](const dori_canvas::gfx::Image& whole) {
      return dori_ui::testing::crop(whole, static_cast<int>(std::ceil(b.x * c.scale)) + 1,
                                    static_cast<int>(std::ceil(b.y * c.scale)) + 1,
                                    static_cast<int>(std::floor(b.width * c.scale)) - 2,
                                    static_cast<int>(std::floor(b.height * c.scale)) - 2);
    };
    // The surface built up by partial repaints against one painted whole: a difference means a
    // repaint missed something that changed.
    EXPECT_TRUE(dori_ui::testing::same_pixels(crop(shown->snapshot()),
                                              crop(dori_ui::testing::paint_surface(w.ui(), window)->snapshot())));
  }
}

// Each part is checked twice: the node tree against a stored description, which tells what
// changed, and the painted window against a stored image, which shows changes the tree doesn't.
TEST(SaleLook, TheStripAndThePage) {
  SaleWorld w;
  w.show_banner(live_sale(50 * kSaleHour));
  expect_description(describe_subtree(w.ui(), w.slot()), "sale_banner");
  w.ui().set_fixed_clock(0);
  EXPECT_TRUE(dori_ui::testing::matches_golden(
      dori_ui::testing::paint_surface(w.ui(), w.shell.handles.window)->snapshot(), "sale_banner_x1"));
  // The clock is fixed only for the paint and let go before the page opens, whose entrance has to
  // run to its end before the page is described and painted.
  w.ui().set_fixed_clock(std::nullopt);
  w.open_page(Json::parse(with_packs(live_sale(50 * kSaleHour))));
  ASSERT_TRUE(w.shell.settle_motion());
  expect_description(describe_subtree(w.ui(), w.layers().front()), "sale_page");
  w.ui().set_fixed_clock(0);
  EXPECT_TRUE(dori_ui::testing::matches_golden(
      dori_ui::testing::paint_surface(w.ui(), w.shell.handles.window)->snapshot(), "sale_page_x1"));
}

}  // namespace
}  // namespace dori_launcher::testing
