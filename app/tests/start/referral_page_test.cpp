// The invite-friends page in the main window's shell, headless at 1240 x
// 790: a signed-in player and the launcher's own service on the loopback
// fixture server ("/v1/referral" and "/v1/referral/redeem").

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "dori/core/endpoints.hpp"
#include "dori/core/json.hpp"
#include "dori/launcher/screens/store/referral/page.hpp"
#include "dori/net/core/context.hpp"
#include "dori/testsupport/fake_clock.hpp"
#include "dori/testsupport/scoped_env.hpp"
#include "dori/ui/clipboard.hpp"
#include "dori/ui/layout/area.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"
#include "paint/paint_fixture.hpp"
#include "start/describe_fixture.hpp"
#include "start/heap_in_use.hpp"
#include "start/held_replies.hpp"
#include "start/page_reads.hpp"
#include "start/shell_fixture.hpp"

namespace dori_launcher::testing {
namespace {

namespace referral = screens::store::referral;
using dori::testsupport::RecordedRequest;
using dori::testsupport::Reply;
using dori_core::Json;
using dori_ui::node::NodeId;
using dori_ui::ui::Ui;

// Routes, request counts and the search for the last redeem share these two paths, so a changed
// path is changed in one place.
constexpr const char* kReferral = "/v1/referral";
constexpr const char* kRedeemPath = "/v1/referral/redeem";
// Oct 19 and Mar 7 2026, 12:00 and 23:59:59 UTC; Oct 26 08:00 UTC.
constexpr std::int64_t kOct19 = 1792411200000;
// One second before midnight in UTC: any zone ahead of it would already show Mar 8, so the
// expected "Mar 7" depends on the time zone the fixture sets.
constexpr std::int64_t kMar7 = 1772927999000;
constexpr std::int64_t kOct26 = 1793001600000;

// A player with 3 of 10 friends paid, in the middle tier. The four invites are one case each: part
// of the way, paid with coins, paid with 0 coins and no name, and past the target but not yet
// rewarded. The last two have no join date.
Json full_reply() {
  return Json::parse(R"({"code":"DORI-7K2","friendCoins":300,"targetSeconds":7200,"maxInvites":10,
    "paidInvites":3,"earned":1500,"nextReward":400,
    "ladder":[{"from":1,"to":2,"coins":300},{"from":3,"to":5,"coins":400},{"from":6,"to":10,"coins":500}],
    "invites":[{"username":"Alex","joinedAt":)" + std::to_string(kOct19) + R"(,"playedSeconds":3120,"rewarded":false},
               {"username":"\u00dfara","joinedAt":)" + std::to_string(kMar7) + R"(,"rewarded":true,"coins":1500},
               {"username":"","rewarded":true,"coins":0},
               {"username":"Kai","playedSeconds":9000,"rewarded":false}],
    "invitedBy":null,"canRedeem":true,"redeemUntil":)" + std::to_string(kOct26) + "}");
}

// The time zone stands before the shell on purpose: members are built in this order and destroyed
// in reverse, so UTC holds for the shell's whole life.
struct ReferralWorld : PageReads<ReferralWorld> {
  dori::testsupport::ScopedEnv tz{"TZ", "UTC"};
  BuiltShell shell{true};

  // Token and route are in place before the sign-in, so whatever the signed-in shell asks for
  // finds both. A test with another reply passes it here.
  explicit ReferralWorld(const Json& reply = full_reply()) {
    shell.app->net()->core->token->set("session-1");
    serve(reply);
    shell.sign_in();
  }
  // Runs while the shell still exists, and lets outstanding work finish before the members go. It
  // is an EXPECT because a fatal assertion can't be used in a destructor.
  ~ReferralWorld() { EXPECT_TRUE(shell.settle_motion()); }

