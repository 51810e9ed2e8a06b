// The coins page in the main window's shell, headless at 1240 x 790: a
// signed-in player, the launcher's own service on the loopback fixture
// server (catalogue, wallet, rewards, checkout, orders and codes), and a
// fake xdg-open on PATH that records what it was asked to open.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "dori/core/json.hpp"
#include "dori/core/log.hpp"
#include "dori/core/log_file.hpp"
#include "dori/launcher/screens/store/coins/checkout.hpp"
#include "dori/launcher/screens/store/coins/code.hpp"
#include "dori/launcher/screens/store/coins/free.hpp"
#include "dori/launcher/screens/store/coins/load.hpp"
#include "dori/launcher/screens/store/coins/owner.hpp"
#include "dori/launcher/screens/store/coins/page.hpp"
#include "dori/launcher/screens/store/rewards_strip.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/net/core/context.hpp"
#include "dori/net/social/store.hpp"
#include "dori/system/log.hpp"
#include "dori/testsupport/executables.hpp"
#include "dori/testsupport/fake_clock.hpp"
#include "dori/testsupport/scoped_env.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/testsupport/wait.hpp"
#include "dori/ui/event/key.hpp"
#include "dori/ui/event/keyboard.hpp"
#include "dori/ui/event/routing.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/ui/anim/animation.hpp"
#include "dori/ui/anim/pulse.hpp"
#include "paint/paint_fixture.hpp"
#include "start/describe_fixture.hpp"
#include "start/coin_packs_fixture.hpp"
#include "start/heap_in_use.hpp"
#include "start/held_replies.hpp"
#include "start/page_reads.hpp"
#include "start/shell_fixture.hpp"

namespace dori_launcher::testing {
namespace {

namespace coins = screens::store::coins;
namespace social_store = dori_net::social::store;
using dori::testsupport::RecordedRequest;
using dori::testsupport::Reply;
using dori_core::Json;
using dori_ui::node::NodeId;
using dori_ui::ui::Ui;

// The default catalogue. Tests lean on its figures and order: buy button 0 sells p1 at 4.99,
// button 1 sells p2. With checkout enabled and partnerCodePercent present, the page offers the
// code row, which the code tests type into.
constexpr const char* kFourPacks = R"({"currency":"EUR","checkoutEnabled":true,"partnerCodePercent":10,"items":[],
  "coinPacks":[{"id":"p1","coins":500,"bonus":0,"price":4.99},{"id":"p2","coins":1000,"bonus":100,"price":9.99},
  {"id":"p3","coins":2500,"bonus":500,"price":19.99},{"id":"p4","coins":5000,"bonus":1500,"price":39.99}]})";
// Pasted unescaped into the JSON reply of the default checkout route, so it must hold no quote or
// backslash. PaysPollsAndReloads expects this exact text back from the fake xdg-open.
constexpr const char* kPayPage = "https://pay.example.test/o/1";

// Each test builds its own world. Member order matters: members are destroyed from the last to the
// first, so the clock outlives the shell, and path comes after bin because its initialiser reads
// bin's directory.
struct CoinsWorld : PageReads<CoinsWorld> {
  // The order's 30 minutes run on this clock; frames keep their own 16 ms.
  dori::testsupport::FakeClock clock;
  BuiltShell shell{true};
  dori::testsupport::TempDir bin;
  // The first directory on PATH wins, so a lookup of xdg-open finds the recording script before
  // one installed in /usr/bin.
  dori::testsupport::ScopedEnv path{"PATH", bin.path().string() + ":/usr/bin:/bin"};

  // Sets the default replies but does not open the page, so a test can change a reply before the
  // first load. Routing the same method and path again replaces the reply given here, which most
  // tests use for their special case.
  explicit CoinsWorld(const char* catalog = kFourPacks) {
    clock.drive_from_this_thread();
    // The applied code is read and set through free functions, not through the shell, so it
    // outlives a world. A code left by an earlier test in the same process would show up here as
    // discounted prices and a filled code row.
    coins::set_applied_code(std::nullopt);
    // The script appends its first argument as one line per start. The number of lines is
    // therefore the number of pages opened, and a page opened twice shows as two entries.
    dori::testsupport::write_script(bin.path(), "xdg-open",
                                    "printf '%s\\n' \"$1\" >> '" + (bin.path() / "opened").string() + "'");
    // The service's session, apart from the player's sign-in below. load_work() asks for rewards
    // only while this token is set; WalletAndSessionDecideTheRest takes it away to show that.
    shell.app->net()->core->token->set("session-1");
    server().route("GET", "/v1/store/catalog", Reply::json(catalog));
    server().route("GET", "/v1/store/wallet", Reply::json(R"({"balance":1500,"owned":[]})"));
    server().route("GET", "/v1/rewards", Reply::json(R"({"streak":2})"));
    // The order id holds a space on purpose: the poll has to encode it, and PaysPollsAndReloads
    // expects the query "id=o+1" for "o 1".
    server().route("POST", "/v1/store/checkout",
                   Reply::json(std::string(R"({"orderId":"o 1","checkoutUrl":")") + kPayPage + "\"}"));
    // Matches the raw query, so a code typed as "alpha" is only found if the page sends it in
    // capitals. ALPHA gives a discount, ZERO is a valid code without one, and any other code is
    // unknown.
    server().route("GET", "/v1/store/code", [](const RecordedRequest& r) {
      if (r.query == "c=ALPHA") return Reply::json(R"({"code":"ALPHA","partner":"Alpha","percent":10})");
      if (r.query == "c=ZERO") return Reply::json(R"({"code":"ZERO","partner":"Zed","percent":0})");
      // The x delimiter is needed because the text itself contains a closing parenthesis followed
      // by a quote, which would end a plain raw string too early.
      return Reply::json(R"x({"error":"Request failed (HTTP 404)"})x", 404);
    });
    shell.sign_in();
  }
  ~CoinsWorld() {
    coins::set_applied_code(std::nullopt);
    // Runs at the end of each test that builds a world, so a motion on the page that never comes
    // to rest fails the test even when its own checks passed.
    EXPECT_TRUE(shell.settle_motion());
  }

  social_store::StoreState& store() { return *shell.app->net()->store; }

  // Tests read the finished page straight after this call. A test that wants the skeleton uses
  // navigate() instead and looks before it settles.
  NodeId open() { return open_page("coins"); }
  // Looked up again on each call, because a reload builds new nodes and an id kept from before may
  // be gone. It relies on the status line being the first node of its class in the page.
  NodeId status() { return first(".t-strong"); }
  NodeId field() { return first("TextField"); }
  // Found by its place in the field's row, since its text changes between "Apply" and "Remove".
  // The row holds the button at index 1 and the hint at index 2, so a node inserted before them
  // breaks both helpers.
  NodeId code_button() {
    const auto row = ui().node(field())->parent;
    return ui().children(*row).at(1);
  }
  NodeId hint() {
    const auto row = ui().node(field())->parent;
    return ui().children(*row).at(2);
  }
  // Takes the last child of each pack card, so the buy button has to stay last in its card. The
  // ids follow the order of the cards and are good until the next reload builds new ones.
  std::vector<NodeId> buy_buttons() {
    std::vector<NodeId> out;
    for (const NodeId card : ui().lookup_all(page(), ".coins-pack")) out.push_back(ui().children(card).back());
    return out;
  }
  std::vector<std::string> buy_texts() {
    std::vector<std::string> out;
    for (const NodeId b : buy_buttons()) out.push_back(ui().text(b));
    return out;
  }
  // Counts by path alone, whatever the method or query, since the world began or since the last
  // clear_log(). Tests that care about one step take the count first and compare with that number
  // plus one.
  std::size_t asked(const std::string& route) {
    std::size_t n = 0;
    for (const auto& r : server().requests()) n += r.path == route ? 1 : 0;
    return n;
  }
  // The script creates the file on its first run, so a missing file means that nothing was opened.
  // The script is a process of its own: after a press, wait for the entry instead of reading it at
  // once.
  std::vector<std::string> opened() {
    const auto file = bin.path() / "opened";
    return std::filesystem::exists(file) ? dori::testsupport::recorded_args(file) : std::vector<std::string>{};
  }
  // Frames until the service saw `n` order polls in all.
  bool polls_reach(std::size_t n) {
    // n is the total since the log began, not a number of further polls. A request is counted when
    // it arrives, before its answer has changed the page, so the settle afterwards is what lets a
    // caller check the effects. It is skipped when the polls never came.
    return shell.world.pulse_until([&] { return asked("/v1/store/order") >= n; }) && shell.world.settle();
  }
};

TEST(CoinsLoad, ACatalogueFailureEndsTheLoadWithItsText) {
  CoinsWorld w;
  w.server().route("GET", "/v1/store/catalog", Reply::json(R"({"error":"The store is resting"})", 503));
  w.open();
  EXPECT_EQ(w.asked("/v1/store/wallet"), 0u) << "no wallet after a failed catalogue";
  const NodeId failure = w.first(".empty-state");
  EXPECT_EQ(w.ui().text(failure), "The store is resting");
  // The failure is the page's only child, so neither the skeleton nor part of an earlier page
  // stays beside it.
  EXPECT_EQ(w.ui().children(w.page()), (std::vector<NodeId>{failure}));
}

// A catalogue past its limit is never read in: 2 MiB of empty items would
// parse into some 60 MB of values.
TEST(CoinsLoad, ACatalogueOfTwoMebibytesGivesTheFailureState) {
  // Each round adds the three bytes of an empty item and a comma until the text reaches 2,097,152
  // bytes, roughly 699,000 items. The closing piece ends with an item and no comma, so the text is
  // valid JSON and only its size can be the reason for refusing it.
  std::string huge = R"({"items":[)";
  while (huge.size() < (std::size_t{2} << 20)) huge += "{},";
  huge += "{}]}";
  CoinsWorld w(huge.c_str());
  // Measured once the world stands, so the 2 MiB text and the fixture server's own share are
  // already in the figure and only the load is weighed.
  const std::size_t before = heap_in_use();
  w.open();
  const NodeId failure = w.first(".empty-state");
  EXPECT_EQ(w.ui().text(failure), "Couldn't reach the Dori server");
  EXPECT_EQ(w.asked("/v1/store/wallet"), 0u);
  const std::size_t after = heap_in_use();
  EXPECT_LT(after, before + (std::size_t{100} << 20))
      << (static_cast<double>(after) - static_cast<double>(before)) / 1e6 << " MB more";
  EXPECT_FALSE(social_store::cached_object(w.store())) << "nothing of it is kept";
}

