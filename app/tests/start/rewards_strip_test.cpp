// The Store page's rewards strip, headless at 1240 x 790: the rows built
// from rewards replies, the claims against the loopback service, and the
// strip loaded on the Store page for a signed-in player only.

#include "dori/launcher/screens/store/rewards_strip.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "dori/core/json.hpp"
#include "dori/net/core/context.hpp"
#include "dori/ui/anim/pulse.hpp"
#include "dori/ui/ui/ui.hpp"
#include "paint/paint_fixture.hpp"
#include "start/describe_fixture.hpp"
#include "start/heap_in_use.hpp"
#include "start/shell_fixture.hpp"

namespace dori_launcher::testing {
namespace {

namespace strip = screens::store::rewards_strip;
using dori::testsupport::Reply;
using dori_core::Json;
using dori_ui::node::NodeId;

// Puts an empty holder into the content area of a signed-in shell and checks the rewards strip
// built in it. build() makes a strip straight from a JSON text, with no request, for the tests of
// texts, buttons, bars and the picture. The tests of claiming use strip::load instead, which asks
// the loopback service for the rewards; a claim posts to the service and, when it succeeds, loads
// the strip again. Both ways end in the same holder, whose first child is the strip.
struct StripWorld {
  BuiltShell shell{true};
  NodeId holder;

  StripWorld() {
    shell.app->net()->core->token->set("session-1");
    shell.world.server.route("GET", "/v1/store/wallet", Reply::json(R"({"balance":100,"owned":[]})"));
    shell.world.server.route("GET", "/v1/store/catalog", Reply::json(R"({"coinPacks":[]})"));
    shell.sign_in();
    holder = ui().vbox({}, 0);
    // The holder takes the place of the page, so the strip is laid out and painted with the
    // window.
    ui().replace_children(shell.handles.content_host, {holder});
  }
  dori_ui::ui::Ui& ui() { return shell.ui(); }
  void build(const char* rewards) {
    strip::strip(ui(), holder, nullptr, Json::parse(rewards));
    ui().layout();
  }
  // For texts that must be there: a missing one fails the test, which goes on with an empty
  // NodeId. shows() only answers yes or no.
  NodeId find(const std::string& text) {
    const auto n = shell.find_text(holder, text);
    EXPECT_TRUE(n) << text;
    return n.value_or(NodeId{});
  }
  bool shows(const std::string& text) { return shell.find_text(holder, text).has_value(); }
  bool enabled(NodeId n) { return !ui().node(n)->disabled; }
  bool has(NodeId n, const char* cls) {
    const auto& c = ui().node(n)->classes;
    return std::find(c.begin(), c.end(), cls) != c.end();
  }
  std::string border() {
    // The border colour is part of the strip's inline style, and the strip is the holder's first
    // child.
    const auto* n = ui().node(ui().children(holder).at(0));
    return n->inline_style ? *n->inline_style : "";
  }
  std::size_t asked(const std::string& path) {
    std::size_t k = 0;
    // The whole path has to match, so a claim posted to /v1/rewards/login is not counted as a load
    // of /v1/rewards.
    for (const auto& r : shell.world.server.requests()) k += r.path == path;
    return k;
  }
};

TEST(RewardsStrip, TheDailyCellHeaderAndBorder) {
  struct Case {
    const char* rewards;
    const char* button;
    bool enabled;
    const char* cls;
    const char* day;
    const char* title;
    const char* colour;
  };
  // Once claimed, today counts too: a streak of 3 reads Day 4, unclaimed it reads Day 3. With both
  // flags set the text follows loginClaimed, while the enabled state, class, title and border
  // follow loginClaimable. The last reply is an array, not an object, and gives the defaults:
  // streak 0 and nothing to claim.
  const Case cases[] = {
      {R"({"loginClaimable":true,"loginCoins":12,"streak":3})", "Claim +12", true, "buy-button", "Day 3 in a row",
       "Free coins waiting: 1", "rgba(247,192,74,0.5)"},
      {R"({"loginClaimed":true,"streak":3})", "Claimed", false, "ghost-button", "Day 4 in a row",
       "Free coins every day", "rgba(255,255,255,0.12)"},
      {R"({"loginClaimed":true,"loginClaimable":true,"streak":3})", "Claimed", true, "buy-button", "Day 4 in a row",
       "Free coins waiting: 1", "rgba(247,192,74,0.5)"},
      {"[]", "Play 5 min", false, "ghost-button", "Day 0 in a row", "Free coins every day", "rgba(255,255,255,0.12)"},
  };
  for (const Case& c : cases) {
    StripWorld w;
    w.build(c.rewards);
    const NodeId button = w.find(c.button);
    EXPECT_EQ(w.enabled(button), c.enabled) << c.rewards;
    EXPECT_TRUE(w.has(button, c.cls)) << c.rewards;
    EXPECT_TRUE(w.shows(c.day)) << c.rewards;
    EXPECT_TRUE(w.shows(c.title)) << c.rewards;
    EXPECT_NE(w.border().find(c.colour), std::string::npos) << c.rewards;
    EXPECT_TRUE(w.ui().node(w.holder)->visible);
  }
}

TEST(RewardsStrip, QuestRowsAndTheirBars) {
  StripWorld w;
  // 18720 seconds are 5 hours (18000) and 12 minutes (720). From 12500 on 20000 the row makes
  // "12.5k / 20.0k", and its null hint counts as none.
  w.build(R"({"resetsInSeconds":18720,"quests":[
    {"id":"a","title":"Zero","progress":0,"target":0,"coins":5},
    {"id":"b","title":"One","progress":1,"target":1,"coins":5,"claimed":true,"claimable":true},
    {"id":"c","title":"Most","progress":64,"target":100,"coins":8},
    {"id":"d","title":"Far","progress":12500,"target":20000,"coins":9,"hint":null},
    {"id":"e","title":"Hinted","progress":1,"target":3,"coins":9,"hint":"Ask a friend"},
    {"id":"f","title":"A title far too long to fit the row's text column whole","progress":0,"target":1,"coins":1}]})");
  EXPECT_TRUE(w.shows("0 / 1")) << "a target of 0 counts as 1";
  EXPECT_TRUE(w.shows("1 / 1"));
  EXPECT_TRUE(w.shows("12.5k / 20.0k"));
  EXPECT_TRUE(w.shows("Ask a friend"));
  EXPECT_TRUE(w.shows("Daily reward + 3 quests, new ones in 5h 12m"));
  const NodeId done = w.find("Done");
  EXPECT_TRUE(w.enabled(done)) << "claimed and claimable";
  EXPECT_TRUE(w.has(done, "buy-button"));
  // Goes from the subtitle up to its text column, whose third child is the bar; the bar's second
  // child is the fill. The ratio of their widths is the progress as drawn, here 64 / 100 = 0.64.
  const auto share = [&](const std::string& subtitle) {
    const NodeId text = *w.ui().node(w.find(subtitle))->parent;
    const NodeId bar = w.ui().children(text).at(2);
    const NodeId fill = w.ui().children(bar).at(1);
    return w.ui().node(fill)->width / w.ui().node(bar)->width;
  };
  EXPECT_NEAR(share("64 / 100"), 0.64, 0.01);
  // Two rows read "0 / 1", the one with target 0 and the one with the long title. Both are empty,
  // so it does not matter which one is found.
  EXPECT_DOUBLE_EQ(share("0 / 1"), 0.0);
  const NodeId long_title = w.find("A title far too long to fit the row's text column whole");
  // The column limits the title's width, so a long title cannot push into the button beside it.
  EXPECT_LE(w.ui().node(long_title)->width, 150.0);
}

