// The store item page's frame, its purchase card and the gift prompt in the
// main window's shell, headless at 1240 x 790: a signed-in player and the
// launcher's own service on the loopback fixture server.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dori/canvas/codec/codec.hpp"
#include "dori/core/download/download.hpp"
#include "dori/core/json.hpp"
#include "dori/core/settings/json_file.hpp"
#include "dori/launcher/screens/store/item_pages/frame.hpp"
#include "dori/launcher/screens/store/item_pages/purchase_card.hpp"
#include "dori/launcher/screens/store/pictures.hpp"
#include "dori/launcher/screens/store/view/tasks.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/pooled.hpp"
#include "dori/core/data/wear.hpp"
#include "dori/net/json.hpp"
#include "dori/net/social/store.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/testsupport/threads.hpp"
#include "dori/ui/event/key.hpp"
#include "dori/ui/event/keyboard.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/node/node.hpp"
#include "dori/ui/ui/ui.hpp"
#include "paint/paint_fixture.hpp"
#include "start/describe_fixture.hpp"
#include "start/held_replies.hpp"
#include "start/item_page_fixture.hpp"
#include "start/shell_fixture.hpp"

namespace dori_launcher::testing {
namespace {

using dori_core::Json;

// The rows pin the order of the choice as well as the words: equipped is looked at before owned,
// owned before the gift, and the gift before the balance. The gift row has a balance of 0 against
// 1,500, so with the last two swapped it would ask for more coins.
TEST(PurchaseCardText, TheMainButtonFollowsTheFirstMatchingState) {
  // The shortfall is price less balance, 1500 - 1200 = 300, with commas between thousands. A
  // balance equal to the price already buys. A balance of -1 means that no wallet has been read,
  // so it must not be counted as 1,501 coins short.
  const struct {
    const char* kind;
    bool owned, equipped, gift;
    std::int64_t balance, price;
    const char* text;
  } cases[] = {
      {"wings", true, true, false, 0, 1500, "Take them off"},
      {"emote", true, true, false, 0, 1500, "Take it off"},
      {"", false, true, false, 0, 1500, "Take it off"},  // equipped but not owned
      {"wings", true, false, false, 0, 1500, "Equip wings"},
      {"wings", false, false, true, 0, 1500, "Claim free - welcome gift"},
      {"wings", false, false, false, 1200, 1500, "Get 300 more coins"},
      {"wings", false, false, false, 0, 1234567, "Get 1,234,567 more coins"},
      {"wings", false, false, false, 1500, 1500, "Buy for 1,500"},
      {"wings", false, false, false, -1, 1500, "Buy for 1,500"},  // no wallet yet
  };
  for (const auto& c : cases) {
    EXPECT_EQ(item_pages::main_button_text(c.kind, c.owned, c.equipped, c.gift, c.balance, c.price), c.text);
  }
}

// Both strings are compared exactly, so a change in the case of a badge's text or of its hex
// digits fails here too.
TEST(ItemPageRarity, BadgeTextsAndColours) {
  using widgets::Rarity;
  const struct {
    Rarity rarity;
    std::string text, colour;
  } cases[] = {{Rarity::Common, "COMMON", "#C9CDD4"},
               {Rarity::Rare, "RARE", "#7DBBFF"},
               {Rarity::Epic, "EPIC", "#BCA6FF"},
               {Rarity::Legendary, "LEGENDARY", "#F7C04A"},
               {Rarity::Mythic, "MYTHIC", "#FF7A7E"}};
  for (const auto& c : cases) {
    EXPECT_EQ(item_pages::rarity_badge(c.rarity).text, c.text);
    EXPECT_EQ(item_pages::rarity_badge(c.rarity).colour, c.colour);
  }
}


// Follows one purchase from press to reply, then takes the item off again. The route is set before
// the page opens, so the reply is ready whenever the request comes.
TEST(PurchaseCard, BuyingPostsTheIdShowsBuyingThenEquipsAndToasts) {
  ItemWorld w;
  w.server().route("POST", "/v1/store/buy", Reply::json(R"({"balance":3500,"owned":["wings_x"]})"));
  w.open();
  EXPECT_EQ(w.ui().text(w.main_button()), "Buy for 1,500");
  EXPECT_TRUE(w.find("You have 5,000"));
  // The press changes the card at once, before any reply is handled. That is why the waiting text
  // and the disabled button are checked ahead of settle(), which lets the reply in.
  w.ui().fire_action(w.main_button());
  EXPECT_EQ(w.ui().text(w.status()), "Buying...");
  EXPECT_TRUE(w.ui().node(w.main_button())->disabled);
  w.item->owned = true;  // the page's owned test reads the wallet the reply brings
  w.settle();
  // An ASSERT, because the next line indexes the list and must not run on an empty one.
  ASSERT_EQ(w.posts("/v1/store/buy").size(), 1u);
  EXPECT_EQ(Json::parse(w.posts("/v1/store/buy")[0].body), Json::parse(R"({"itemId":"wings_x"})"));
  EXPECT_TRUE(w.posts("/v1/store/welcome-gift").empty());
  EXPECT_FALSE(w.ui().node(w.main_button())->disabled);
  // Nothing but the one press was made, so this equip comes from the purchase itself.
  EXPECT_EQ(w.item->equips, 1);
  EXPECT_EQ(w.ui().text(w.status()), "");
  EXPECT_TRUE(w.toasted("It's yours - added to your Locker and equipped"));
  EXPECT_EQ(w.ui().text(w.main_button()), "Take them off");
  EXPECT_TRUE(w.find("Owned"));
  // The 3,500 is the balance from the reply, which replaces the 5,000 shown before the press.
  EXPECT_TRUE(w.find("You have 3,500"));

  // Taking off needs no settle(): the counter, the status and the button's text have changed by
  // the time the press returns. The item is still owned, so the button falls back to equipping and
  // not to buying.
  w.ui().fire_action(w.main_button());
  EXPECT_EQ(w.item->removes, 1);
  EXPECT_EQ(w.ui().text(w.status()), "Taken off.");
  EXPECT_EQ(w.ui().text(w.main_button()), "Equip wings");
}

// Both ids show the gift text, but only the plain item goes to the gift's own path; a bundle goes
// through the ordinary purchase path.
TEST(PurchaseCard, TheWelcomeGiftClaimsExceptForBundles) {
  for (const std::string id : {"wings_x", "bundle:starter"}) {
    SCOPED_TRACE(id);
    // A new world for each id, so the counts of posts below start from nothing.
    ItemWorld w(0);
    w.set_wallet(0, {}, true);
    w.server().route("POST", "/v1/store/welcome-gift", Reply::json(R"({"balance":0,"owned":["wings_x"]})"));
    // Both paths get an answer for both ids, so a request sent down the wrong one is recorded and
    // shows up in the counts.
    w.server().route("POST", "/v1/store/buy", Reply::json(R"({"balance":0,"owned":["bundle:starter"]})"));
    w.open(id);
    EXPECT_EQ(w.ui().text(w.main_button()), "Claim free - welcome gift");
    w.ui().fire_action(w.main_button());
    w.settle();
    const bool bundle = id.starts_with("bundle:");
    EXPECT_EQ(w.posts("/v1/store/welcome-gift").size(), bundle ? 0u : 1u);
    EXPECT_EQ(w.posts("/v1/store/buy").size(), bundle ? 1u : 0u);
  }
}

// Three presses of the same button: two purchases refused by the service, then one with too few
// coins, which changes the page and posts nothing.
TEST(PurchaseCard, ARefusalShowsTheServiceTextAndMoreCoinsOpensTheCoinsPage) {
  ItemWorld w;
  w.server().route("POST", "/v1/store/buy", Reply::json(R"({"error":"That item is sold out"})", 409));
  w.open();
  w.ui().fire_action(w.main_button());
  w.settle();
  // The service's own words reach the player unchanged. The button keeps its price and is enabled
  // again, so the purchase can be tried once more, and nothing is equipped.
  EXPECT_EQ(w.ui().text(w.status()), "That item is sold out");
  EXPECT_EQ(w.ui().text(w.main_button()), "Buy for 1,500");
  EXPECT_FALSE(w.ui().node(w.main_button())->disabled);
  EXPECT_EQ(w.item->equips, 0);

  // Setting the same path again replaces the earlier answer. An empty error text would leave the
  // status blank, so the card must put general words in its place.
  w.server().route("POST", "/v1/store/buy", Reply::json(R"({"error":""})", 409));
  w.ui().fire_action(w.main_button());
  w.settle();
  EXPECT_EQ(w.ui().text(w.status()), "Something went wrong") << "an empty refusal";

  w.set_wallet(1200, {});
  w.open();
  EXPECT_EQ(w.ui().text(w.main_button()), "Get 300 more coins");
  // The count is taken just before the press so that the loop below looks only at what came after
  // it. The coins page may load things with GET; a POST would mean the press tried to buy.
  const std::size_t sent = w.server().requests().size();
  // The page's name is set by hand, so any other value after the press shows that the app has
  // moved on.
  w.shell.app->state().borrow_mut()->page = "item";
  w.ui().fire_action(w.main_button());
  w.settle();
  EXPECT_NE(w.shell.app->state().borrow()->page, "item") << "the coins page opens";
  EXPECT_EQ(w.posts("/v1/store/buy").size(), 2u) << "only the refused purchases";
  for (std::size_t i = sent; i < w.server().requests().size(); ++i) {
    EXPECT_NE(w.server().requests()[i].method, "POST") << w.server().requests()[i].path;
  }
}

// With no balance in the store the card leaves out the coins line and still offers to buy. The
// full price of 2,000 appears beside the 1,500 asked.
TEST(PurchaseCard, TheOldPriceShowsFromTheCatalogueAndGiftNeedsTheStore) {
  ItemWorld w(-1);
  w.store().change_fields([](social_store::StoreState::Fields& f) {
    f.balance.reset();
    f.full_prices["wings_x"] = 2000;
  });
  auto spec = w.purchase();
  // Being out of the store disables only the Gift button; the main button still reads as a
  // purchase.
  spec.in_store = false;
  w.open(w.page_spec(), spec);
  EXPECT_TRUE(w.find("2,000")) << "struck through beside the price";
  EXPECT_TRUE(w.find("1,500"));
  EXPECT_FALSE(w.find("You have -1"));
  EXPECT_EQ(w.ui().text(w.main_button()), "Buy for 1,500");
  EXPECT_TRUE(w.ui().node(w.gift_button())->disabled);
}

TEST(PurchaseCard, TheWishlistFileFollowsTheBucketsOfItsCapacity) {
  ItemWorld w;
  w.server().route("POST", "/v1/store/wishlist", Reply::json("{}"));
  {
    auto list = dori_net::social::wishlist::load(w.store());
    // Eleven ids are one short of 12, which is three quarters of 16. The id added by the press
    // makes twelve, the count at which the capacity is expected to be 32.
    for (int i = 1; i <= 11; ++i) list->add("wings_w" + std::to_string(i));
  }
  w.open();
  EXPECT_EQ(w.ui().text(w.wishlist_button()), "Wishlist");
  w.ui().fire_action(w.wishlist_button());
  // Pressed before settle(), so the first press is still being saved. If this one counted, it
  // would take the item off again and the text would go back to "Wishlist".
  w.ui().fire_action(w.wishlist_button());
  w.settle();
  EXPECT_EQ(w.ui().text(w.wishlist_button()), "On your wishlist") << "the second press came while the first was saved";
  EXPECT_TRUE(w.toasted("Added to your wishlist"));
  std::vector<std::string> items;
  {
    auto list = dori_net::social::wishlist::load(w.store());
    EXPECT_EQ(list->capacity, 32u) << "12 ids fill three quarters of 16";
    items = list->items;
  }
  // In memory the ids keep the order of adding, so the newest is last. The file is ordered
  // differently, which is why the two are checked apart.
  EXPECT_EQ(items.back(), "wings_x");
  const auto path = dori_core::settings::account_config_path(w.shell.data_dir(), "wishlist.json");
  Json expected = Json::array();
  for (const auto& id : dori_net::social::wishlist::file_order(items, 32)) expected.push_back(id);
  // The file is compared byte for byte with the encoded array, so spacing counts as well as order.
  EXPECT_EQ(dori::testsupport::read_file(path), dori_net::http::json_body(expected));
  // This also guards the test's own data: if the two orders ended alike, the comparison above
  // could not tell them apart so clearly.
  EXPECT_NE(expected.back(), "wings_x") << "the file follows the buckets, not the order of adding";
  // The post is waited for separately, because the server may record it later than the button and
  // the file change. Exactly one is expected from the two presses.
  EXPECT_TRUE(StartWorld::wait_for([&] { return w.posts("/v1/store/wishlist").size() == 1; }));
  EXPECT_EQ(Json::parse(w.posts("/v1/store/wishlist")[0].body), Json::parse(R"({"itemId":"wings_x","on":true})"));

  w.ui().fire_action(w.wishlist_button());
  w.settle();
  EXPECT_EQ(w.ui().text(w.wishlist_button()), "Wishlist");
  EXPECT_TRUE(StartWorld::wait_for([&] { return w.posts("/v1/store/wishlist").size() == 2; }));
  // The list is loaded afresh, so this looks at what was kept and not at the button's text.
  EXPECT_FALSE(dori_net::social::wishlist::load(w.store())->contains("wings_x"));
}

// Takes the prompt through a refusal, a second try that succeeds, and both ways of closing it. The
// status line and the prompt share the card with the purchase button.
TEST(GiftPrompt, OnePromptSendsTheTrimmedNameAndShowsTheNewBalance) {
  ItemWorld w;
  w.server().route("POST", "/v1/store/gift", Reply::json(R"({"error":"No player of that name"})", 404));
  w.open();
  w.ui().fire_action(w.gift_button());
  w.ui().fire_action(w.gift_button());
  w.settle();
  ASSERT_EQ(w.fields().size(), 1u) << "two presses, one prompt";
  const NodeId field = w.fields()[0];
  EXPECT_EQ(w.ui().focused_node(w.shell.handles.window), field);
  EXPECT_TRUE(w.find("Costs 1,500 coins. They get it straight away, with a message from you."));
  // The order of these children matters to the rest of the test: the prompt is at index 3, and
  // inside it Send is at 1 and close at 2. Anything put in front of them moves those indexes.
  const std::vector<NodeId> kids = w.ui().children(w.card());
  ASSERT_EQ(kids.size(), 6u) << "price, main, actions, prompt, note, status";

  w.ui().fire_action(field);  // an empty name sends nothing
  // The spaces are there to be trimmed: the body carries "Steve" while the field keeps " Steve "
  // as typed.
  w.ui().set_text(field, " Steve ");
  w.ui().fire_action(field);  // Enter
  EXPECT_EQ(w.ui().text(w.status()), "Sending...");
  w.settle();
  // One post after two Enters shows that the one with the empty name sent nothing.
  ASSERT_EQ(w.posts("/v1/store/gift").size(), 1u);
  EXPECT_EQ(Json::parse(w.posts("/v1/store/gift")[0].body),
            Json::parse(R"({"itemId":"wings_x","to":"Steve","note":""})"));
  EXPECT_EQ(w.ui().text(w.status()), "No player of that name");
  EXPECT_EQ(w.ui().text(field), " Steve ") << "the name stays";
  // A refusal leaves the prompt open with its name, so the button below can send again without
  // typing.
  EXPECT_EQ(w.fields().size(), 1u);

  w.server().route("POST", "/v1/store/gift", Reply::json(R"({"balance":3500})"));
  w.ui().fire_action(w.ui().children(w.ui().children(w.card()).at(3)).at(1));  // Send gift
  w.settle();
  EXPECT_TRUE(w.toasted("Gift sent to Steve"));
  // Success closes the prompt and clears the status. The balance comes from the reply, 5,000 -
  // 1,500 = 3,500.
  EXPECT_TRUE(w.fields().empty());
  EXPECT_EQ(w.ui().text(w.status()), "");
  EXPECT_TRUE(w.find("You have 3,500"));

  w.ui().fire_action(w.gift_button());
  EXPECT_EQ(w.fields().size(), 1u) << "after closing, Gift opens it again";
  w.ui().fire_action(w.ui().children(w.ui().children(w.card()).at(3)).at(2));  // close
  EXPECT_TRUE(w.fields().empty());
  // The prompt and its note are gone: 6 - 2 = 4, leaving price, main button, actions and status.
  EXPECT_EQ(w.ui().children(w.card()).size(), 4u);

  // Escape in the name field closes it too.
  w.ui().fire_action(w.gift_button());
  ASSERT_EQ(w.fields().size(), 1u);
  // The key is given to the window and not to the field, so this also relies on the prompt having
  // taken the focus when it opened. The release follows so that the key is not left down.
  dori_ui::event::handle_key_event(w.ui(), w.shell.handles.window, dori_ui::event::key::kEscape, true, {});
  dori_ui::event::handle_key_event(w.ui(), w.shell.handles.window, dori_ui::event::key::kEscape, false, {});
  EXPECT_TRUE(w.fields().empty());
  EXPECT_EQ(w.ui().children(w.card()).size(), 4u);
}

// While a gift is on its way, neither Enter in the name field nor the Send
// button nor a prompt closed and opened again sends another: one request,
// however many asks. The answer gives Send back to the prompt shown.
TEST(GiftPrompt, OneGiftOnItsWayWhateverKeyOrButton) {
  ItemWorld w;
  // Shared with the route's handler, which keeps its own reference, so the held answer lives as
  // long as the server may still call it.
  auto held = std::make_shared<HeldReplies>();
  held->body = R"({"error":"No player of that name"})";
  held->status = 404;
  w.server().route("POST", "/v1/store/gift",
                   [held](const dori::testsupport::RecordedRequest&) { return held->answer(); });
  // A shared_ptr made from nullptr with a deleter still runs that deleter at the end of its scope.
  // Being declared after the world it goes first, so a failed ASSERT cannot leave the server
  // holding a request while the world is torn down.
  const std::shared_ptr<void> let_go(nullptr, [&](void*) { held->release(); });
  w.open();
  w.ui().fire_action(w.gift_button());
  // Looked up afresh on each call, because closing and opening the prompt builds new nodes and a
  // stored id would point at the old button.
  const auto send = [&] { return w.ui().children(w.ui().children(w.card()).at(3)).at(1); };
  w.ui().set_text(w.fields().at(0), "Steve");
  w.ui().fire_action(w.fields().at(0));  // Enter
  // The first request must have reached the server before the further asks; otherwise they would
  // not be tried against a gift already on its way.
  ASSERT_TRUE(StartWorld::wait_for([&] { return held->count() == 1; }));
  w.ui().fire_action(w.fields().at(0));  // Enter again
  w.ui().fire_action(w.fields().at(0));
  EXPECT_TRUE(w.ui().node(send())->disabled);
  w.ui().fire_action(send());  // a click

  w.ui().fire_action(w.ui().children(w.ui().children(w.card()).at(3)).at(2));  // close
  w.ui().fire_action(w.gift_button());
  ASSERT_EQ(w.fields().size(), 1u);
  EXPECT_TRUE(w.ui().node(send())->disabled) << "the prompt opened again waits too";
  // A different name makes no difference: the wait covers any gift from this card, not just a
  // repeat of the same one.
  w.ui().set_text(w.fields().at(0), "Alex");
  w.ui().fire_action(w.fields().at(0));
  // A few turns of the loop give a wrongly sent request time to go out before the first is
  // answered.
  w.shell.world.pulses(3);

  held->release();
  w.settle();
  EXPECT_EQ(held->count(), 1);
  EXPECT_EQ(w.posts("/v1/store/gift").size(), 1u);
  EXPECT_EQ(w.ui().text(w.status()), "No player of that name");
  // The prompt that asked was closed meanwhile, so the answer has to find the one now shown.
  EXPECT_FALSE(w.ui().node(send())->disabled) << "the prompt shown can send again";
}

// A purchase or a gift on its way holds its button on the item's page opened
// again: neither that button nor Enter sends a second one while the first
// waits, and the answer gives the page shown its button back.
TEST(PurchaseCard, OneRequestOnItsWayOnThePageOpenedAgain) {
  // The same steps run for a purchase and for a gift; only the path, the button that sends and the
  // waiting text differ.
  const struct {
    const char* path;
    bool gift;
    const char* waiting;
  } cases[] = {{"/v1/store/buy", false, "Buying..."}, {"/v1/store/gift", true, "Sending..."}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    ItemWorld w;
    auto held = std::make_shared<HeldReplies>();
    held->body = R"({"error":"That item is sold out"})";
    held->status = 409;
    w.server().route("POST", c.path, [held](const dori::testsupport::RecordedRequest&) { return held->answer(); });
    const std::shared_ptr<void> let_go(nullptr, [&](void*) { held->release(); });
    // The button that sends: Buy, or Send gift in a prompt opened for it.
    const auto sender = [&] {
      if (!c.gift) return w.main_button();
      // A page opened again has no prompt, so one is opened when needed. One already open is used
      // as it is.
      if (w.fields().empty()) w.ui().fire_action(w.gift_button());
      return w.ui().children(w.ui().children(w.card()).at(3)).at(1);
    };
    // Each way the page has to send: the button, and Enter for a gift.
    const auto ask = [&] {
      // Taken first because finding the button may open the prompt whose field is filled next. For
      // a gift the first ask already tries twice: Enter sends, and the button press after it must
      // not.
      const NodeId button = sender();
      if (c.gift) {
        w.ui().set_text(w.fields().at(0), "Steve");
        w.ui().fire_action(w.fields().at(0));
      }
      w.ui().fire_action(button);
    };
    w.open();
    ask();
    ASSERT_TRUE(StartWorld::wait_for([&] { return held->count() == 1; }));
    for (int again = 0; again < 2; ++again) {
      w.show(w.page_spec(), w.purchase());  // the page left and opened again
      w.ui().layout();
      EXPECT_TRUE(w.ui().node(sender())->disabled);
      // This page was built after the request went out, yet it shows the waiting text. What is on
      // its way must therefore be kept outside the page's own nodes.
      EXPECT_EQ(w.ui().text(w.status()), c.waiting);
      ask();
      w.shell.world.pulses(3);
    }
    EXPECT_EQ(held->count(), 1);

    held->release();
    w.settle();
    EXPECT_EQ(w.posts(c.path).size(), 1u);
    EXPECT_EQ(w.ui().text(w.status()), "That item is sold out");
    EXPECT_FALSE(w.ui().node(sender())->disabled) << "the page shown can send again";
    // The hold is over by now, so this request is answered straight away and makes the second
    // post.
    ask();
    w.settle();
    EXPECT_EQ(w.posts(c.path).size(), 2u);
  }
}

// Compares the page's whole node tree with a stored description for three make-ups of the same
// frame: with features, without them, and with a hint, extra buttons and an editor.
TEST(ItemPageFrame, TreeWithAndWithoutFeaturesHintAndExtras) {
  ItemWorld w;
  w.open();
  expect_description(describe_subtree(w.ui(), w.page), "item_page_frame_features");
  auto bare = w.page_spec(false);
  w.open(std::move(bare), w.purchase());
  expect_description(describe_subtree(w.ui(), w.page), "item_page_frame_plain");
  auto full = w.page_spec();
  full.hint = "Drag to rotate  \u00b7  scroll to zoom";
  // The extras and the editor are nodes made beforehand in the same Ui and handed to the frame,
  // which puts them into its tree.
  full.extras = w.ui().hbox({w.ui().button("Flap")}, 6);
  full.editor = w.ui().vbox({w.ui().label(dori_ui::node::kLabel, "Label", {"label", "t-heading"}, "Colour")}, 8);
  w.open(std::move(full), w.purchase());
  expect_description(describe_subtree(w.ui(), w.page), "item_page_frame_hint_extras");
}

TEST(ItemPageFrame, StoreButtonOpensTheStore) {
  ItemWorld w;
  // The store asks for these as it opens, so they are answered here with the smallest bodies: a
  // wallet, an empty catalogue and an account that is not linked.
  w.server().route("GET", "/v1/store/wallet", Reply::json(R"({"balance":5000,"owned":[]})"));
  w.server().route("GET", "/v1/store/catalog", Reply::json(R"({"items":[]})"));
  w.server().route("GET", "/v1/discord/status", Reply::json(R"({"linked":false})"));
  w.open();
  const auto store = w.find("Store");
  ASSERT_TRUE(store);
  w.ui().fire_action(*store);
  w.settle();
  EXPECT_EQ(w.shell.app->state().borrow()->page, "store");
  // The catalogue's prefetch runs on its own and can outlast settle(). It is waited for so that it
  // does not run on past this test's world.
  EXPECT_TRUE(StartWorld::wait_for([] { return !screens::store::view::catalog_prefetch_running(); }));
}

// The page at scale 1 with its card buyable, with the gift prompt open and owned.
TEST(PurchaseCard, Pictures) {
  ItemWorld w;
  const auto shoot = [&](const std::string& name) {
    EXPECT_TRUE(w.shell.settle_motion());
    // Only motions that come to an end are waited for; an endless one would hold this up for good.
    // A failure here leaves just the lambda, so the test goes on to its next picture.
    ASSERT_TRUE(w.shell.world.pulse_until([&] { return !testing::any_finite_motion(w.ui()); }));
    // A fixed clock makes whatever still moves draw the same frame on each run, which a comparison
    // with a stored picture needs.
    w.ui().set_fixed_clock(0);
    const auto picture = dori_ui::testing::paint_surface(w.ui(), w.shell.handles.window)->snapshot();
    EXPECT_TRUE(dori_ui::testing::matches_golden(picture, name));
    // The stage glows in the accent's blue around its centre.
    const auto b = w.ui().bounds_in_scene(w.ui().children(w.page).at(0));
    // Scene coordinates serve directly as pixel positions, which holds only at scale 1. The point
    // is midway across the stage and 62% of the way down.
    const std::uint32_t middle = dori_ui::testing::pixel(picture, static_cast<int>(b.x + b.width / 2),
                                                         static_cast<int>(b.y + b.height * 0.62));
    // Blue must lead red by more than 12: with red at 40, blue has to be at least 53.
    EXPECT_GT(dori_ui::testing::blue(middle), dori_ui::testing::red(middle) + 12) << std::hex << middle;
  };
  w.open();
  shoot("item_page_buyable_x1");
  w.ui().fire_action(w.gift_button());
  shoot("item_page_gift_x1");
  w.item->owned = true;
  // The page is opened again so that it is built with the item owned.
  w.open();
  shoot("item_page_owned_x1");
}

}  // namespace
}  // namespace dori_launcher::testing