// load_work() is called directly, so its result is at hand without running frames: a text when the
// load failed, or Loaded. The requests go catalogue, wallet, rewards, and each stage below changes
// replies on the same world, so the stages depend on their order.
TEST(CoinsLoad, WalletAndSessionDecideTheRest) {
  CoinsWorld w;
  const dori_core::Env env = w.shell.app->env();
  // The balance is fine here, but the owned list is missing, and that alone refuses the whole
  // wallet and ends the load before the rewards.
  w.server().route("GET", "/v1/store/wallet", Reply::json(R"({"balance":5})"));
  auto result = coins::load_work(w.store(), env);
  ASSERT_TRUE(std::holds_alternative<std::string>(result));
  EXPECT_EQ(std::get<std::string>(result), "Couldn't reach the Dori server") << "no owned list";
  EXPECT_EQ(w.asked("/v1/rewards"), 0u);

  w.server().route("GET", "/v1/store/wallet", Reply::json(R"({"balance":40,"owned":[]})"));
  // The wallet says 40 and the rewards, read after it, say 75, so the later figure stands.
  w.server().route("GET", "/v1/rewards", Reply::json(R"({"balance":75})"));
  result = coins::load_work(w.store(), env);
  ASSERT_TRUE(std::holds_alternative<coins::Loaded>(result));
  EXPECT_TRUE(std::get<coins::Loaded>(result).rewards);
  EXPECT_EQ(social_store::balance(w.store()), 75) << "the rewards' balance wins";

  // The store still holds 75 from the stage before. The wallet's 40 is written first, then the
  // rewards fail: the load as a whole fails, yet 40 stays and is not rolled back to 75.
  w.server().route("GET", "/v1/rewards", Reply::json(R"({"error":"down"})", 500));
  result = coins::load_work(w.store(), env);
  ASSERT_TRUE(std::holds_alternative<std::string>(result));
  EXPECT_EQ(std::get<std::string>(result), "The Dori server is unavailable right now")
      << "a failing rewards request fails the whole load, and its code word is no sentence";
  EXPECT_EQ(social_store::balance(w.store()), 40) << "the wallet applied before it stays";

  // Starts the counts at zero, so the checks below see only the load made without a session.
  w.server().clear_log();
  // Only the service's session goes; the shell's sign-in stays. The catalogue and the wallet are
  // still asked for, and the load succeeds without rewards.
  w.shell.app->net()->core->token->set(std::nullopt);
  result = coins::load_work(w.store(), env);
  ASSERT_TRUE(std::holds_alternative<coins::Loaded>(result));
  EXPECT_FALSE(std::get<coins::Loaded>(result).rewards);
  EXPECT_EQ(w.asked("/v1/store/catalog"), 1u);
  EXPECT_EQ(w.asked("/v1/store/wallet"), 1u);
  EXPECT_EQ(w.asked("/v1/rewards"), 0u) << "signed out of the service: no rewards asked";
  w.open();
  EXPECT_TRUE(w.shows("Sign in to earn free coins."));
  EXPECT_FALSE(w.shows("Daily reward"));
}

TEST(CoinsPage, SkeletonFirstThenThePage) {
  CoinsWorld w;
  // navigate() returns while the load is still on its way. Settling before the next checks would
  // replace the skeleton with the finished page.
  w.shell.app->navigate(w.ui(), "coins");
  const auto grids = w.ui().lookup_all(w.page(), "FlowPane");
  ASSERT_EQ(grids.size(), 1u);
  EXPECT_EQ(w.ui().children(grids[0]).size(), 6u) << "six skeleton tiles";
  EXPECT_EQ(w.shell.app->state().borrow()->page, "store") << "the Store item is marked";
  w.settle();
  EXPECT_TRUE(w.shows("DORI COINS"));
  EXPECT_TRUE(w.shows("1,500"));
  EXPECT_TRUE(w.shows("CREATOR OR PARTNER CODE"));
  EXPECT_TRUE(w.shows("Daily reward")) << "the rewards of a signed-in player";
  EXPECT_FALSE(w.shows("Sign in to earn free coins."));
  // The status node exists from the start, hidden, so status() finds it before there is anything
  // to say.
  EXPECT_FALSE(w.ui().node(w.status())->visible) << "the status line takes no room while empty";
  EXPECT_EQ(w.shell.app->state().borrow()->page, "store");
}

TEST(CoinsPage, TheBalanceReadsZeroBelowOne) {
  const struct {
    const char* wallet;
    const char* shown;
  } cases[] = {{R"({"balance":0,"owned":[]})", "0"}, {R"({"balance":1500,"owned":[]})", "1,500"}};
  for (const auto& c : cases) {
    CoinsWorld w;
    w.server().route("GET", "/v1/store/wallet", Reply::json(c.wallet));
    // Rewards without a balance, so that the figure in the hero can only come from the wallet
    // under test.
    w.server().route("GET", "/v1/rewards", Reply::json("{}"));
    w.open();
    EXPECT_EQ(w.ui().text(w.first(".t-display")), c.shown) << c.wallet;
  }
  // A balance below 0 is out of the range of coins: the wallet is refused,
  // and the page says so instead of showing a number.
  CoinsWorld w;
  w.server().route("GET", "/v1/store/wallet", Reply::json(R"({"balance":-1,"owned":[]})"));
  w.open();
  EXPECT_EQ(w.ui().text(w.first(".empty-state")), "Couldn't reach the Dori server");
}

TEST(CoinsPage, NoCodeOfferedNoCodeBlock) {
  // Buying is open, but the catalogue names no partnerCodePercent, so there is no code row.
  // ClosedBuyingForgetsTheCode has the opposite mix and no row either: both are needed. The pack
  // also has no bonus, and its whole price of 1 is shown with two decimals.
  CoinsWorld w(R"({"currency":"USD","checkoutEnabled":true,"coinPacks":[{"id":"a","coins":100,"price":1}]})");
  w.open();
  EXPECT_FALSE(w.shows("CREATOR OR PARTNER CODE"));
  EXPECT_TRUE(w.ui().lookup_all(w.page(), ".coins-code").empty());
  EXPECT_EQ(w.buy_texts(), (std::vector<std::string>{"$1.00"}));
}

TEST(CoinsPage, TheButtonsAndTheInviteCardOpenTheirPages) {
  const struct {
    const char* text;
    const char* page;
  } cases[] = {{"Browse the Store", "store"}, {"Invite friends", ""}, {"Get your code", ""}};
  for (const auto& c : cases) {
    CoinsWorld w;
    w.open();
    // The invite-friends page marks no rail item.
    const NodeId button = w.find(c.text);
    w.act(button);
    EXPECT_EQ(w.shell.app->state().borrow()->page, c.page) << c.text;
    // An empty page name in the table stands for the invite page, so this one comparison checks
    // both ways: the class must be there for the two invite rows and absent for the Store row.
    EXPECT_EQ(w.ui().has_class(w.page(), "referral-page"), c.page[0] == '\0') << c.text;
  }
}

TEST(CoinsPacks, PilesBestValueAndArt) {
  CoinsWorld w(R"({"currency":"EUR","checkoutEnabled":true,"coinPacks":[{"id":"a","coins":1,"price":1},
    {"id":"b","coins":2,"price":2},{"id":"c","coins":3,"price":3},{"id":"d","coins":4,"price":4},
    {"id":"e","coins":1000,"bonus":250,"price":4.5}]})");
  w.open();
  const auto cards = w.ui().lookup_all(w.page(), ".coins-pack");
  ASSERT_EQ(cards.size(), 5u);
  std::vector<std::size_t> piles;
  for (const NodeId card : cards) {
    // Walks from the card to its first child, the art, then to the art's first child, whose
    // children are the coins of the pile.
    const NodeId art = w.ui().children(card).at(0);
    piles.push_back(w.ui().children(w.ui().children(art).at(0)).size());
  }
  // The pile grows by two coins with each pack up to the fourth; the fifth has 9, not 10, although
  // that pack holds 1,000 coins.
  EXPECT_EQ(piles, (std::vector<std::size_t>{2, 4, 6, 8, 9}));
  // The alpha is compared as the printed text of a double. Arithmetic that is equal on paper but
  // done in another order can print 0.17 and fail this check.
  EXPECT_NE(w.style(w.ui().children(cards[1]).at(0)).find("rgba(247,192,74,0.16999999999999998)"), std::string::npos);
  // The badge goes by position, not by value for money: pack e gives 1,250 coins for 4.50 and c
  // only 3 coins for 3.00, yet c carries it. With two packs it moves to the last one, as the
  // second world shows.
  EXPECT_EQ(w.ui().lookup_all(cards[2], ".badge-gold").size(), 1u) << "the third is the best value";
  EXPECT_EQ(w.ui().lookup_all(w.page(), ".badge-gold").size(), 1u);
  // The badge's pack is also the one whose button gets the gold style; the first pack keeps the
  // ordinary primary style.
  EXPECT_TRUE(w.ui().has_class(w.buy_buttons()[2], "buy-button"));
  EXPECT_TRUE(w.ui().has_class(w.buy_buttons()[0], "primary-button"));
  EXPECT_EQ(w.buy_texts().back(), "\u20ac4.50");
  EXPECT_TRUE(w.shows("1,250")) << "coins and bonus";
  EXPECT_TRUE(w.shows("+250 bonus"));
  EXPECT_TRUE(w.shows("Starter pack"));

  // These packs name neither coins nor bonus and are offered all the same. A missing figure is
  // accepted, while one out of range drops the pack, as FiguresOutOfRangeNeverReachAButton checks.
  CoinsWorld two(R"({"currency":"EUR","checkoutEnabled":true,"coinPacks":[{"id":"a","price":1},{"id":"b","price":2}]})");
  two.open();
  const auto pair = two.ui().lookup_all(two.page(), ".coins-pack");
  ASSERT_EQ(pair.size(), 2u);
  EXPECT_EQ(two.ui().lookup_all(pair[1], ".badge-gold").size(), 1u) << "of two, the last";
}

TEST(CoinsPacks, ClosedBuyingForgetsTheCode) {
  CoinsWorld w(R"({"currency":"EUR","checkoutEnabled":false,"partnerCodePercent":10,
    "coinPacks":[{"id":"a","coins":1,"price":1},{"id":"b","coins":2,"price":2}]})");
  // Set before the page opens, as if an earlier visit had applied it. The page must not keep a
  // discount that the player can neither see nor remove.
  coins::set_applied_code(coins::AppliedCode{"ALPHA", "Alpha", 10});
  w.open();
  EXPECT_EQ(w.buy_texts(), (std::vector<std::string>{"Coming soon", "Coming soon"}));
  for (const NodeId b : w.buy_buttons()) EXPECT_TRUE(w.ui().node(b)->disabled);
  EXPECT_TRUE(w.shows("Buying coins isn't open yet."));
  EXPECT_FALSE(w.shows("CREATOR OR PARTNER CODE"));
  EXPECT_FALSE(coins::applied_code()) << "a section without a code row forgets the code";
}