TEST(RewardsStrip, RowBarsClampTheirProgress) {
  StripWorld w;
  // Progress past the end fills the bar and no more, and a negative one leaves it empty: 1.5 draws
  // as 1.0 and -0.2 as 0.0.
  for (const auto& [progress, share] : {std::pair{1.5, 1.0}, std::pair{-0.2, 0.0}, std::pair{0.25, 0.25}}) {
    const NodeId end = w.ui().button("x");
    const NodeId line = strip::row(w.ui(), "T", "S", end, progress);
    w.ui().replace_children(w.holder, {line});
    w.ui().layout();
    const NodeId bar = w.ui().children(w.ui().children(line).at(0)).at(2);
    const NodeId fill = w.ui().children(bar).at(1);
    EXPECT_NEAR(w.ui().node(fill)->width / w.ui().node(bar)->width, share, 0.01) << progress;
  }
  // The message has to fit on a button: 24 characters pass unchanged, the next text has 25 and
  // gives way to "Try later". In UTF-8 each é takes two bytes, so counting bytes would wrongly
  // make the third text too long.
  EXPECT_EQ(strip::failure_text("123456789012345678901234"), "123456789012345678901234");
  EXPECT_EQ(strip::failure_text("Request failed (HTTP 500)"), "Try later");
  EXPECT_EQ(strip::failure_text("ééééééééééééééééééééééé!"), "ééééééééééééééééééééééé!") << "characters, not bytes";
  EXPECT_EQ(strip::failure_text(""), "Something went wrong");
}