namespace dori_launcher::testing {
namespace {

// The second argument of store_price is the price used when the store has none: wings_a gives the
// store's 900 and wings_b the 5 passed in. A full price of 0 and a missing one stay distinct.
TEST(CatalogPictures, PricesAndPreviewViews) {
  ItemWorld w;
  w.store().change_fields([](social_store::StoreState::Fields& f) {
    f.prices["wings_a"] = 900;
    f.full_prices["wings_a"] = 0;
  });
  const auto known = screens::store::view::store_price("wings_a", 5);
  EXPECT_EQ(known.price, 900);
  EXPECT_EQ(known.full, 0) << "a full price of 0 is kept";
  const auto unknown = screens::store::view::store_price("wings_b", 5);
  EXPECT_EQ(unknown.price, 5);
  EXPECT_EQ(unknown.full, std::nullopt);

  dori_core::data::wear::WearItem plain;
  plain.files = {{"model", std::string(64, 'a')}};
  const NodeId empty = screens::store::art::catalog_image_view(w.ui(), plain, 150);
  EXPECT_TRUE(w.ui().node(empty)->mouse_transparent);
  EXPECT_EQ(w.ui().node(empty)->kind.get<dori_ui::node::ImageViewData>()->fit_width, 150);
  // No preview file: the picture of bodywear, read off the UI thread.
  EXPECT_FALSE(w.ui().node(empty)->kind.get<dori_ui::node::ImageViewData>()->image);
  // The view exists at its full width before it has an image; settling lets the background read
  // finish and fill it in.
  EXPECT_TRUE(w.shell.world.settle());
  EXPECT_TRUE(w.ui().node(empty)->kind.get<dori_ui::node::ImageViewData>()->image);
}

TEST(CatalogPictures, TwoHundredAtOnceRunOnFourWorkers) {
  ItemWorld w;
  // Taken once the world is up, so only threads started by the pictures add to it.
  const std::size_t baseline = dori::testsupport::thread_count();
  dori_core::data::wear::WearItem item;
  item.files = {{"preview", std::string(64, 'b')}};
  std::vector<NodeId> views;
  std::size_t most = 0;
  for (int i = 0; i < 200; ++i) {
    views.push_back(screens::store::art::catalog_image_view(w.ui(), item, 150));
    // Sampled after each request, because threads are most likely to pile up while the queue is
    // filling.
    most = std::max(most, dori::testsupport::thread_count());
  }
  // Half the views go before their pictures: their results are dropped.
  for (std::size_t i = 0; i < views.size(); i += 2) w.ui().destroy(views[i]);
  EXPECT_TRUE(w.shell.world.settle());
  most = std::max(most, dori::testsupport::thread_count());
  // One thread for each picture would give up to 200 more; the pool allows four.
  EXPECT_LE(most, baseline + 4);
  EXPECT_LE(screens::store::art::picture_pool().threads(), 4u);
  // The file is not served: the picture of bodywear, 256 a side.
  const auto& kind = w.ui().node(views[1])->kind.get<dori_ui::node::ImageViewData>()->image;
  ASSERT_TRUE(kind);
  EXPECT_EQ(kind->width(), 256);

  const std::vector<std::uint32_t> pixels(44 * 34, 0xFF3366CCu);
  const auto bytes = dori_canvas::codec::encode_png(44, 34, pixels);
  ASSERT_TRUE(bytes);
  const std::string png(bytes->begin(), bytes->end());
  // The file is served under the SHA-256 of its own bytes, so the item has to name this same hash
  // as its preview.
  const std::string hash = dori_core::download::sha256_hex(png);
  Reply reply = Reply::text(png);
  reply.content_type = "image/png";
  w.server().route("GET", "/v1/assets/file/" + hash, reply);
  item.files = {{"model", std::string(64, 'c')}, {"preview", hash}};
  const NodeId shown = screens::store::art::catalog_image_view(w.ui(), item, 150);
  EXPECT_TRUE(w.shell.world.settle());
  const auto& picture = w.ui().node(shown)->kind.get<dori_ui::node::ImageViewData>()->image;
  ASSERT_TRUE(picture);
  // The image keeps its 44 pixels although the view was asked for 150; fitting it is the view's
  // work.
  EXPECT_EQ(picture->width(), 44) << "at its own size";
}

}  // namespace
}  // namespace dori_launcher::testing