// One world runs through the whole life of a code, so each block starts from the state the block
// before it left.
TEST(CoinsCode, FilterCheckApplyAndRemove) {
  CoinsWorld w;
  w.open();
  // The filter turns letters into capitals, keeps the underscore, and drops the space and the
  // accented letter.
  w.ui().set_input_text(w.field(), "abc d_\u00e9");
  EXPECT_EQ(w.ui().text(w.field()), "ABCD_");
  // Of the 30 characters typed, 26 letters and 4 digits, the first 24 stay.
  w.ui().set_input_text(w.field(), "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123");
  EXPECT_EQ(w.ui().text(w.field()), "ABCDEFGHIJKLMNOPQRSTUVWX");

  w.ui().set_input_text(w.field(), "");
  w.act(w.code_button());
  EXPECT_EQ(w.asked("/v1/store/code"), 0u) << "a blank Apply does nothing";
  EXPECT_FALSE(w.ui().node(w.code_button())->disabled);

  w.ui().set_input_text(w.field(), "NOPE");
  // Firing the field's action is what Enter does, so the check has to start without the button.
  // After a refusal the field stays open and keeps its text for correcting.
  w.act(w.field());  // Enter
  // The service's own text, "Request failed (HTTP 404)", is not shown: an unknown code has a
  // sentence of its own.
  EXPECT_EQ(w.ui().text(w.hint()), "That code doesn't exist");
  EXPECT_EQ(w.style(w.hint()), "-fx-text-fill: #ff6b73;");
  EXPECT_FALSE(w.ui().node(w.field())->disabled);
  EXPECT_EQ(w.ui().text(w.field()), "NOPE");

  w.ui().set_input_text(w.field(), "alpha");
  w.act(w.code_button());
  EXPECT_EQ(w.ui().text(w.hint()), "Alpha's code  \u00b7  10% off");
  EXPECT_EQ(w.style(w.hint()), "-fx-text-fill: #4ade80;");
  EXPECT_EQ(w.ui().text(w.code_button()), "Remove");
  EXPECT_TRUE(w.ui().node(w.field())->disabled);
  // 4.99 less 10 % is 4.491, shown as 4.49 with the percentage behind it.
  EXPECT_EQ(w.buy_texts()[0], "\u20ac4.49  (-10%)");
  ASSERT_TRUE(coins::applied_code());
  EXPECT_EQ(*coins::applied_code(), (coins::AppliedCode{"ALPHA", "Alpha", 10}));

  // Opening the page again builds a new field and button; they are filled from the applied code
  // kept outside the page, with no new check by the player.
  w.open();
  EXPECT_EQ(w.ui().text(w.field()), "ALPHA") << "a rebuild keeps the code";
  EXPECT_EQ(w.ui().text(w.code_button()), "Remove");
  EXPECT_EQ(w.buy_texts()[0], "\u20ac4.49  (-10%)");

  // The same button now takes the code away. The hint returns to its first text and the colour set
  // for the result is cleared, so no green or red is left on a neutral hint.
  w.act(w.code_button());
  EXPECT_FALSE(coins::applied_code());
  EXPECT_EQ(w.ui().text(w.code_button()), "Apply");
  EXPECT_EQ(w.ui().text(w.hint()), "Got a code from a partner server or creator? Enter it here.");
  EXPECT_EQ(w.style(w.hint()), "");
  EXPECT_EQ(w.buy_texts(), (std::vector<std::string>{"\u20ac4.99", "\u20ac9.99", "\u20ac19.99", "\u20ac39.99"}));

  // A code of 0 % is still applied and credited to its partner, but it leaves the prices without a
  // percentage label.
  w.ui().set_input_text(w.field(), "ZERO");
  w.act(w.code_button());
  EXPECT_EQ(w.ui().text(w.hint()), "Zed's code  \u00b7  supports them");
  EXPECT_EQ(w.buy_texts()[0], "\u20ac4.99") << "no discount";
}

// While a code is checked, Enter in the field (which the disabled Apply
// does not stop) and Apply ask nothing more; the answer lets the row ask
// again.
// Opens the page with the code's answer held and types "alpha": the check
// starts at the next Enter or Apply and waits until the answer is let go.
std::shared_ptr<HeldReplies> hold_code_answer(CoinsWorld& w) {
  // Shared between the test and the server's handler, so the object lives as long as either still
  // uses it.
  auto held = std::make_shared<HeldReplies>();
  held->body = R"({"code":"ALPHA","partner":"Alpha","percent":10})";
  w.server().route("GET", "/v1/store/code", [held](const RecordedRequest&) { return held->answer(); });
  w.open();
  w.ui().set_input_text(w.field(), "alpha");
  return held;
}

// One check on its way whatever key or button, also on the page built
// again meanwhile: a fresh row starts no second check, and the answer lands
// on it.
TEST(CoinsCode, OneCheckOnItsWayWhateverKeyOrButton) {
  for (const bool rebuilt : {false, true}) {
    SCOPED_TRACE(rebuilt ? "the page built again" : "the same page");
    CoinsWorld w;
    const std::shared_ptr<HeldReplies> held = hold_code_answer(w);
    // A null shared_ptr still runs its deleter when it goes out of scope, which makes this a scope
    // guard. A failing ASSERT leaves the test early, and the guard then lets the held answer go.
    // Being declared after the world, it runs before the world is torn down.
    const std::shared_ptr<void> let_go(nullptr, [&](void*) { held->release(); });
    // Fired without settling, because settling waits for the running jobs to end and this one
    // cannot end while its reply is held.
    w.ui().fire_action(w.field());  // Enter
    ASSERT_TRUE(w.shell.world.pulse_until([&] { return held->count() > 0; }));
    if (rebuilt) {
      // The new page holds a field of the same kind, so the change of node id is the sign that the
      // rebuild has happened.
      const NodeId first_field = w.field();
      coins::load(w.ui(), w.page());
      ASSERT_TRUE(w.shell.world.pulse_until([&] { return w.field() != first_field; })) << "the page built again";
      EXPECT_EQ(w.ui().text(w.field()), "ALPHA");
    }
    EXPECT_TRUE(w.ui().node(w.code_button())->disabled);
    // The field's action does not pass through the button, so a disabled Apply cannot stop it; the
    // check under way has to be noticed by the code behind both.
    for (const NodeId asks : {w.field(), w.field(), w.code_button()}) w.ui().fire_action(asks);
    // A few frames give a second request, if one was wrongly started, the time to reach the server
    // before the count is read.
    w.shell.world.pulses(3);
    EXPECT_EQ(held->count(), 1);

    held->release();
    w.settle();
    EXPECT_EQ(w.asked("/v1/store/code"), 1u);
    EXPECT_EQ(w.ui().text(w.hint()), "Alpha's code  \u00b7  10% off");
    EXPECT_EQ(w.ui().text(w.code_button()), "Remove");
    EXPECT_FALSE(w.ui().node(w.code_button())->disabled);
    // The code is removed and typed again because an applied code locks the field. The replies are
    // no longer held by now, so this check runs straight through.
    w.act(w.code_button());  // Remove
    w.ui().set_input_text(w.field(), "alpha");
    w.act(w.field());
    EXPECT_EQ(w.asked("/v1/store/code"), 2u) << "the row asks again once the answer is in";
  }
}

TEST(CoinsCode, ARebuildKeepsWhatWasTyped) {
  CoinsWorld w;
  w.open();
  // Typed but never applied: the draft survives the reload, already in capitals, without becoming
  // the applied code.
  w.ui().set_input_text(w.field(), "beta");
  coins::load(w.ui(), w.page());
  w.settle();
  EXPECT_EQ(w.ui().text(w.field()), "BETA");
  EXPECT_FALSE(coins::applied_code());
}

TEST(CoinsCheckout, PaysPollsAndReloads) {
  CoinsWorld w;
  w.open();
  // Set after the page was built, so the code in the checkout body shows that the applied code is
  // read when the button is pressed, not when the page is made.
  coins::set_applied_code(coins::AppliedCode{"ALPHA", "Alpha", 10});
  // The first poll reports a balance as text and leaves the order open; the second reports the
  // payment and ends it.
  w.server().sequence("GET", "/v1/store/order",
                      {Reply::json(R"({"balance":"1600","status":"pending"})"),
                       Reply::json(R"({"balance":2700,"status":"paid","coins":1200})")});
  const NodeId buy = w.buy_buttons()[0];
  // Fired without settling so that the moment before the reply can be checked: the button held and
  // the status line shown for the first time.
  w.ui().fire_action(buy);
  EXPECT_TRUE(w.ui().node(buy)->disabled);
  EXPECT_EQ(w.ui().text(w.status()), "Opening secure checkout...");
  EXPECT_TRUE(w.ui().node(w.status())->visible);
  w.settle();
  ASSERT_TRUE(StartWorld::wait_for([&] { return w.opened().size() == 1; }));
  EXPECT_EQ(w.opened(), (std::vector<std::string>{kPayPage}));
  for (const auto& r : w.server().requests()) {
    if (r.path == "/v1/store/checkout") {
      EXPECT_EQ(r.body, R"({"packId":"p1","code":"ALPHA"})");
    }
  }
  EXPECT_EQ(w.ui().text(w.status()),
            "Finish the payment in your browser - your coins appear here automatically.");
  // The button is free as soon as the browser has the page. The order goes on being polled on its
  // own, so a player may start another checkout meanwhile.
  EXPECT_FALSE(w.ui().node(buy)->disabled);
  EXPECT_EQ(coins::orders_polled(), 1u);

  ASSERT_TRUE(w.polls_reach(1));
  EXPECT_EQ(social_store::balance(w.store()), 1600) << "a text balance is read leniently";
  for (const auto& r : w.server().requests()) {
    if (r.path == "/v1/store/order") {
      // The order id "o 1" arrives form-encoded, with the space as a plus sign.
      EXPECT_EQ(r.query, "id=o+1");
    }
  }
  // The top bar follows the store over the next frames, so its label is waited for and not read at
  // once.
  ASSERT_TRUE(w.shell.world.pulse_until(
      [&] { return w.ui().text(w.shell.handles.top_bar->coins_label).find("1,600") != std::string::npos; }));

  // Taken after the pending poll, so the one extra load counted below can only come from the
  // payment.
  const std::size_t loads = w.asked("/v1/store/catalog");
  // The service's wallet holds the paid coins by the time it says "paid".
  w.server().route("GET", "/v1/store/wallet", Reply::json(R"({"balance":2700,"owned":[]})"));
  ASSERT_TRUE(w.polls_reach(2));
  w.settle();
  EXPECT_EQ(w.ui().text(w.status()), "Payment received - 1200 coins added. Thank you!")
      << "the status line of the page that was shown when it came";
  EXPECT_EQ(w.asked("/v1/store/catalog"), loads + 1) << "one reload";
  EXPECT_EQ(coins::orders_polled(), 0u) << "paid ends the polling";
  EXPECT_TRUE(w.shell.world.pulse_until(
      [&] { return w.ui().text(w.shell.handles.top_bar->coins_label).find("2,700") != std::string::npos; }));
  // 1,500 coins before, 1,200 bought. The reloaded wallet is the source of this figure, which is
  // why its route had to change before the second poll.
  EXPECT_EQ(w.ui().text(w.first(".t-display")), "2,700") << "the reloaded hero";
}