  // May be called again during a test: the next read then gets the new reply, as the redeem test
  // does for its reload.
  void serve(const Json& reply) { server().route("GET", kReferral, Reply::json(reply.dump())); }
  NodeId open() { return open_page("referrals"); }
  // The body built from a reply the service client would not pass on (it
  // takes only objects): what the page makes of any JSON value.
  void build(const Json& reply) {
    const NodeId b = body();
    ui().replace_children(b, referral::page(ui(), reply, b));
    settle();
  }
  std::vector<NodeId> all(const std::string& selector) { return ui().lookup_all(page(), selector); }
  // The page body: the scroll pane's content.
  NodeId body() { return ui().node(first(".referral-hero"))->parent.value_or(NodeId{}); }
  std::vector<std::string> texts_of(NodeId node) { return shell.texts_under(node); }
  bool has_class(NodeId node, const std::string& cls) { return ui().has_class(node, cls); }
  bool disabled(NodeId node) { return ui().node(node)->disabled; }
  std::size_t asked(const char* method, const char* path) { return server().count(method, path); }
  // The body of the last redeem request.
  Json redeemed() {
    const auto seen = server().requests();
    for (auto r = seen.rbegin(); r != seen.rend(); ++r) {
      if (r->path == kRedeemPath) return Json::parse(r->body);
    }
    return nullptr;
  }
  std::string clipboard() { return dori_ui::clipboard::get_text(ui().clipboard()).value_or("<none>"); }
  // Looks through the texts of the whole shell for an exact match, so the wording must not also
  // stand on the page itself.
  bool toasted(const std::string& text) {
    const auto all_texts = shell.texts();
    return std::find(all_texts.begin(), all_texts.end(), text) != all_texts.end();
  }
  // Looked up anew at each call, as are the button and the error line, so they belong to the card
  // now on the page even after it was built again. A page without the card has no field, and the
  // call fails.
  NodeId field() { return ui().lookup_all(first(".referral-redeem"), "TextField").at(0); }
  NodeId redeem() { return find("Redeem"); }
  NodeId error() { return first(".referral-error"); }
  bool visible(NodeId node) { return ui().node(node)->visible; }
};

// The three values of the statistics row.
std::vector<std::string> stat_values(ReferralWorld& w) {
  std::vector<std::string> out;
  for (const NodeId v : w.all(".t-title-sm")) out.push_back(w.ui().text(v));
  return out;
}

// How many nodes stand in each statistics tile's value row (2: with coin).
std::vector<std::size_t> value_rows(ReferralWorld& w) {
  std::vector<std::size_t> out;
  for (const NodeId v : w.all(".t-title-sm")) out.push_back(w.ui().children(w.ui().node(v)->parent.value()).size());
  return out;
}

// An array is valid JSON without any keys, so this fixes every default at once: 0 for the amounts,
// 10 for the invite limit. The page still builds, with an empty ladder and the sentence for no
// invites.
TEST(ReferralPage, AnArrayReplyReadsEveryKeyAsItsDefault) {
  ReferralWorld w;
  w.open();
  w.build(Json::array({1, 2}));
  EXPECT_TRUE(w.shows("Up to 0 coins for every friend"));
  EXPECT_TRUE(w.shows("Your friend gets 0 coins too, once they've played 0 hours."));
  EXPECT_EQ(stat_values(w), (std::vector<std::string>{"0", "0 / 10", "0"}));
  EXPECT_EQ(w.all(".referral-ladder").size(), 1u);
  // The ladder's container stays when there are no tiers; only its tiles are missing.
  EXPECT_TRUE(w.ui().children(w.first(".referral-ladder")).empty());
  EXPECT_TRUE(w.shows("Nobody yet. Send your code to a friend who plays Minecraft."));
  EXPECT_TRUE(w.all(".hairline-h").empty());
  EXPECT_TRUE(w.all(".referral-redeem").empty());
  EXPECT_FALSE(w.shows("Invited by "));
  EXPECT_TRUE(w.shows("Invites past 10 don't pay out, and coins farmed with alt accounts can be taken back."));
  // Earned and Next friend pays with their coin; Friends paid out without.
  EXPECT_EQ(value_rows(w), (std::vector<std::size_t>{2, 1, 2}));
}

TEST(ReferralPage, WronglyTypedKeysTakeTheirDefaults) {
  // A fraction, a string and a number in exponent form are no integers, so the coins and the
  // target become 0 and the limit stays 10 instead of 12. The 10 paid invites are valid and reach
  // that limit, so "Limit reached" takes the place of the 999.
  ReferralWorld w(Json::parse(R"({"friendCoins":1.5,"maxInvites":"12","paidInvites":10,"nextReward":999,
    "targetSeconds":1e4,"code":7})"));
  w.open();
  EXPECT_TRUE(w.shows("Your friend gets 0 coins too, once they've played 0 hours."));
  EXPECT_EQ(stat_values(w), (std::vector<std::string>{"0", "10 / 10", "Limit reached"}));
  EXPECT_EQ(value_rows(w), (std::vector<std::size_t>{2, 1, 1})) << "no coin beside the limit";
  EXPECT_EQ(w.ui().text(w.first(".referral-code")), "");
}

TEST(ReferralPage, TheHeroTheStatisticsAndTheSectionsInOrder) {
  ReferralWorld w;
  w.open();
  // The sections are addressed by position: 0 is the hero, 3 the redeem or inviter card, 5 the
  // fair play notes. A section added in between shifts these numbers.
  const auto sections = w.ui().children(w.body());
  ASSERT_EQ(sections.size(), 6u);
  // The 500 is the highest tier of the ladder, not the 400 of the next friend, and 7200 seconds
  // read as 2 hours.
  EXPECT_EQ(w.texts_of(sections[0]),
            (std::vector<std::string>{"INVITE FRIENDS", "Up to 500 coins for every friend",
                                      "Your friend gets 300 coins too, once they've played 2 hours.", "DORI-7K2",
                                      "Copy code", "Copy invite message"}));
  EXPECT_EQ(stat_values(w), (std::vector<std::string>{"1,500", "3 / 10", "400"}));
  EXPECT_TRUE(w.has_class(sections[3], "referral-redeem"));
  EXPECT_EQ(w.texts_of(sections[5]).front(), "Fair play");
  EXPECT_EQ(w.texts_of(sections[5]).size(), 5u);
}

TEST(ReferralLadder, TilesMarkTheDoneAndTheCurrentTier) {
  // With 3 paid, friends 1-2 are complete and 3-5 is under way; with 10 paid every tier is
  // complete and none is current.
  for (const int paid : {3, 10}) {
    Json reply = full_reply();
    reply["paidInvites"] = paid;
    ReferralWorld w(reply);
    w.open();
    EXPECT_TRUE(w.shows("The more friends, the more each pays"));
    EXPECT_TRUE(w.shows("Up to 10 friends count. Each one pays out once they've played 2 hours."));
    const auto tiles = w.ui().children(w.first(".referral-ladder"));
    ASSERT_EQ(tiles.size(), 3u);
    std::vector<std::vector<std::string>> texts;
    std::vector<bool> selected;
    for (const NodeId t : tiles) {
      texts.push_back(w.texts_of(t));
      selected.push_back(w.has_class(t, "card-selected"));
    }
    if (paid == 3) {
      EXPECT_EQ(texts, (std::vector<std::vector<std::string>>{{"Friends 1-2", "300", "each", "Done"},
                                                               {"Friends 3-5", "400", "each", "You're here"},
                                                               {"Friends 6-10", "500", "each"}}));
      EXPECT_EQ(selected, (std::vector<bool>{false, true, false}));
      EXPECT_TRUE(w.has_class(w.find("You're here"), "badge-blue"));
      EXPECT_TRUE(w.has_class(w.find("Friends 3-5"), "t-strong"));
    } else {
      for (const auto& t : texts) EXPECT_EQ(t.back(), "Done");
      EXPECT_EQ(selected, (std::vector<bool>{false, false, false}));
      // The reply still names 400 for the next friend, but a reached limit wins over it.
      EXPECT_TRUE(w.shows("Limit reached"));
    }
  }
}

TEST(ReferralInvites, RowsSeparatorsBarsAndPayouts) {
  ReferralWorld w;
  w.open();
  const NodeId list = w.first(".referral-invites");
  const auto rows = w.ui().children(list);
  ASSERT_EQ(rows.size(), 7u) << "four rows, three separators";
  // Separators stand between rows and not after the last one, so they take the odd places and the
  // invites the even ones.
  for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(w.has_class(rows[i], "hairline-h"), i % 2 == 1) << i;
  // 3120 seconds are 52 minutes, set against the 7200 of the target.
  EXPECT_EQ(w.texts_of(rows[0]),
            (std::vector<std::string>{"A", "Alex", "Joined Oct 19", "52 min / 2 hours", "Playing"}));
  // The initial is upper-cased as text, and the capital form of the sharp s is two letters, hence
  // "SS". A paid row shows its coins instead of progress.
  EXPECT_EQ(w.texts_of(rows[2]), (std::vector<std::string>{"SS", "\u00dfara", "Joined Mar 7", "+1,500", "Paid"}));
  // An empty name gives "?" as its initial and no name label. The missing join date reads as time
  // 0, which is Jan 1 in UTC, and a payout of 0 coins is worded as over the limit.
  EXPECT_EQ(w.texts_of(rows[4]), (std::vector<std::string>{"?", "Joined Jan 1", "Over the limit", "Paid"}));
  // Played time beyond the target doesn't make a row paid: that follows the reply's "rewarded"
  // alone.
  EXPECT_EQ(w.texts_of(rows[6]), (std::vector<std::string>{"K", "Kai", "Joined Jan 1", "2 h 30 min / 2 hours", "Playing"}));
  EXPECT_TRUE(w.has_class(w.find("+1,500"), "t-gold"));
  EXPECT_TRUE(w.has_class(w.find("Over the limit"), "t-muted"));
  EXPECT_TRUE(w.has_class(w.find("Playing"), "badge-grey"));
  // The bars' fills: 52 of 120, then full.
  std::vector<double> fills;
  for (const NodeId row : {rows[0], rows[6]}) {
    // The way down to the fill goes by position: third child of the row, its first child the
    // track, and the fill inside that. Rows 0 and 6 are the two unpaid ones, which show progress.
    const NodeId middle = w.ui().children(row).at(2);
    const NodeId track = w.ui().children(middle).at(0);
    const NodeId fill = w.ui().children(track).at(0);
    fills.push_back(w.ui().node(fill)->width);
  }
  // 3120 of 7200 seconds on a track 120 wide is 52. The other row has 9000 of 7200, which would be
  // 150 and is capped at the full 120.
  EXPECT_NEAR(fills[0], 52, 0.01);
  EXPECT_NEAR(fills[1], 120, 0.01);
}

TEST(ReferralInvites, TheInviterCardTakesTheRedeemCardsPlace) {
  const struct {
    bool rewarded;
    const char* said;
  } cases[] = {{true, "You both got your coins."},
               {false, "You get 300 coins after 2 hours in game - 45 min so far."}};
  for (const auto& c : cases) {
    Json reply = full_reply();
    // 2700 seconds are the 45 minutes in the second sentence. Once rewarded, the time played is no
    // longer mentioned.
    reply["invitedBy"] = {{"username", "Mira"}, {"playedSeconds", 2700}, {"rewarded", c.rewarded}};
    ReferralWorld w(reply);
    w.open();
    EXPECT_TRUE(w.all(".referral-redeem").empty()) << "canRedeem is true, yet an inviter shows";
    // The fourth section, the place the redeem card has in a page without an inviter.
    const NodeId card = w.ui().children(w.body()).at(3);
    EXPECT_EQ(w.texts_of(card), (std::vector<std::string>{"M", "Invited by Mira", c.said}));
  }
}

TEST(ReferralRedeem, TheButtonFollowsTheTextUnlessBusy) {
  ReferralWorld w;
  w.open();
  EXPECT_TRUE(w.shows("Enter it until Oct 26 and get 300 coins after 2 hours of play."));
  // The button's state follows each change of the text: off when empty, on with one letter, off
  // again when cleared.
  EXPECT_TRUE(w.disabled(w.redeem()));
  EXPECT_FALSE(w.visible(w.error()));
  w.ui().set_input_text(w.field(), "A");
  EXPECT_FALSE(w.disabled(w.redeem()));
  w.ui().set_input_text(w.field(), "");
  EXPECT_TRUE(w.disabled(w.redeem()));

  // Blanks: Enter sends nothing, a click sends the empty code.
  w.server().route("POST", kRedeemPath, Reply::json(R"({"error":"No player has that code"})", 404));
  w.ui().set_input_text(w.field(), "   ");
  EXPECT_FALSE(w.disabled(w.redeem())) << "a blank enables it";
  w.act(w.field());
  EXPECT_EQ(w.asked("POST", kRedeemPath), 0u);
  w.act(w.redeem());
  ASSERT_EQ(w.asked("POST", kRedeemPath), 1u);
  // The three blanks are trimmed before sending, so the service gets an empty code and decides
  // about it.
  EXPECT_EQ(w.redeemed(), (Json{{"code", ""}}));
  // The sentence comes from the body of the 404 reply, not from the launcher. After a refusal the
  // button is enabled again, so the player can correct the code and retry.
  EXPECT_EQ(w.ui().text(w.error()), "No player has that code");
  EXPECT_TRUE(w.visible(w.error()));
  EXPECT_EQ(w.ui().text(w.field()), "   ") << "the text stays for correction";
  EXPECT_FALSE(w.disabled(w.redeem()));
}

TEST(ReferralRedeem, BusyKeepsRedeemDisabledAndSuccessReloads) {
  ReferralWorld w;
  w.open();
  std::atomic<bool> release{false};
  // The reply is held back on the server's side until the flag is set, which keeps the page busy
  // for as long as the test needs. The flag is atomic because two threads use it.
  w.server().route("POST", kRedeemPath, [&release](const RecordedRequest&) {
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return Reply::json("{}");
  });
  w.ui().set_input_text(w.field(), "  FRIEND1 ");
  // Fired without settling, since the reply can't arrive before the release further down.
  w.ui().fire_action(w.redeem());
  EXPECT_TRUE(w.disabled(w.redeem()));
  // Typed after the request left: it must not enable the button, and the code that was sent stays
  // "FRIEND1".
  w.ui().set_input_text(w.field(), "  FRIEND12 ");
  EXPECT_TRUE(w.disabled(w.redeem())) << "typing while busy";
  Json after = full_reply();
  after["invitedBy"] = {{"username", "Friend"}, {"playedSeconds", 0}};
  after["canRedeem"] = false;
  // Served before the release. Success makes the page read again at once, and that read must
  // already find the inviter.
  w.serve(after);
  release = true;
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return w.toasted("Code saved - play 2 hours to get your coins"); }));
  w.settle();
  EXPECT_EQ(w.redeemed(), (Json{{"code", "FRIEND1"}})) << "sent trimmed";
  // One read from opening the page and one from the reload after the success.
  EXPECT_EQ(w.asked("GET", kReferral), 2u);
  EXPECT_TRUE(w.all(".referral-redeem").empty());
  EXPECT_TRUE(w.shows("Invited by Friend"));
}