namespace dori_launcher::testing {
namespace {

// 200 openings of the page, each with a gift prompt opened: the nodes come
// back to the count of the first, and the store keeps its listeners.
TEST(ItemPageFrame, TwoHundredOpeningsLeaveNothingBehind) {
  ItemWorld w;
  w.open();
  // Counted on a settled page with no prompt, the state the test returns to before it compares.
  const std::size_t nodes = w.ui().live_count();
  const std::size_t listeners = w.store().listeners().size();
  const auto started = std::chrono::steady_clock::now();
  for (int i = 0; i < 200; ++i) {
    w.show(w.page_spec(), w.purchase());
    // The prompt is left open when the next page replaces this one, so its nodes have to go along
    // with the page.
    w.ui().fire_action(w.gift_button());
    w.ui().layout();
  }
  const double each_ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count() / 200;
  EXPECT_TRUE(w.shell.settle_motion());
  w.ui().layout();
  // Opened once more without a prompt, so that like is compared with like; the last page of the
  // loop still had one.
  w.open();
  EXPECT_EQ(w.ui().live_count(), nodes);
  EXPECT_EQ(w.store().listeners().size(), listeners);
  // The time is only printed. It depends on the machine, so no limit is set on it.
  std::printf("item page build, layout and gift prompt: %.2f ms each (sanitized build)\n", each_ms);
}

}  // namespace
}  // namespace dori_launcher::testing