TEST(CoinsCheckout, ReviewStopsAndLateRepliesChangeNothing) {
  CoinsWorld w;
  w.open();
  w.server().route("GET", "/v1/store/order", Reply::json(R"({"balance":1500,"status":"review"})"));
  // Buys the second pack without a code. The code key is then left out of the body altogether, not
  // sent as null or as an empty text.
  w.act(w.buy_buttons()[1]);
  for (const auto& r : w.server().requests()) {
    if (r.path == "/v1/store/checkout") {
      EXPECT_EQ(r.body, R"({"packId":"p2"})") << "no code, no key";
    }
  }
  ASSERT_TRUE(w.polls_reach(1));
  EXPECT_EQ(w.ui().text(w.status()), "Your payment is being checked - the coins arrive once it's confirmed.");
  EXPECT_EQ(coins::orders_polled(), 0u);
  // 300 frames at 16 ms are 4.8 s of frame time, room for a further poll to show itself if the
  // order were still open.
  w.shell.world.pulses(300);
  EXPECT_EQ(w.asked("/v1/store/order"), 1u) << "no poll after the review";
}

TEST(CoinsCheckout, PollingGivesUpAfterHalfAnHourEvenUnanswered) {
  CoinsWorld w;
  w.open();
  // The service never answers a poll: each runs into its time limit.
  w.server().route("GET", "/v1/store/order", Reply::json(R"({"error":"busy"})", 503));
  const NodeId buy = w.buy_buttons()[0];
  w.act(buy);
  // One failed poll is in, and the order must still be open after it: a failure is no answer about
  // the payment.
  ASSERT_TRUE(w.polls_reach(1));
  EXPECT_EQ(coins::orders_polled(), 1u) << "failures keep polling";
  // The button was freed when the browser opened, so it would read as enabled whether or not the
  // give-up touches it. Disabling it by hand makes the check after the time limit mean something.
  w.ui().set_disable(buy, true);  // what a give-up enables again
  // One second past 30 minutes (1,800 s). The limit runs on the world's clock, so the test can
  // jump there without running half an hour of frames.
  w.clock.advance(std::chrono::seconds(1801));
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return coins::orders_polled() == 0; }));
  EXPECT_FALSE(w.ui().node(buy)->disabled);
  const std::size_t polls = w.asked("/v1/store/order");
  w.shell.world.pulses(300);
  EXPECT_EQ(w.asked("/v1/store/order"), polls);
}

TEST(CoinsCheckout, OnlyHttpsPagesOpen) {
  // Another scheme, a local file, a space inside the address, nothing at all, and https without a
  // host: each must be turned down before a browser starts and before an order is polled.
  for (const char* address : {"http://pay.example.test/o/1", "file:///etc/passwd", "https://pay.example.test/a b",
                              "", "https://"}) {
    CoinsWorld w;
    w.open();
    w.server().route("POST", "/v1/store/checkout",
                     Reply::json(Json({{"orderId", "o1"}, {"checkoutUrl", address}}).dump()));
    const NodeId buy = w.buy_buttons()[0];
    w.act(buy);
    EXPECT_EQ(w.ui().text(w.status()), "Something went wrong") << address;
    EXPECT_FALSE(w.ui().node(buy)->disabled);
    // No order is tracked for a refused address, so the frames that follow must bring no poll
    // either.
    EXPECT_EQ(coins::orders_polled(), 0u) << address;
    w.shell.world.pulses(300);
    EXPECT_EQ(w.asked("/v1/store/order"), 0u) << address;
    EXPECT_TRUE(w.opened().empty()) << address;
  }
}

// The checkout address carries the payment session, a secret: when no
// browser starts the log names the page's scheme and host only.
TEST(CoinsCheckout, WithoutABrowserTheLogNamesOnlyThePagesHost) {
  // Declared before the world so that the folder is still there while the world shuts down and may
  // write its last lines.
  dori::testsupport::TempDir logs;
  dori_system::log::set_log_path(logs.path() / "launcher.log");
  CoinsWorld w;
  w.server().route("POST", "/v1/store/checkout",
                   Reply::json(R"({"orderId":"o1",
                       "checkoutUrl":"https://Pay.Example.test:8443/c/cs_live_a1b2?s=sess_q9#f"})"));
  w.server().route("GET", "/v1/store/order", Reply::json(R"({"balance":1500,"status":"review"})"));
  const dori::testsupport::TempDir no_programs;
  // Replaces the world's PATH with an empty folder, which takes the fake xdg-open away. It is
  // destroyed before the world, so the two changes to PATH are undone in reverse order.
  const dori::testsupport::ScopedEnv no_browser("PATH", no_programs.path().string());
  w.open();
  w.act(w.buy_buttons()[0]);
  ASSERT_TRUE(w.polls_reach(1));
  EXPECT_EQ(coins::orders_polled(), 0u) << "the review ends the polling";
  const auto file = logs.path() / "launcher.log";
  std::string log;
  // The line may be written some time after the press, so the file is read again until the message
  // appears.
  ASSERT_TRUE(dori::testsupport::eventually([&] {
    log = std::filesystem::exists(file) ? dori::testsupport::read_file(file) : std::string();
    return log.find("Couldn't open") != std::string::npos;
  }));
  // The colon and space right after the host are part of the match: an address logged with its
  // port, path, query or fragment would not fit it.
  EXPECT_NE(log.find("Couldn't open https://Pay.Example.test: "), std::string::npos) << log;
  for (const char* secret : {"cs_live_a1b2", "sess_q9"}) {
    EXPECT_EQ(log.find(secret), std::string::npos) << secret << " in\n" << log;
  }
}

TEST(CoinsCheckout, AFailedCheckoutShowsItsText) {
  CoinsWorld w;
  w.open();
  // An error text that is a sentence is shown as it came. A single word such as "down" or an empty
  // text is replaced by a general message in the tests above and below.
  w.server().route("POST", "/v1/store/checkout", Reply::json(R"({"error":"Checkout is paused"})", 503));
  const NodeId buy = w.buy_buttons()[0];
  w.act(buy);
  EXPECT_EQ(w.ui().text(w.status()), "Checkout is paused");
  EXPECT_FALSE(w.ui().node(buy)->disabled);
  EXPECT_EQ(coins::orders_polled(), 0u);
}

// A hostile service's figures never reach a button: a coin pack with a
// count, bonus or price out of range is not offered, a partner code above
// 100 % is not applied, and an order poll's balance or coins out of range
// is not taken (the order stays open).
TEST(CoinsHostile, FiguresOutOfRangeNeverReachAButton) {
  // A 1 and 299 zeros, that is 1e299. A double can still hold it, so it parses as an ordinary
  // finite number and has to be refused by a range check; it is far beyond any 64-bit integer.
  const std::string huge = "1" + std::string(299, '0');
  const struct {
    std::string pack;       // beside a good pack of the catalogue
    std::string code;       // the code check's reply
    std::string order;      // the order poll's reply
  } cases[] = {
      {R"({"id":"x","coins":9223372036854775807,"bonus":9223372036854775807,"price":1})",
       R"({"code":"EVIL","partner":"Evil","percent":150})", R"({"balance":-7,"status":"paid","coins":1200})"},
      {R"({"id":"x","coins":500,"price":-4.99})", R"({"code":"EVIL","partner":"Evil","percent":-20})",
       R"({"balance":1600,"status":"paid","coins":-5})"},
      {R"({"id":"x","coins":500,"price":)" + huge + "}", R"({"code":"EVIL","partner":"Evil","percent":)" + huge + "}",
       R"({"balance":)" + huge + R"(,"status":"paid","coins":1200})"},
  };
  // Each row spoils three places at once. In the first, coins and bonus are both the largest
  // signed 64-bit number, so adding them would overflow. In the second, the poll's balance of 1600
  // is fine, but coins of -5 refuse the whole reply.
  for (const auto& c : cases) {
    const std::string catalog = R"({"currency":"EUR","checkoutEnabled":true,"partnerCodePercent":10,"items":[],
      "coinPacks":[{"id":"p1","coins":500,"bonus":0,"price":4.99},)" + c.pack + "]}";
    CoinsWorld w(catalog.c_str());
    w.server().route("GET", "/v1/store/code", Reply::json(c.code));
    w.server().route("GET", "/v1/store/order", Reply::json(c.order));
    w.open();
    // The good pack beside the bad one stays on sale: a bad figure costs one pack, not the
    // catalogue.
    EXPECT_EQ(w.buy_texts(), (std::vector<std::string>{"\u20ac4.99"})) << c.pack;
    EXPECT_EQ(w.ui().lookup_all(w.page(), ".coins-pack").size(), 1u) << c.pack;

    w.ui().set_input_text(w.field(), "EVIL");
    w.act(w.code_button());
    EXPECT_EQ(w.ui().text(w.hint()), "Something went wrong") << c.code;
    // The check did reach the service and was answered, so the percentage alone keeps the code
    // from being applied.
    EXPECT_FALSE(coins::applied_code()) << c.code;
    EXPECT_EQ(w.buy_texts(), (std::vector<std::string>{"\u20ac4.99"})) << c.code;

    w.act(w.buy_buttons()[0]);
    ASSERT_TRUE(w.polls_reach(1)) << c.order;
    // Still the wallet's 1,500. The reply says "paid", but with a figure out of range none of it
    // counts, not even the status.
    EXPECT_EQ(social_store::balance(w.store()), 1500) << c.order;
    EXPECT_EQ(w.ui().text(w.status()), "Finish the payment in your browser - your coins appear here automatically.")
        << c.order;
    EXPECT_EQ(coins::orders_polled(), 1u) << "the order is still open: " << c.order;
    // Runs the open order into its time limit. The count of polled orders is not part of a world,
    // so an order left open here would show up in the next case.
    w.clock.advance(std::chrono::seconds(1801));
    ASSERT_TRUE(w.shell.world.pulse_until([&] { return coins::orders_polled() == 0; }));
  }
}

TEST(CoinsPage, TheTreeAndThePictureWithFourPacksAndACode) {
  CoinsWorld w;
  w.open();
  w.expect_shown("coins_page_1240x790", "coins_page_x1");
}

// What a reload could leave behind. The counts are compared for equality after 10 and after 110
// reloads; the heap, which moves a little by itself, is given a margin.
struct Counts {
  std::size_t nodes = 0;
  std::size_t animations = 0;
  std::size_t store_listeners = 0;
  std::size_t host_handlers = 0;
  std::size_t heap = 0;
};

Counts counts(CoinsWorld& w) {
  Counts c;
  c.nodes = w.ui().live_count();
  // The list keeps empty slots for animations that have gone, so only the entries that are present
  // are counted.
  for (std::size_t i = 0; i < w.ui().animation_count(); ++i) c.animations += w.ui().animation(i) != nullptr;
  c.store_listeners = w.store().listeners().size();
  // The host node stays while its contents are replaced, so a handler added on each load would
  // pile up here.
  c.host_handlers = w.ui().node(w.page())->handlers.size();
  c.heap = heap_in_use();
  return c;
}