// Enter in the code field while a redeem is on its way sends no second
// one, nor does the button, nor a card built again meanwhile, which shows
// the answer.
TEST(ReferralRedeem, OneRedeemOnItsWayWhateverKeyOrButton) {
  ReferralWorld w;
  w.open();
  auto held = std::make_shared<HeldReplies>();
  held->body = R"({"error":"No player has that code"})";
  held->status = 404;
  w.server().route("POST", kRedeemPath, [held](const RecordedRequest&) { return held->answer(); });
  // A scope guard: the deleter runs even though the pointer is null. If an assertion leaves the
  // test early, the held reply is still let go before the world is destroyed, whose destructor
  // waits for the shell to settle.
  const std::shared_ptr<void> let_go(nullptr, [&](void*) { held->release(); });
  w.ui().set_input_text(w.field(), "FRIEND1");
  w.ui().fire_action(w.field());  // Enter
  // Waits until the first request has reached the service, so that everything fired afterwards
  // meets a redeem that is really on its way.
  ASSERT_TRUE(StartWorld::wait_for([&] { return held->count() == 1; }));
  w.ui().fire_action(w.field());
  w.ui().fire_action(w.field());
  w.ui().fire_action(w.redeem());
  // Gives a wrongly sent second request the time to go out and be counted.
  w.shell.world.pulses(3);
  const NodeId first_field = w.field();
  const NodeId body = w.body();
  // Replaces the card under the running redeem. The new card has to learn from elsewhere than its
  // own widgets that a redeem is pending, and has to receive the answer.
  w.ui().replace_children(body, referral::page(w.ui(), full_reply(), body));
  w.ui().layout();
  ASSERT_NE(w.field(), first_field) << "a card built again";
  EXPECT_TRUE(w.disabled(w.redeem())) << "the redeem is still on its way";
  w.ui().set_input_text(w.field(), "FRIEND2");
  EXPECT_TRUE(w.disabled(w.redeem())) << "typing while on its way";
  w.ui().fire_action(w.field());
  w.ui().fire_action(w.redeem());
  w.shell.world.pulses(3);
  held->release();
  // The error line is looked up at each pulse, so this is the new card's line and not that of the
  // removed one.
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return w.ui().text(w.error()) == "No player has that code"; }))
      << "the card built again shows the answer";
  w.settle();
  // Five more tries, three on the old card and two on the new, reached the service not once.
  EXPECT_EQ(held->count(), 1);
  EXPECT_FALSE(w.disabled(w.redeem()));
}