TEST(RewardsStrip, AClaimRebuildsTheStripAFailureStaysOnTheButton) {
  StripWorld w;
  // The first load gets the claimable reward and the reload after the claim gets the claimed one,
  // so a strip that was not rebuilt would still read Day 3.
  w.shell.world.server.sequence("GET", "/v1/rewards",
                                {Reply::json(R"({"loginClaimable":true,"loginCoins":12,"streak":3})"),
                                 Reply::json(R"({"loginClaimed":true,"streak":3})")});
  w.shell.world.server.route("POST", "/v1/rewards/login", Reply::json(R"({"balance":112})"));
  strip::load(w.ui(), w.holder, nullptr);
  ASSERT_TRUE(w.shell.world.settle());
  w.ui().layout();
  const NodeId claim = w.find("Claim +12");
  w.ui().fire_action(claim);
  EXPECT_FALSE(w.enabled(claim)) << "disabled while the claim runs";
  ASSERT_TRUE(w.shell.world.settle());
  // The first settle covers the claim, whose answer sets off the reload; the second covers the
  // reload.
  ASSERT_TRUE(w.shell.world.settle());
  EXPECT_EQ(w.asked("/v1/rewards"), 2u) << "one reload";
  EXPECT_FALSE(w.enabled(w.find("Claimed")));
  EXPECT_TRUE(w.shows("Day 4 in a row"));

  StripWorld failing;
  failing.shell.world.server.route("GET", "/v1/rewards", Reply::json(R"({"loginClaimable":true,"loginCoins":12})"));
  // The body carries no error text, so the button has to show a wording of its own.
  failing.shell.world.server.route("POST", "/v1/rewards/login", Reply::json("{}", 500));
  strip::load(failing.ui(), failing.holder, nullptr);
  ASSERT_TRUE(failing.shell.world.settle());
  const NodeId button = failing.find("Claim +12");
  failing.ui().fire_action(button);
  ASSERT_TRUE(failing.shell.world.settle());
  EXPECT_EQ(failing.ui().text(button), "Try later");
  // The button works again, so the player can repeat the claim without opening the page anew.
  EXPECT_TRUE(failing.enabled(button));
  EXPECT_EQ(failing.asked("/v1/rewards"), 1u) << "a failure does not reload";
}

TEST(RewardsStrip, SignedOutNoRequestAndTheHolderAsItWas) {
  StripWorld w;
  // A reward would be waiting if the service were asked, so an empty holder below means no request
  // was made.
  w.shell.world.server.route("GET", "/v1/rewards", Reply::json(R"({"loginClaimable":true})"));
  // The constructor signed in and set a token; taking it away here is what makes load() see a
  // signed-out player.
  w.shell.app->net()->core->token->set(std::nullopt);
  // Hidden beforehand, so that a load which shows the holder regardless would be noticed.
  w.ui().set_visible(w.holder, false);
  strip::load(w.ui(), w.holder, nullptr);
  ASSERT_TRUE(w.shell.world.settle());
  EXPECT_EQ(w.asked("/v1/rewards"), 0u);
  EXPECT_TRUE(w.ui().children(w.holder).empty());
  EXPECT_FALSE(w.ui().node(w.holder)->visible);
}

TEST(RewardsStrip, TheStorePageShowsItAndItsLinkOpensTheCoinsPage) {
  StripWorld w;
  w.shell.world.server.route("GET", "/v1/rewards", Reply::json(R"({"loginClaimable":true,"loginCoins":12})"));
  w.shell.app->navigate(w.ui(), "store");
  ASSERT_TRUE(w.shell.settle_motion());
  // Looks in the page now shown, since navigating put the Store page in the place of the test's
  // own holder. Just one strip may be there.
  const auto strips = w.ui().lookup_all(w.shell.shown_page(), ".rewards-strip");
  ASSERT_EQ(strips.size(), 1u);
  const auto link = w.shell.find_text(strips[0], "All free coins  \u203a");
  ASSERT_TRUE(link);
  w.ui().fire_action(*link);
  ASSERT_TRUE(w.shell.settle_motion());
  EXPECT_FALSE(w.ui().lookup_all(w.shell.shown_page(), ".coins-page").empty());
}