void print(const char* when, const Counts& c) {
  std::printf("coins page %s: %zu live nodes, %zu animations, %zu store listeners, %zu host handlers, %zu heap bytes\n",
              when, c.nodes, c.animations, c.store_listeners, c.host_handlers, c.heap);
}

TEST(CoinsPerf, TwelvePacksFirstFrameAndAHundredReloads) {
  const std::string catalog = twelve_packs();
  CoinsWorld w(catalog.c_str());
  // The clock starts before the navigation, so the time covers the requests, the build and the
  // first painting. It is printed and not held to a limit, since it depends on the machine.
  const auto started = std::chrono::steady_clock::now();
  w.shell.app->navigate(w.ui(), "coins");
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return !w.ui().lookup_all(w.page(), ".coins-pack").empty(); }));
  (void)dori_ui::testing::paint_surface(w.ui(), w.shell.handles.window);
  const double first_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
  std::printf("coins page with 12 packs: load to first painted frame %.1f ms\n", first_ms);
  w.settle();

  // The completion's share: the page built, put in, laid out and painted.
  {
    const Json parsed = Json::parse(catalog);
    // Puts the page together by hand from an already parsed catalogue, so that the share of the UI
    // thread is measured without requests or parsing.
    const auto costs = w.ui_thread_costs([&] {
      const NodeId built = coins::page(w.ui(), parsed, std::nullopt, w.page());
      w.ui().replace_children(w.page(), {built});
    });
    std::printf("coins page with 12 packs on the UI thread: build %.1f ms, layout %.1f ms, whole-window paint %.1f ms\n",
                costs.build, costs.layout, costs.paint);
    w.settle();
  }

  const auto reload = [&] {
    // The fixture server remembers each request. Without clearing, 100 reloads would leave their
    // requests in the heap and look like a leak of the page.
    w.server().clear_log();  // the fixture's own record of requests
    coins::load(w.ui(), w.page());
    w.settle();
  };
  // The start's warm-up holder goes 25 s after the start, a time that a
  // loaded machine reaches between the two counts: it goes first.
  w.clock.advance(std::chrono::seconds(30));
  ASSERT_TRUE(w.shell.warm_up_over());
  // Each count once no finite animation runs: a pause of one second that
  // starts about the first reloads still runs at the first count or not,
  // as many frames as the reloads took (more on a loaded machine), and its
  // end would read as a record the reloads let go.
  const auto counted = [&] {
    EXPECT_TRUE(w.shell.world.pulse_until([&] { return !any_finite_motion(w.ui()); }));
    return counts(w);
  };
  // The first ten reloads let caches and buffers reach their lasting size, so the early count is a
  // steady state and not a cold start.
  for (int i = 0; i < 10; ++i) reload();
  const Counts early = counted();
  for (int i = 10; i < 110; ++i) reload();
  const Counts late = counted();
  print("after 10 reloads", early);
  print("after 110 reloads", late);
  EXPECT_EQ(late.nodes, early.nodes);
  EXPECT_EQ(late.animations, early.animations);
  EXPECT_EQ(late.store_listeners, early.store_listeners);
  EXPECT_EQ(late.host_handlers, early.host_handlers);
  // 64 KiB over 100 reloads is about 655 bytes each, so a page that kept a single kilobyte per
  // reload would already fail.
  EXPECT_LT(late.heap, early.heap + 64 * 1024) << "grew by " << (static_cast<double>(late.heap) - early.heap);
}

TEST(CoinsPerf, OnePollPerOrderAtATimeAndNoFramesBetweenTicks) {
  // Before the world: the server's threads read it until the world goes.
  struct Seen {
    // Guards the map and the highest count, which several server threads change; the two values
    // below are atomic and need no lock.
    std::mutex mutex;
    std::map<std::string, int> running;  // by order
    int most = 0;
    std::atomic<int> orders{0};
    std::atomic<bool> settled{false};
  } seen;
  CoinsWorld w;
  w.open();
  // Each checkout gets its own id, o1 and then o2, so that the polls of the two orders can be told
  // apart by their query.
  w.server().route("POST", "/v1/store/checkout", [&seen](const RecordedRequest&) {
    return Reply::json(Json({{"orderId", "o" + std::to_string(++seen.orders)}, {"checkoutUrl", kPayPage}}).dump());
  });
  // Each poll takes longer than many ticks of frames here.
  w.server().route("GET", "/v1/store/order", [&seen](const RecordedRequest& r) {
    {
      std::lock_guard lock(seen.mutex);
      // Counting up and comparing happen under one lock, so two polls of the same order that
      // overlap are sure to raise the highest count to 2.
      seen.most = std::max(seen.most, ++seen.running[r.query]);
    }
    // The wait lies outside the lock. Holding the lock here would let only one handler run at a
    // time, and overlapping polls could then never be seen.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    {
      std::lock_guard lock(seen.mutex);
      // Goes back to 0 but leaves the entry in place, so the size of the map is the number of
      // orders ever polled.
      --seen.running[r.query];
    }
    return Reply::json(seen.settled ? R"({"balance":1500,"status":"review"})"
                                    : R"({"balance":1500,"status":"pending"})");
  });
  w.act(w.buy_buttons()[0]);
  w.act(w.buy_buttons()[1]);
  EXPECT_EQ(coins::orders_polled(), 2u);
  // No settle here: each order's next poll may start before the other's
  // ends, so on a quick machine there need be no moment without a job.
  ASSERT_TRUE(w.shell.world.pulse_until([&w] { return w.asked("/v1/store/order") >= 8; }));
  {
    // Polls are still coming in, so the map is read under the lock the handlers use.
    std::lock_guard lock(seen.mutex);
    EXPECT_EQ(seen.most, 1) << "at most one poll of an order at a time";
    EXPECT_EQ(seen.running.size(), 2u) << "both orders polled";
  }
  const std::optional<double> wait = dori_ui::anim::pulse_wait_ms(w.ui());
  std::printf("coins page while polling: the loop waits %.0f ms before its next frame\n", wait.value_or(-1));
  // From here each poll is answered with "review", which ends its order. The test waits for both,
  // so that no order is left open for the tests that follow.
  seen.settled = true;
  ASSERT_TRUE(w.shell.world.pulse_until([] { return coins::orders_polled() == 0; }));
}


// ---- The "Free every day" card ----------------------------------------------

namespace free_card {

// The card built from `rewards` in the shown page's place, laid out.
struct Card {
  CoinsWorld& w;
  NodeId status;
  NodeId card;
  // Opens the page first and then puts the card in place of all its contents, so searches meet
  // only the card. The status label is handed to the card but never placed in the page. The layout
  // at the end is needed because bar() reads widths.
  Card(CoinsWorld& world, const char* rewards)
      : w(world), status(widgets::text_label(w.ui(), "t-strong", "")) {
    w.open();
    card = coins::free_coins(w.ui(), Json::parse(rewards), status, nullptr);
    w.ui().replace_children(w.page(), {card});
    w.ui().layout();
  }
  NodeId find(const std::string& text) {
    const auto n = w.shell.find_text(card, text);
    EXPECT_TRUE(n) << text;
    return n.value_or(NodeId{});
  }
  bool shows(const std::string& text) { return w.shell.find_text(card, text).has_value(); }
  std::string style(NodeId n) { return w.style(n); }
  // Goes up from the text "1" of the first day to its cell and on to the row, whose children are
  // the seven cells, the star last.
  NodeId parent(NodeId n) { return *w.ui().node(n)->parent; }
  // The day cells, in order.
  std::vector<NodeId> days() { return w.ui().children(parent(parent(find("1")))); }
  std::size_t filled() {
    std::size_t k = 0;
    // The semicolon belongs to the match, so that it hits a value that is exactly this colour and
    // not a longer name beginning with it.
    for (const NodeId cell : days()) k += style(cell).find("-dori-gold;") != std::string::npos;
    return k;
  }
  bool enabled(NodeId n) { return !w.ui().node(n)->disabled; }
  bool has(NodeId n, const char* cls) {
    const auto& c = w.ui().node(n)->classes;
    return std::find(c.begin(), c.end(), cls) != c.end();
  }
  // The share of its track a quest's bar fills.
  double bar(const std::string& numbers) {
    const NodeId left = parent(find(numbers));
    const NodeId track = w.ui().children(left).at(1);
    const NodeId fill = w.ui().children(track).at(0);
    return w.ui().node(fill)->width / w.ui().node(track)->width;
  }
};

}  // namespace free_card

TEST(CoinsFree, DayCellsClaimButtonAndWeeklyLine) {
  struct Case {
    const char* rewards;
    std::size_t filled;
    const char* button;
    bool enabled;
    const char* cls;
    const char* weekly;  // empty: the line takes no room
  };
  // Today's claimed day counts on top of the streak, and the week starts again after seven: 6
  // claimed fills 7 cells, 7 claimed is the eighth day and fills 1, and 2 not yet claimed fills 2.
  // Values of the wrong type, such as a streak of "3" or a flag of 1, read as absent, and a list
  // in place of the object reads as empty.
  const Case cases[] = {
      {R"({"streak":0})", 0, "Play 5 min", false, "ghost-button", ""},
      {R"({"streak":6,"loginClaimed":true,"weeklyBonus":100})", 7, "Claimed", false, "ghost-button",
       "Day 7 pays +100 extra"},
      {R"({"streak":7,"loginClaimed":true,"weeklyBonus":100,"weeklyBonusToday":true})", 1, "Claimed", false,
       "ghost-button", "Week bonus!"},
      {R"({"streak":2,"loginClaimable":true,"loginCoins":25})", 2, "Claim +25", true, "buy-button", ""},
      {R"({"streak":"3","loginClaimable":1})", 0, "Play 5 min", false, "ghost-button", ""},
      {"[1,2]", 0, "Play 5 min", false, "ghost-button", ""},
  };
  for (const Case& c : cases) {
    CoinsWorld w;
    free_card::Card card(w, c.rewards);
    EXPECT_EQ(card.filled(), c.filled) << c.rewards;
    const NodeId star = card.w.ui().children(card.days().back()).at(0);
    EXPECT_EQ(card.w.ui().text(star), "\u2605");
    const bool star_filled = c.filled == 7;
    // The star's cell has its faint gold border only while it is not filled; both sides are
    // compared as true or false, so either mistake fails.
    EXPECT_EQ(card.style(card.days().back()).find("-fx-border-color: rgba(247,192,74,0.5)") != std::string::npos,
              !star_filled)
        << c.rewards;
    EXPECT_NE(card.style(star).find(star_filled ? "#1a1406" : "-dori-gold"), std::string::npos) << c.rewards;
    const NodeId button = card.find(c.button);
    EXPECT_EQ(card.enabled(button), c.enabled) << c.rewards;
    EXPECT_TRUE(card.has(button, c.cls)) << c.rewards;
    EXPECT_TRUE(card.has(button, "button-sm"));
    // The weekly line is the row's neighbour, the second child of the box that holds the row of
    // days. Without a bonus it stays in the tree with an empty text and is left out of the layout.
    const NodeId week = card.w.ui().children(card.parent(card.parent(card.days().front()))).at(1);
    EXPECT_EQ(card.w.ui().text(week), c.weekly) << c.rewards;
    EXPECT_EQ(card.w.ui().node(week)->managed, *c.weekly != '\0') << c.rewards;
  }
}