// With null instead of a time the sentence drops its "until Oct 26" and the card stays usable.
TEST(ReferralRedeem, NoDeadlineWithoutAnInteger) {
  Json reply = full_reply();
  reply["redeemUntil"] = nullptr;
  ReferralWorld w(reply);
  w.open();
  EXPECT_TRUE(w.shows("Enter it and get 300 coins after 2 hours of play."));
}

TEST(ReferralCopies, TheCodeAndTheInviteMessage) {
  ReferralWorld w;
  dori_core::endpoints::Endpoints site = dori_core::endpoints::current();
  site.website = "https://site.example";
  // Installed before the page opens, so the address at the end of the invite message is the one
  // set here. The 300 coins in the message are the reply's friendCoins.
  dori_core::endpoints::install(site);
  w.open();
  // The toasts are read as they come up: they leave by themselves.
  w.ui().fire_action(w.find("Copy code"));
  EXPECT_EQ(w.clipboard(), "DORI-7K2");
  EXPECT_TRUE(w.toasted("Code copied"));
  w.settle();
  w.ui().fire_action(w.find("Copy invite message"));
  EXPECT_EQ(w.clipboard(),
            "Play with me on Dori Client! Enter my code DORI-7K2 in the launcher and you get 300 Dori Coins: "
            "https://site.example");
  EXPECT_TRUE(w.toasted("Invite message copied - paste it anywhere"));
}