// One reward waiting, at scale 1 once the glass step ran: the strip's tree
// with its texts, its picture, and a loop that then sleeps.
TEST(RewardsStrip, TheTreeAndThePictureWithOneRewardWaiting) {
  StripWorld w;
  w.build(R"({"loginClaimable":true,"loginCoins":12,"streak":3,"resetsInSeconds":18720,"quests":[
    {"id":"a","title":"Play 30 minutes","progress":12500,"target":20000,"coins":20},
    {"id":"b","title":"Win a round","progress":1,"target":1,"coins":10,"claimed":true},
    {"id":"c","title":"Invite a friend","progress":0,"target":1,"coins":50,"hint":"Ask in chat"}]})");
  ASSERT_TRUE(w.shell.settle_motion());
  // Nothing changing: the loop sleeps, no frame comes sooner than a second
  // (the shell's own slow timers aside).
  EXPECT_GT(dori_ui::anim::pulse_wait_ms(w.ui()).value_or(1e9), 1000.0);
  const NodeId shown = w.ui().children(w.holder).at(0);
  expect_description(describe_subtree(w.ui(), shown), "rewards_strip_one_waiting");
  // With the clock fixed, whatever the painting takes from the time is the same in each run, as
  // the comparison with the stored picture needs.
  w.ui().set_fixed_clock(0);
  const auto picture = dori_ui::testing::paint_surface(w.ui(), w.shell.handles.window)->snapshot();
  EXPECT_TRUE(dori_ui::testing::matches_golden(picture, "rewards_strip_x1"));
}

double ms_since(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

TEST(RewardsStripPerf, LoadClaimAndAHundredRebuilds) {
  StripWorld w;
  w.shell.world.server.route("GET", "/v1/rewards", Reply::json(R"({"loginClaimable":true,"loginCoins":12,"quests":[
    {"id":"a","title":"Play","progress":3,"target":10,"coins":5},{"id":"b","title":"Win","progress":1,"target":2,"coins":5},
    {"id":"c","title":"Walk","progress":12500,"target":20000,"coins":9}]})"));
  w.shell.world.server.route("POST", "/v1/rewards/login", Reply::json(R"({"balance":112})"));
  auto started = std::chrono::steady_clock::now();
  strip::load(w.ui(), w.holder, nullptr);
  // Stops at the first pulse with something in the holder. A full settle would add the time of
  // unrelated work to the measurement.
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return !w.ui().children(w.holder).empty(); }));
  w.ui().layout();
  (void)dori_ui::testing::paint_surface(w.ui(), w.shell.handles.window);
  std::printf("rewards strip: load to first painted frame %.1f ms\n", ms_since(started));

  const NodeId claim = w.find("Claim +12");
  // The service gives the same rewards again after the claim, so the rebuilt strip has the same
  // texts. Only a new first child shows that the reload is done.
  const NodeId before = w.ui().children(w.holder).at(0);
  started = std::chrono::steady_clock::now();
  w.ui().fire_action(claim);
  ASSERT_TRUE(w.shell.world.pulse_until([&] {
    const auto shown = w.ui().children(w.holder);
    return !shown.empty() && shown[0] != before;
  }));
  w.ui().layout();
  std::printf("rewards strip: claim to rebuilt strip %.1f ms\n", ms_since(started));

  const Json reply = Json::parse(R"({"loginClaimed":true,"quests":[{"title":"Play","progress":3,"target":10}]})");
  const auto rebuild = [&] {
    strip::strip(w.ui(), w.holder, nullptr, reply);
    // A pulse after each rebuild gives the loop its turn, so the counts are taken from a running
    // shell and not from a pile of rebuilds in one go.
    w.shell.world.pulse();
    w.ui().layout();
  };
  // Ten rebuilds come first so that memory taken once and then kept is in the baseline and does
  // not count as growth.
  for (int i = 0; i < 10; ++i) rebuild();
  const std::size_t nodes = w.ui().live_count();
  const std::size_t heap = heap_in_use();
  started = std::chrono::steady_clock::now();
  for (int i = 0; i < 100; ++i) rebuild();
  // The times are printed for the reader only; no check depends on the speed of the machine.
  std::printf("rewards strip: 100 rebuilds %.1f ms, nodes %zu -> %zu, heap %zu -> %zu bytes\n", ms_since(started), nodes,
              w.ui().live_count(), heap, heap_in_use());
  // Each rebuild must give back all the nodes of the strip it replaces; one node left behind each
  // time would show as 100 more.
  EXPECT_EQ(w.ui().live_count(), nodes);
  // The heap may differ by less than 65,536 bytes, about 655 for each of the 100 rebuilds, as its
  // size is not as exact as the node count.
  EXPECT_LT(heap_in_use(), heap + 64 * 1024);
}

}  // namespace
}  // namespace dori_launcher::testing