TEST(CoinsFree, QuestsAdRowAndResetLine) {
  CoinsWorld w;
  free_card::Card card(w, R"({"quests":[
      {"id":"q1","title":"Open the game","progress":0,"target":0,"coins":5},
      {"id":"q2","title":"Walk far","progress":15000,"target":20000,"coins":20,"claimable":true},
      {"id":"q3","title":"Three wins","progress":3,"target":10,"coins":10,"hint":null},
      {"id":"q4","title":"Find a friend","progress":1,"target":2,"coins":10,"hint":"Ask in chat"},
      {"id":"q5","title":"Log in","progress":1,"target":1,"coins":5,"claimed":true}, 7],
      "adsEnabled":true,"adsWatched":3,"adsPerDay":3,"adCoins":15,"resetsInSeconds":3725})");
  EXPECT_DOUBLE_EQ(card.bar("0 / 0"), 1.0) << "no target: a full bar";
  // 15,000 of 20,000 is three quarters. Numbers from 10,000 on are shortened to one decimal, which
  // is why the label is looked up as "15.0k / 20.0k".
  EXPECT_NEAR(card.bar("15.0k / 20.0k"), 0.75, 0.01);
  EXPECT_NEAR(card.bar("3 / 10"), 0.3, 0.01) << "a null hint shows the numbers";
  // A hint that is a text takes the place of the numbers, so "1 / 2" must be gone.
  EXPECT_TRUE(card.shows("Ask in chat"));
  EXPECT_FALSE(card.shows("1 / 2"));
  const NodeId claim = card.find("Claim +20");
  EXPECT_TRUE(card.enabled(claim));
  EXPECT_TRUE(card.has(claim, "buy-button"));
  // A quest that cannot be claimed yet shows its coins without the word "Claim", on a disabled
  // button.
  EXPECT_FALSE(card.enabled(card.find("+5")));
  const NodeId done = card.find("Done");
  EXPECT_FALSE(card.enabled(done));
  // The label "Done" is found on the button itself, so the bar is reached through the row: the
  // left column, its track, and the fill in it.
  const NodeId done_left = w.ui().children(card.parent(done)).at(0);
  const NodeId done_fill = w.ui().children(w.ui().children(done_left).at(1)).at(0);
  EXPECT_NE(card.style(done_fill).find("-dori-green"), std::string::npos) << "a claimed quest's bar is green";
  EXPECT_TRUE(card.shows("0 / 0")) << "an entry that is no object reads as empty";
  EXPECT_TRUE(card.shows("Watch an ad  +15"));
  EXPECT_TRUE(card.shows("3 / 3 today"));
  // The ad row's button: the last button of the card.
  const auto buttons = w.ui().lookup_all(card.card, "Button");
  EXPECT_EQ(w.ui().text(buttons.back()), "Done");
  EXPECT_FALSE(card.enabled(buttons.back()));
  EXPECT_FALSE(card.has(buttons.back(), "primary-button"));
  // 3,725 s are 1 h, 2 min and 5 s; the seconds are dropped, so 59 s below reads as 0h 0m.
  EXPECT_TRUE(card.shows("New quests in 1h 2m"));
  EXPECT_TRUE(card.shows("TODAY'S QUESTS"));

  CoinsWorld other;
  // The text "yes" is not a true flag, so the ad row stays away.
  free_card::Card plain(other, R"({"adsEnabled":"yes","resetsInSeconds":59})");
  EXPECT_TRUE(plain.shows("New quests in 0h 0m"));
  EXPECT_FALSE(plain.shows("Watch"));
  // Just below the limit the number stays whole with a thousands mark, and so does a negative one;
  // 12,345 becomes 12.3k.
  EXPECT_EQ(coins::short_amount(9999), "9,999");
  EXPECT_EQ(coins::short_amount(-1200), "-1,200");
  EXPECT_EQ(coins::short_amount(12345), "12.3k");
}

namespace free_card {

// The quest has no id on purpose, so its claim goes out with an empty questId. The reply never
// changes, so after a claim and its reload both buttons are there again and can be pressed a
// second time.
constexpr const char* kRewards = R"({"streak":2,"loginClaimable":true,"loginCoins":25,
  "quests":[{"title":"Play","claimable":true,"coins":10,"progress":1,"target":1}],
  "adsEnabled":true,"adsWatched":0,"adsPerDay":3,"adCoins":15})";

struct Claims : CoinsWorld {
  // The base world sets up its replies without opening the page, so the rewards can be replaced
  // here before the first load reads them.
  Claims() {
    server().route("GET", "/v1/rewards", Reply::json(kRewards));
    open();
  }
  std::vector<std::string> bodies(const std::string& endpoint) {
    std::vector<std::string> out;
    for (const auto& r : server().requests()) {
      if (r.path == endpoint && r.method == "POST") out.push_back(r.body);
    }
    return out;
  }
};

}  // namespace free_card

TEST(CoinsFree, ClaimsSayDoneAndReloadFailuresDoNot) {
  free_card::Claims w;
  w.server().route("POST", "/v1/rewards/login", Reply::json(R"({"balance":1525})"));
  w.server().route("POST", "/v1/rewards/quest", Reply::json(R"({"balance":1535})"));
  std::size_t loads = w.asked("/v1/store/catalog");
  w.act(w.find("Claim +25"));
  EXPECT_EQ(w.ui().text(w.status()), "Daily reward claimed!");
  EXPECT_EQ(w.bodies("/v1/rewards/login"), (std::vector<std::string>{"{}"}));
  EXPECT_EQ(w.asked("/v1/store/catalog"), loads + 1) << "one reload";

  loads = w.asked("/v1/store/catalog");
  // Looked up again because the first claim reloaded the page and its buttons are new nodes.
  w.act(w.find("Claim +10"));
  EXPECT_EQ(w.ui().text(w.status()), "Quest reward claimed!");
  EXPECT_EQ(w.bodies("/v1/rewards/quest"), (std::vector<std::string>{R"({"questId":""})"}))
      << "a quest without a string id";
  EXPECT_EQ(w.asked("/v1/store/catalog"), loads + 1);

  // An empty error text says nothing to the player, so the general sentence is shown.
  w.server().route("POST", "/v1/rewards/login", Reply::json(R"({"error":""})", 400));
  loads = w.asked("/v1/store/catalog");
  w.act(w.find("Claim +25"));
  EXPECT_EQ(w.ui().text(w.status()), "Something went wrong");
  EXPECT_EQ(w.asked("/v1/store/catalog"), loads) << "a failure does not reload";
}

// A claim and the ad wait for their answer: a second click while the
// service holds the reply sends nothing more, and a failure gives the
// button back.
TEST(CoinsFree, ASecondClickWhileTheServiceHoldsTheReplySendsNothing) {
  for (const auto& [label, path] : {std::pair{"Claim +25", "/v1/rewards/login"},
                                    std::pair{"Claim +10", "/v1/rewards/quest"}, std::pair{"Watch", "/v1/rewards/ad"}}) {
    free_card::Claims w;
    auto held = std::make_shared<HeldReplies>();
    held->body = R"({"error":"Try again later"})";
    held->status = 503;
    w.server().route("POST", path, [held](const RecordedRequest&) { return held->answer(); });
    const std::shared_ptr<void> let_go(nullptr, [&](void*) { held->release(); });
    const NodeId button = w.find(label);
    w.ui().fire_action(button);
    // The second press must fall while the first request is held, so the test first waits until
    // that request has reached the server.
    ASSERT_TRUE(StartWorld::wait_for([&] { return held->count() == 1; })) << path;
    w.ui().fire_action(button);
    w.shell.world.pulses(3);
    held->release();
    w.settle();
    EXPECT_EQ(held->count(), 1) << path;
    EXPECT_EQ(w.ui().text(w.status()), "Try again later") << path;
    // A failed claim does not reload the page, so the id taken before the press still names the
    // button on show.
    EXPECT_FALSE(w.ui().node(button)->disabled) << path;
  }
}

// A claim on its way is one, whichever button, key or page asks: a second
// press, Enter then a press, the page built again, or the Store's rewards
// strip before or after the page send nothing more and show the claim held;
// once its answer is in, a new claim goes.
TEST(CoinsFree, OneClaimOnItsWayWhateverPageKeyOrButton) {
  namespace strip = screens::store::rewards_strip;
  const struct {
    const char* label;
    const char* path;
    std::optional<std::string> quest;
  } claims[] = {{"Claim +25", "/v1/rewards/login", std::nullopt}, {"Claim +10", "/v1/rewards/quest", ""}};
  for (const auto& claim : claims) {
    // Named, not bound: the lambdas below take them.
    const char* const label = claim.label;
    const char* const path = claim.path;
    const std::optional<std::string>& quest = claim.quest;
    // The lambdas are written once, before any world of the cases exists. They reach the current
    // one through this pointer, which each case sets first.
    free_card::Claims* at = nullptr;
    NodeId holder;
    const auto press = [&] { at->ui().fire_action(at->find(label)); };
    const auto enter = [&] {
      at->ui().focus(at->find(label));
      // A full key press and release on the focused button, the way a keyboard sends it, in
      // contrast to firing the action directly.
      dori_ui::event::handle_key_event(at->ui(), at->shell.handles.window, dori_ui::event::key::kEnter, true, {});
      dori_ui::event::handle_key_event(at->ui(), at->shell.handles.window, dori_ui::event::key::kEnter, false, {});
    };
    const auto rebuilt = [&] {
      const NodeId before = at->find(label);
      coins::load(at->ui(), at->page());
      // ASSERT_TRUE returns from this lambda only, so after a failure here the test itself goes
      // on.
      ASSERT_TRUE(at->shell.world.pulse_until([&] {
        const auto now = at->shell.find_text(at->page(), label);
        return now && *now != before;
      })) << "the page built again";
      EXPECT_TRUE(at->ui().node(at->find(label))->disabled) << "held on the page built again";
    };
    // Builds the Store's strip in a box outside the page. The box is kept in holder because
    // strip::claim() takes it, and the strip's button must already know of a claim the page has
    // sent.
    const auto strip_button = [&] {
      holder = at->ui().vbox({}, 0);
      strip::strip(at->ui(), holder, nullptr, Json::parse(free_card::kRewards));
      return *at->shell.find_text(holder, label);
    };
    // No quest means the daily login, and an empty text means the quest without an id. The strip
    // has to name the claim the way the page does, or the two would count as different claims.
    const auto in_strip = [&] { strip::claim(at->ui(), strip_button(), quest, holder, nullptr); };
    const struct {
      const char* what;
      std::function<void()> first;
      std::function<void()> again;
    } cases[] = {
        {"press twice", press, press},
        {"Enter, then press", enter, press},
        {"the page built again, then press", press, [&] {
           rebuilt();
           press();
         }},
        {"the strip's claim, then the page opened and pressed", in_strip, [&] {
           rebuilt();
           press();
         }},
        {"the page's claim, then the strip's", press, [&] {
           const NodeId button = strip_button();
           EXPECT_TRUE(at->ui().node(button)->disabled) << "held on the strip";
           strip::claim(at->ui(), button, quest, holder, nullptr);
         }},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(path) + ": " + c.what);
      free_card::Claims w;
      at = &w;
      auto held = std::make_shared<HeldReplies>();
      held->body = R"({"balance":1525})";
      w.server().route("POST", path, [held](const RecordedRequest&) { return held->answer(); });
      const std::shared_ptr<void> let_go(nullptr, [&](void*) { held->release(); });
      c.first();
      ASSERT_TRUE(w.shell.world.pulse_until([&] { return held->count() == 1; }));
      c.again();
      w.shell.world.pulses(3);
      EXPECT_EQ(held->count(), 1) << "one claim on its way";
      held->release();
      w.settle();
      EXPECT_EQ(held->count(), 1);
      // The answer reloads the page, so the button is found again by its text; the rewards still
      // offer the claim.
      const NodeId button = w.find(label);
      EXPECT_FALSE(w.ui().node(button)->disabled) << "free again once the answer is in";
      w.ui().fire_action(button);
      ASSERT_TRUE(w.shell.world.pulse_until([&] { return held->count() == 2; })) << "a new claim goes";
      w.settle();
    }
  }
}