TEST(ReferralPage, AFailedReadShowsItsSentenceAndALeftPageDropsTheReply) {
  {
    ReferralWorld w;
    // Takes the place of the reply the fixture already serves. The exact list below shows that no
    // part of the normal page is built beside the error sentence.
    w.server().route("GET", kReferral, Reply::json(R"({"error":"The service is resting"})", 503));
    w.open();
    const auto shown = w.texts();
    EXPECT_EQ(shown, (std::vector<std::string>{"The service is resting"}));
  }
  {
    ReferralWorld w;
    w.shell.app->navigate(w.ui(), "referrals");
    // Follows at once, without settling, so the referral read is not yet shown when the page
    // changes. A reply that comes later must neither draw the page nor lead back to it.
    w.shell.app->navigate(w.ui(), "home");
    w.settle();
    EXPECT_EQ(w.shell.app->state().borrow()->page, "home");
    EXPECT_FALSE(w.shows("INVITE FRIENDS"));
  }
}

TEST(ReferralPage, SignedOutOpensTheSignInFormInstead) {
  // A bare shell instead of the fixture, because the fixture signs in.
  BuiltShell shell(true);
  // Gives the shell a known page to stay on, so that the refused navigation can be told from one
  // that went elsewhere.
  shell.app->navigate(shell.ui(), "home");
  shell.app->navigate(shell.ui(), "referrals");
  ASSERT_TRUE(shell.settle_motion());
  EXPECT_EQ(shell.app->state().borrow()->page, "home") << "the current page stays";
  bool asked = false;
  // The form may stand in a window of its own, so all open windows are searched. Closed ones are
  // skipped: their texts would count as shown.
  for (std::size_t i = 0; i < shell.ui().windows().size(); ++i) {
    if (!shell.ui().windows()[i].open) continue;
    if (testing::find_text(shell.ui(), shell.ui().windows()[i].root, "Sign in to invite friends.")) asked = true;
  }
  EXPECT_TRUE(asked);
}

TEST(ReferralPage, TheTreeAndThePicture) {
  {
    ReferralWorld w;
    w.open();
    w.expect_shown("referral_page_1240x790", "referral_page_x1");
  }
  {
    ReferralWorld w;
    w.open();
    // The second description covers the page with every key at its default, built over an opened
    // page because the service client passes on objects only.
    w.build(Json::array());
    w.expect_shown("referral_page_array_1240x790");
  }
}

Json big_reply() {
  Json reply = full_reply();
  Json ladder = Json::array();
  // Ten tiers of one friend each, rising from 300 to 480 coins.
  for (int i = 0; i < 10; ++i) ladder.push_back({{"from", i + 1}, {"to", i + 1}, {"coins", 300 + 20 * i}});
  Json invites = Json::array();
  for (int i = 0; i < 50; ++i) {
    // The long factor matters: 49 days are 4,233,600,000 ms, more than a 32-bit int holds. Played
    // time ends at 49 * 140 = 6860 seconds, just under the target of 7200, so no bar is full.
    // Every third invite is paid.
    invites.push_back({{"username", "friend_" + std::to_string(i)}, {"joinedAt", kOct19 + i * 86'400'000LL},
                       {"playedSeconds", 140 * i}, {"rewarded", i % 3 == 0}, {"coins", i % 3 == 0 ? 400 : 0}});
  }
  reply["ladder"] = ladder;
  reply["invites"] = invites;
  return reply;
}