// A checkout or an ad on its way is one, whatever builds the page again (a
// claim's answer reloading it, a load, the page left and opened again): the
// button of the page built again is held, a press on it sends nothing, and
// the answer shows on that page and lets the button go.
TEST(CoinsCheckout, OneCheckoutOrAdOnItsWayWhateverBuildsThePageAgain) {
  // The button is returned as optional because during a rebuild the page may show none; the wait
  // below asks until it is back.
  const struct {
    const char* path;
    std::function<std::optional<NodeId>(free_card::Claims&)> button;
  } asks[] = {
      {"/v1/store/checkout",
       [](free_card::Claims& w) {
         const std::vector<NodeId> buys = w.buy_buttons();
         return buys.empty() ? std::nullopt : std::optional<NodeId>(buys.front());
       }},
      {"/v1/rewards/ad", [](free_card::Claims& w) { return w.shell.find_text(w.page(), "Watch"); }},
  };
  const struct {
    const char* what;
    std::function<void(free_card::Claims&)> rebuild;
  } rebuilds[] = {
      {"a claim's answer", [](free_card::Claims& w) { w.ui().fire_action(w.find("Claim +25")); }},
      {"a load", [](free_card::Claims& w) { coins::load(w.ui(), w.page()); }},
      {"the page left and opened again",
       [](free_card::Claims& w) {
         // Each step waits until the old page has left before the next one starts, so "home" is
         // really shown in between.
         for (const char* page : {"home", "coins"}) {
           w.shell.app->navigate(w.ui(), page);
           ASSERT_TRUE(w.shell.world.pulse_until([&] { return !w.shell.app->state().borrow()->leaving_page; }));
         }
       }},
  };
  for (const auto& ask : asks) {
    for (const auto& r : rebuilds) {
      SCOPED_TRACE(std::string(ask.path) + " then " + r.what);
      free_card::Claims w;
      w.server().route("POST", "/v1/rewards/login", Reply::json(R"({"balance":1525})"));
      auto held = std::make_shared<HeldReplies>();
      // The held request ends in a failure, which does not build the page again. The button found
      // on the rebuilt page can therefore still be checked after the answer.
      held->body = R"({"error":"Try again later"})";
      held->status = 503;
      w.server().route("POST", ask.path, [held](const RecordedRequest&) { return held->answer(); });
      const std::shared_ptr<void> let_go(nullptr, [&](void*) { held->release(); });
      const NodeId first = *ask.button(w);
      w.ui().fire_action(first);
      ASSERT_TRUE(w.shell.world.pulse_until([&] { return held->count() == 1; }));
      r.rebuild(w);
      std::optional<NodeId> again;
      ASSERT_TRUE(w.shell.world.pulse_until([&] {
        w.ui().layout();
        again = ask.button(w);
        // A different id tells the new button from the old one, which may still be in the page
        // while the reload is on its way.
        return again && *again != first;
      })) << "the page built again";
      EXPECT_TRUE(w.ui().node(*again)->disabled) << "held on the page built again";
      w.ui().fire_action(*again);
      w.shell.world.pulses(3);
      EXPECT_EQ(held->count(), 1) << "one on its way";
      held->release();
      w.settle();
      EXPECT_EQ(held->count(), 1);
      EXPECT_EQ(w.ui().text(w.status()), "Try again later") << "the answer on the page shown";
      EXPECT_FALSE(w.ui().node(*again)->disabled) << "free again once the answer is in";
    }
  }
}

TEST(CoinsFree, AnAdOpensOnlyASecurePageAndReloadsFortySecondsLater) {
  // Pieces of JSON, pasted in as they are: a number, null, and two texts that carry their own
  // quotes. The first two are no address at all, the others are not https.
  for (const char* url : {"5", "null", R"("file:///x")", R"("http://ads.example.test/1")"}) {
    free_card::Claims w;
    w.server().route("POST", "/v1/rewards/ad", Reply::json(std::string(R"({"url":)") + url + "}"));
    const std::size_t animations = w.ui().animation_count();
    w.act(w.find("Watch"));
    EXPECT_EQ(w.ui().text(w.status()), "Couldn't reach the Dori server") << url;
    EXPECT_TRUE(w.opened().empty()) << url;
    // No page opened means no reload to wait for, so the animation list must not have grown by the
    // ad's timer.
    EXPECT_EQ(w.ui().animation_count(), animations) << "no timer for " << url;
  }
  free_card::Claims w;
  w.server().route("POST", "/v1/rewards/ad", Reply::json(R"({"url":"https://ads.example.test/1"})"));
  const std::size_t loads = w.asked("/v1/store/catalog");
  w.act(w.find("Watch"));
  ASSERT_TRUE(StartWorld::wait_for([&] { return w.opened().size() == 1; }));
  EXPECT_EQ(w.opened(), (std::vector<std::string>{"https://ads.example.test/1"}));
  EXPECT_EQ(w.ui().text(w.status()), "The ad opened in your browser - coins arrive right after it ends.");
  EXPECT_EQ(w.bodies("/v1/rewards/ad"), (std::vector<std::string>{"{}"}));
  // 60 frames at 16 ms are just under one second, far from the 40 s of the timer, which takes
  // 2,500 frames.
  w.shell.world.pulses(60);
  EXPECT_EQ(w.asked("/v1/store/catalog"), loads) << "not before the ad ends";
  // The timer does not belong to the page's nodes: the reload is still asked for after the player
  // has gone elsewhere.
  w.shell.app->navigate(w.ui(), "home");  // the page gone meanwhile
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return w.asked("/v1/store/catalog") == loads + 1; }));
}

// The ad's timer is one record of the animation list while it runs and is
// freed once it ran: after the first ad, each further ad and its reload
// leave the list as they found it.
TEST(CoinsFree, TheAdTimerLeavesTheAnimationListAsItWas) {
  free_card::Claims w;
  w.server().route("POST", "/v1/rewards/ad", Reply::json(R"({"url":"https://ads.example.test/1"})"));
  // The records of 40 s pauses, running or not.
  const auto timers = [&] {
    std::size_t n = 0;
    for (std::size_t i = 0; i < w.ui().animation_count(); ++i) {
      // A slot of the list may be empty, so the pointer is tested before its kind and its duration
      // in milliseconds are read.
      const auto* a = w.ui().animation(i);
      n += a && a->kind == dori_ui::anim::AnimationKind::Pause && a->duration == 40000;
    }
    return n;
  };
  // Empty until the first ad is through. That round sets the level, and the second and third have
  // to come back to exactly it.
  std::optional<std::size_t> steady;
  for (int ad = 0; ad < 3; ++ad) {
    const std::size_t loads = w.asked("/v1/store/catalog");
    w.act(w.find("Watch"));
    EXPECT_EQ(timers(), 1u) << "the timer runs";
    ASSERT_TRUE(w.shell.world.pulse_until([&] { return w.asked("/v1/store/catalog") == loads + 1; }));
    w.settle();
    EXPECT_EQ(timers(), 0u) << "ad " << ad;
    if (steady) {
      EXPECT_EQ(counts(w).animations, *steady) << "ad " << ad;
    }
    steady = counts(w).animations;
  }
  // Nothing changing on the page: the loop sleeps, no frame comes sooner
  // than a second (the shell's own slow timers aside).
  EXPECT_GT(dori_ui::anim::pulse_wait_ms(w.ui()).value_or(1e9), 1000.0);
}


// The card of a full week in the page, at scale 1: the star of the seventh
// day comes from the fallback font and is drawn on its gold cell.
TEST(CoinsFree, TheFullWeekCardPicture) {
  CoinsWorld w;
  w.server().route("GET", "/v1/rewards", Reply::json(R"({"streak":6,"loginClaimed":true,"weeklyBonus":100,
    "weeklyBonusToday":true,"quests":[{"id":"q1","title":"Play 30 minutes","progress":15000,"target":20000,"coins":20},
    {"id":"q2","title":"Win a round","progress":1,"target":1,"coins":10,"claimable":true},
    {"id":"q3","title":"Log in","progress":1,"target":1,"coins":5,"claimed":true}],
    "adsEnabled":true,"adsWatched":1,"adsPerDay":3,"adCoins":15,"resetsInSeconds":18720})"));
  w.open();
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return !any_finite_motion(w.ui()); }));
  // Painting reads this clock, so a fixed time makes the picture the same on each run. It is set
  // after the motions have ended, which need a running clock.
  w.ui().set_fixed_clock(0);
  const auto picture = dori_ui::testing::paint_surface(w.ui(), w.shell.handles.window)->snapshot();
  EXPECT_TRUE(dori_ui::testing::matches_golden(picture, "coins_free_card_x1"));
  const auto star = w.ui().bounds_in_scene(w.find("\u2605"));
  // A pixel just inside the star's box serves as the cell's background. A pixel counts as ink when
  // its red differs by more than 60; the dark star, #1a1406, has a red of 26. A glyph that was not
  // drawn would leave the box in one colour.
  const std::uint32_t cell = dori_ui::testing::pixel(picture, static_cast<int>(star.x) + 1, static_cast<int>(star.y) + 1);
  std::size_t inked = 0;
  for (int y = static_cast<int>(star.y); y < static_cast<int>(star.y + star.height); ++y) {
    for (int x = static_cast<int>(star.x); x < static_cast<int>(star.x + star.width); ++x) {
      const std::uint32_t p = dori_ui::testing::pixel(picture, x, y);
      inked += std::abs(dori_ui::testing::red(p) - dori_ui::testing::red(cell)) > 60;
    }
  }
  EXPECT_GT(inked, 4u) << "the seventh cell shows its star";
  expect_description(describe_subtree(w.ui(), w.first(".free-coins")), "coins_free_card");
}

// ---- The owner tools card ---------------------------------------------------

TEST(CoinsOwner, AmountsAndTheLookupText) {
  // Spaces around the number and plus signs anywhere are taken out, so "5+0" reads as 50.
  // Fractions, separators and text give nothing, and so does 3000000000, which is above the 32-bit
  // limit of 2,147,483,647.
  const std::pair<const char*, std::optional<std::int32_t>> amounts[] = {
      {"+500", 500}, {" 500 ", 500}, {"-200", -200}, {"5+0", 50}, {"5.5", std::nullopt}, {"1,000", std::nullopt},
      {"abc", std::nullopt}, {"-", std::nullopt}, {"", std::nullopt}, {"3000000000", std::nullopt}};
  for (const auto& [text, value] : amounts) EXPECT_EQ(coins::owner_amount(text), value) << text;

  EXPECT_EQ(coins::lookup_text(Json::parse(R"({"username":"PlayerOne","balance":1500,"owned":["a","b","c"],
      "ledger":[{"delta":-200,"reason":"refund"},{"delta":500,"reason":"gift","ref":"order-7"}]})")),
            "PlayerOne: 1500 coins, owns 3 item(s)\n  -200  refund\n  +500  gift  (order-7)");
  Json ten = Json::array();
  for (int i = 0; i < 10; ++i) ten.push_back({{"delta", i}, {"reason", "r"}, {"ref", nullptr}});
  const std::string text = coins::lookup_text(Json({{"ledger", ten}}));
  // Six line breaks are the heading and six ledger lines, so only six of the ten entries are
  // shown. A null ref adds no brackets.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 6) << text;
  EXPECT_EQ(coins::lookup_text(Json(5)), ": 0 coins, owns 0 item(s)");
  // An entry that is no object and a change that is no whole number both read as 0 with an empty
  // reason, which leaves the two spaces at the end of the line.
  EXPECT_EQ(coins::lookup_text(Json::parse(R"({"ledger":[7,{"delta":1.5}]})")),
            ": 0 coins, owns 0 item(s)\n  +0  \n  +0  ");
}

// The owner flag in the wallet's reply is what brings the card onto the page. The replies are set
// after the base world's and before the page opens.
struct OwnerWorld : CoinsWorld {
  OwnerWorld() {
    server().route("GET", "/v1/store/wallet", Reply::json(R"({"balance":1500,"owned":[],"owner":true})"));
    server().route("GET", "/v1/admin/cosmetics",
                   Reply::json(R"({"items":[{"id":"wings_a"},{"id":5},{"name":"no id"}]})"));
    const char* summary = R"({"username":"PlayerOne","balance":2000,"owned":[]})";
    for (const char* endpoint : {"/v1/admin/store/coins", "/v1/admin/store/item", "/v1/admin/store/grant-all",
                             "/v1/admin/store/lookup"}) {
      server().route("POST", endpoint, Reply::json(summary));
    }
    open();
  }
  NodeId card() { return first(".owner-tools"); }
  // Hides the code row's field() of the base world. Here 0 is the player, 1 the amount and 2 the
  // note.
  NodeId field(std::size_t i) { return ui().lookup_all(card(), "TextField").at(i); }
  NodeId result() { return ui().lookup_all(card(), ".t-mono").at(0); }
  std::vector<std::string> bodies(const std::string& endpoint) {
    std::vector<std::string> out;
    for (const auto& r : server().requests()) {
      if (r.path == endpoint) out.push_back(r.body);
    }
    return out;
  }
};

TEST(CoinsOwner, TheCardSendsItsRequestsAndOnlyCoinsReload) {
  {
    CoinsWorld plain;
    plain.open();
    EXPECT_TRUE(plain.ui().lookup_all(plain.page(), ".owner-tools").empty()) << "no card without the owner flag";
  }
  OwnerWorld w;
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return w.asked("/v1/admin/cosmetics") == 1; }));
  w.settle();
  const NodeId combo = w.ui().lookup_all(w.card(), "ComboBox").at(0);
  const auto* items = w.ui().node(combo)->kind.get<dori_ui::node::ComboBoxData>();
  ASSERT_NE(items, nullptr);
  std::vector<std::string> ids;
  for (const auto& item : items->items) ids.push_back(item ? std::string(*item) : "?");
  // Three entries come in and three stay: one with a number as its id and one without any become
  // empty texts, not gaps, which would read "?".
  EXPECT_EQ(ids, (std::vector<std::string>{"wings_a", "", ""}));

  w.ui().set_input_text(w.field(0), "  PlayerOne ");
  w.ui().set_input_text(w.field(1), "abc");
  w.act(w.find("Apply coins"));
  EXPECT_EQ(w.ui().text(w.result()), "Enter a whole number, e.g. 500 or -200");
  // An amount that does not parse stops before the request, with the message in the card's own
  // result line.
  EXPECT_TRUE(w.bodies("/v1/admin/store/coins").empty()) << "nothing sent";

  w.act(w.find("Give item"));
  // The player's name is sent without its outer spaces. Nothing is chosen in the list, so the item
  // goes out as null, and the request is still made.
  EXPECT_EQ(w.bodies("/v1/admin/store/item"),
            (std::vector<std::string>{R"({"target":"PlayerOne","itemId":null,"grant":true})"}));
  EXPECT_EQ(w.ui().text(w.result()), "PlayerOne: 2000 coins, owns 0 item(s)");
  w.act(w.find("Look up"));
  w.act(w.find("Give everything"));
  EXPECT_EQ(w.bodies("/v1/admin/store/lookup"), (std::vector<std::string>{R"({"target":"PlayerOne"})"}));
  EXPECT_EQ(w.bodies("/v1/admin/store/grant-all"), (std::vector<std::string>{R"({"target":"PlayerOne"})"}));
  const std::size_t loads = w.asked("/v1/store/catalog");
  EXPECT_EQ(loads, 1u) << "only Apply coins reloads";

  w.ui().set_input_text(w.field(0), "PlayerOne");
  w.ui().set_input_text(w.field(1), " +500 ");
  w.ui().set_input_text(w.field(2), "thanks");
  w.act(w.find("Apply coins"));
  EXPECT_EQ(w.bodies("/v1/admin/store/coins"),
            (std::vector<std::string>{R"({"target":"PlayerOne","amount":500,"note":"thanks"})"}));
  EXPECT_EQ(w.asked("/v1/store/catalog"), loads + 1);
}

// A held Enter repeats its press while the request is on its way: each
// staff button asks once, and is free again after the reply.
TEST(CoinsOwner, EachButtonAsksOncePerPress) {
  OwnerWorld w;
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return w.asked("/v1/admin/cosmetics") == 1; }));
  w.settle();
  w.ui().set_input_text(w.field(0), "PlayerOne");
  w.ui().set_input_text(w.field(1), "500");
  const struct {
    const char* button;
    const char* path;
  } cases[] = {{"Apply coins", "/v1/admin/store/coins"},
               {"Give item", "/v1/admin/store/item"},
               {"Remove item", "/v1/admin/store/item"},
               {"Give everything", "/v1/admin/store/grant-all"},
               {"Look up", "/v1/admin/store/lookup"}};
  for (const auto& c : cases) {
    // Giving and removing an item share one path, so each button is judged by how many requests it
    // adds.
    const std::size_t before = w.bodies(c.path).size();
    const NodeId button = w.find(c.button);
    w.ui().focus(button);
    // Three presses without a release between them are what a held key sends; the single release
    // follows after the loop.
    for (int i = 0; i < 3; ++i) {
      dori_ui::event::handle_key_event(w.ui(), w.shell.handles.window, dori_ui::event::key::kEnter, true, {});
    }
    dori_ui::event::handle_key_event(w.ui(), w.shell.handles.window, dori_ui::event::key::kEnter, false, {});
    w.settle();
    EXPECT_EQ(w.bodies(c.path).size() - before, 1u) << c.button;
    // Apply coins reloads the page, which may build the card anew by now.
    const NodeId after = w.ui().live(button) ? button : w.find(c.button);
    ASSERT_TRUE(w.ui().live(after)) << c.button;
    EXPECT_FALSE(w.ui().node(after)->disabled) << c.button << ": free again after its reply";
  }
}

TEST(CoinsOwner, TheTreeOfTheOwnerPageAndThePictureOfItsCard) {
  OwnerWorld w;
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return w.asked("/v1/admin/cosmetics") == 1; }));
  w.settle();
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return !any_finite_motion(w.ui()); }));
  expect_description(w.ui().window_info(w.shell.handles.window), "coins_owner_1240x790");
  // The card alone, showing a summary.
  const NodeId card = coins::owner_tools(w.ui(), nullptr);
  const NodeId holder = w.ui().vbox({card}, 0);
  w.ui().set_padding(holder, {24, 24, 24, 24});
  w.ui().replace_children(w.page(), {holder});
  w.settle();
  w.ui().set_text(w.result(), coins::lookup_text(Json::parse(R"({"username":"PlayerOne","balance":1500,
      "owned":["a","b","c"],"ledger":[{"delta":-200,"reason":"refund"},{"delta":500,"reason":"gift","ref":"order-7"}]})")));
  w.ui().layout();
  expect_description(describe_subtree(w.ui(), card), "coins_owner_card");
  w.ui().set_fixed_clock(0);
  const auto picture = dori_ui::testing::paint_surface(w.ui(), w.shell.handles.window)->snapshot();
  EXPECT_TRUE(dori_ui::testing::matches_golden(picture, "coins_owner_card_x1"));
}

TEST(CoinsOwner, NamesAndNotesStayOutOfTheLog) {
  dori::testsupport::TempDir logs;
  dori_system::log::set_log_path(logs.path() / "launcher.log");
  OwnerWorld w;
  w.server().route("POST", "/v1/admin/store/coins", Reply::json(R"({"error":"Not an owner"})", 403));
  w.ui().set_input_text(w.field(0), "SecretPlayer");
  w.ui().set_input_text(w.field(1), "500");
  w.ui().set_input_text(w.field(2), "private note");
  w.act(w.find("Apply coins"));
  EXPECT_EQ(w.ui().text(w.result()), "Not an owner");
  // Both requests carry the player's name, so besides the refused one, two answered requests have
  // had their chance to write to the log.
  w.act(w.find("Look up"));
  w.act(w.find("Remove item"));
  dori_core::flush_log();  // lines still on their way are written
  const auto file = logs.path() / "launcher.log";
  const std::string log = std::filesystem::exists(file) ? dori::testsupport::read_file(file) : std::string();
  EXPECT_EQ(log.find("SecretPlayer"), std::string::npos);
  EXPECT_EQ(log.find("private note"), std::string::npos);
}

}  // namespace
}  // namespace dori_launcher::testing