// The times are printed for reading and not checked, since they depend on the machine. What can
// fail the test is growth: nodes or heap left behind by opening the page again and again.
TEST(ReferralPerf, FiftyInvitesTenTiersAndAHundredOpens) {
  const Json reply = big_reply();
  ReferralWorld w(reply);
  w.open();
  {
    const NodeId body = w.body();
    const auto costs = w.ui_thread_costs([&] { w.ui().replace_children(body, referral::page(w.ui(), reply, body)); });
    std::printf("invite page, 50 invites and 10 tiers, on the UI thread: build %.1f ms, layout %.1f ms, "
                "whole-window paint %.1f ms\n",
                costs.build, costs.layout, costs.paint);
  }
  const auto open_again = [&] {
    // The server records each request. Without clearing, that record would grow with every open
    // and count as heap growth of the page.
    w.server().clear_log();
    w.open();
  };
  ASSERT_TRUE(w.shell.warm_up_over());
  // Ten opens before the baseline let caches and buffers reach their size, so that the hundred
  // after it measure what stays behind per open.
  for (int i = 0; i < 10; ++i) open_again();
  const std::size_t nodes = w.ui().live_count();
  const std::size_t heap = heap_in_use();
  for (int i = 0; i < 100; ++i) open_again();
  std::printf("invite page opened 100 more times: live nodes %zu -> %zu, heap %zu -> %zu bytes\n", nodes,
              w.ui().live_count(), heap, heap_in_use());
  // Nodes must match exactly, as one leaked node per open would show as 100. The heap gets 64 KiB
  // of room for allocator noise, about 655 bytes for each open.
  EXPECT_EQ(w.ui().live_count(), nodes);
  EXPECT_LT(heap_in_use(), heap + 64 * 1024);
}

}  // namespace
}  // namespace dori_launcher::testing
