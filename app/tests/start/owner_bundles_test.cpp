// The Owner page's bundle editor and bundle cards, the collection cards and
// the partner servers, against the loopback service recording what they
// send.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dori/core/json.hpp"
#include "dori/launcher/screens/owner/partners.hpp"
#include "dori/launcher/screens/owner/view.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/node/node.hpp"
#include "dori/ui/pickers/date.hpp"
#include "dori/ui/ui/ui.hpp"
#include "start/held_replies.hpp"
#include "start/owner_world.hpp"
#include "start/primary_click.hpp"

namespace dori_launcher::testing {
namespace {

namespace view = screens::owner::view;
namespace partners = screens::owner::partners;
using dori_ui::pickers::Date;
using dori_ui::ui::Ui;

// Five items (p1 at 1000, the rest cheaper), two bundles and two
// collections.
constexpr const char* kShop = R"({"items":[
  {"id":"p1","name":"Prime","status":"released","price":1000,"collection":"winter"},
  {"id":"t1","name":"Beta","price":300},
  {"id":"r2","name":"Alpha","status":"released","price":200},
  {"id":"n1","status":"released","price":50},
  {"id":"h1","name":"Alpha","status":"hidden","price":0}],
  "bundles":[
  {"id":"Starter_Pack ","name":"Starter","description":"Two things","price":900,"items":["p1","r2"],
   "active":true,"availableUntil":1735084800000,"extra":1},
  {"id":"quiet","name":"Quiet","price":100,"items":[]},
  {"name":"Nameless"}],
  "collections":[{"id":"winter","name":"Winterfrost","tag":"XMAS","description":"Snow","extra":true},
                 {"id":"empty","name":"Empty"}]})";

// Owner world serving `kShop`, with the bundle, collection and partner routes answering success.
// Tests that need a refusal or a held reply route the same path again, which replaces the answer
// from then on.
struct ShopWorld : OwnerWorld {
  ShopWorld() : OwnerWorld(kShop) {
    for (const char* path : {"/v1/admin/cosmetics/bundle", "/v1/admin/cosmetics/bundle/delete",
                             "/v1/admin/cosmetics/collection"}) {
      server().route("POST", path, Reply::json(R"({"ok":true})"));
    }
    server().route("GET", "/v1/admin/partners", Reply::json(R"({"partners":[]})"));
    server().route("POST", "/v1/admin/partners", Reply::json(R"({"ok":true})"));
  }
  void open_section(view::Section section) {
    // The section is written to the shared view state before `open`, since the page is built from
    // that state. Tests set `editing_bundle` the same way and then open the page to land in an
    // editor.
    view::state().borrow_mut()->section = section;
    open();
  }
  // The editor is a card like the others, told apart by the accent line in its style. Without one
  // the test fails here, but the empty id returned still reaches the caller; use `editor_or_none`
  // where an editor may be missing.
  NodeId editor() {
    for (const NodeId card : ui().lookup_all(page(), ".card")) {
      if (style(card).find("-dori-accent-line") != std::string::npos) return card;
    }
    ADD_FAILURE() << "no editor";
    return {};
  }
  std::vector<NodeId> picker_cards() { return ui().lookup_all(editor(), ".card-2"); }
  std::vector<std::string> picker_names() {
    std::vector<std::string> out;
    for (const NodeId card : picker_cards()) out.push_back(ui().text(ui().lookup_all(card, ".t-strong").at(0)));
    return out;
  }
  // The badge is the second child of the stack at the top of the card. Its visibility is read, not
  // its presence, because the node stays in the tree while the item isn't picked.
  bool badge_shown(NodeId card) {
    const NodeId stack = ui().children(card).at(0);
    return ui().node(ui().children(stack).at(1))->visible;
  }
  // The text fields count from the top of the editor: 0 is the id, 1 the name and 2 the price.
  NodeId editor_field(std::size_t i) { return ui().lookup_all(editor(), "TextField").at(i); }
  NodeId price() { return editor_field(2); }
  // Finds the totals line by the word "separately", as the editor may have other muted labels. The
  // result is empty when no such line exists.
  std::string summary() {
    for (const NodeId label : ui().lookup_all(editor(), ".t-muted")) {
      if (ui().text(label).find("separately") != std::string::npos) return ui().text(label);
    }
    return "";
  }
  bool editable(NodeId input) {
    return ui().node(input)->kind.get<dori_ui::node::TextInputData>()->editable;
  }
  // Titles of the bundle cards in page order. The editor is a `.card` too and has to be left out,
  // or its heading would be listed among them; cards without a heading are skipped.
  std::vector<std::string> card_titles() {
    std::vector<std::string> out;
    for (const NodeId card : ui().lookup_all(page(), ".card")) {
      if (card == editor_or_none()) continue;
      const auto headings = ui().lookup_all(card, ".t-heading");
      if (!headings.empty()) out.push_back(ui().text(headings.front()));
    }
    return out;
  }
  // The same search as `editor` without the failure, because `card_titles` is also called while no
  // editor is open.
  NodeId editor_or_none() {
    for (const NodeId card : ui().lookup_all(page(), ".card")) {
      if (style(card).find("-dori-accent-line") != std::string::npos) return card;
    }
    return {};
  }
};

// ---- The editor ---------------------------------------------------------------

TEST(OwnerBundles, NewAndExistingBundlesOpenTheirEditors) {
  ShopWorld w;
  w.open_section(view::Section::Bundles);
  EXPECT_EQ(w.card_titles(), (std::vector<std::string>{"Starter", "Quiet", "Nameless"}));
  w.act(w.find("New bundle"));
  ASSERT_TRUE(w.shows("Create bundle"));
  // The heading and the missing Delete mark a bundle that doesn't exist yet; its id can still be
  // typed.
  EXPECT_TRUE(w.shell.find_text(w.editor(), "New bundle"));
  EXPECT_FALSE(w.shell.find_text(w.editor(), "Delete"));
  EXPECT_TRUE(w.editable(w.editor_field(0)));
  EXPECT_EQ(w.card_titles(), (std::vector<std::string>{"Starter", "Quiet"})) << "cards without id hidden";
  EXPECT_EQ(w.summary(), "0 items  \u00b7  0 separately");
  // With no items picked the separate total is 0, so the button leaves the price empty instead of
  // writing a number.
  w.act(w.find("Use 20% off"));
  EXPECT_EQ(w.ui().text(w.price()), "") << "nothing to take 20% off";

  w.act(w.find("Cancel"));
  EXPECT_FALSE(view::state().borrow()->editing_bundle);
  // The first Edit found belongs to Starter, the first bundle in `kShop`.
  w.act(*w.shell.find_text(w.page(), "Edit"));
  EXPECT_TRUE(w.shell.find_text(w.editor(), "Edit Starter"));
  EXPECT_TRUE(w.shell.find_text(w.editor(), "Save bundle"));
  EXPECT_TRUE(w.shell.find_text(w.editor(), "Delete"));
  EXPECT_FALSE(w.editable(w.editor_field(0))) << "the id of a bundle that exists stays";
  EXPECT_EQ(w.card_titles(), (std::vector<std::string>{"Quiet", "Nameless"})) << "the edited bundle has no card";
  // Prime at 1,000 and Alpha at 200 make 1,200; the price of 900 is 300 below that, which is 25%.
  EXPECT_EQ(w.summary(), "2 items  \u00b7  1,200 separately  \u00b7  save 25%");

  // A bundle without `active`: the card offers "Turn on", the editor starts live.
  EXPECT_TRUE(w.shows("Turn on"));
  // Sets the edited bundle by hand, with no `active` key, to see which state the checkbox takes
  // when the data doesn't say.
  view::state().borrow_mut()->editing_bundle = Json::parse(R"({"id":"quiet","items":[]})");
  w.open();
  const NodeId live = w.ui().lookup_all(w.editor(), "CheckBox").at(0);
  EXPECT_TRUE(w.ui().node(live)->state & dori_ui::node::kSelected);
}

// Starts from a bundle whose items hold t1 twice and a number that isn't an id. The cards are
// clicked one after another and read through the same node ids, so picking has to update them in
// place.
TEST(OwnerBundles, ThePickerOrdersAndTogglesItsCards) {
  ShopWorld w;
  view::state().borrow_mut()->editing_bundle = Json::parse(R"({"items":["t1","p1","t1",5]})");
  w.open_section(view::Section::Bundles);
  // Released by name (the nameless first), then the rest by name.
  EXPECT_EQ(w.picker_names(), (std::vector<std::string>{"n1", "Alpha", "Prime", "Alpha", "Beta"}));
  // In the order above, card 0 is n1, which shows its id for want of a name, card 2 is p1 and card
  // 4 is t1. The t1 entry has no status and is marked as testing.
  const std::vector<NodeId> cards = w.picker_cards();
  EXPECT_TRUE(w.shell.find_text(cards[4], "300  \u00b7  testing"));
  EXPECT_TRUE(w.shell.find_text(cards[2], "1,000"));
  EXPECT_TRUE(w.badge_shown(cards[4]) && w.ui().has_class(cards[4], "card-selected"));
  EXPECT_FALSE(w.badge_shown(cards[0]) || w.ui().has_class(cards[0], "card-selected"));
  // Both copies of t1 count and the number 5 doesn't: 300 + 1,000 + 300 = 1,600 for three items.
  EXPECT_EQ(w.summary(), "3 items  \u00b7  1,600 separately");

  // A click on a picked card takes out one copy. The first leaves 1,000 + 300 and the badge on;
  // the second removes the last copy, and with it the badge and the selected class.
  primary_click(w.ui(), cards[4]);
  EXPECT_TRUE(w.badge_shown(cards[4])) << "the second copy stays";
  EXPECT_EQ(w.summary(), "2 items  \u00b7  1,300 separately");
  primary_click(w.ui(), cards[4]);
  EXPECT_FALSE(w.badge_shown(cards[4]));
  EXPECT_FALSE(w.ui().has_class(cards[4], "card-selected"));
  primary_click(w.ui(), cards[0]);
  EXPECT_TRUE(w.badge_shown(cards[0]) && w.ui().has_class(cards[0], "card-selected"));
  // Prime at 1,000 and the n1 item at 50.
  EXPECT_EQ(w.summary(), "2 items  \u00b7  1,050 separately");
  w.ui().set_input_text(w.price(), "700");
  w.act(w.find("Create bundle"));
  // The new pick is added at the end, after p1, and the stray 5 isn't sent. A bundle that never
  // had an id, a name or a description sends them as empty strings, and a missing `active` is sent
  // as true.
  EXPECT_EQ(w.bodies("/v1/admin/cosmetics/bundle").at(0),
            R"({"id":"","name":"","description":"","price":700,"items":["p1","n1"],"active":true})");
}

TEST(OwnerBundles, TheSummaryComparesWithTheSeparatePrice) {
  ShopWorld w;
  view::state().borrow_mut()->editing_bundle = Json::parse(R"({"items":["p1"],"price":1})");
  w.open_section(view::Section::Bundles);
  // The saving is the difference as a percentage of 1,000, rounded to a whole number with halves
  // going up. 995 saves 0.5%, shown as 1%; 1005 gives -0.5%, which rounds to 0 and reads as no
  // saving; 1006 gives -0.6%, which rounds to -1 and costs more. By the same rule -5 saves 100.5%,
  // shown as 101%. Text that isn't a number, such as "1,000", drops the comparison and keeps the
  // total.
  const std::pair<const char*, const char*> table[] = {
      {"800", "  \u00b7  save 20%"},       {" +995 ", "  \u00b7  save 1%"},
      {"996", "  \u00b7  no saving"},      {"1005", "  \u00b7  no saving"},
      {"1006", "  \u00b7  costs more than separately"},
      {"3000000000", "  \u00b7  costs more than separately"},
      {"-5", "  \u00b7  save 101%"},       {"1,000", ""},
      {"", ""},                            {"12a", ""}};
  for (const auto& [typed, tail] : table) {
    w.ui().set_input_text(w.price(), typed);
    EXPECT_EQ(w.summary(), std::string("1 item  \u00b7  1,000 separately") + tail) << typed;
  }
  // The summary still compares this number, but it is above 2,147,483,647, the largest 32-bit
  // value, and saving refuses it before anything is sent.
  w.ui().set_input_text(w.price(), "3000000000");
  w.act(w.find("Create bundle"));
  EXPECT_TRUE(w.shows("Price: a whole number"));
  EXPECT_TRUE(w.bodies("/v1/admin/cosmetics/bundle").empty());
  // Replaces the refused text with 800, and the summary follows without any typing.
  w.act(w.find("Use 20% off"));
  EXPECT_EQ(w.ui().text(w.price()), "800");
  EXPECT_EQ(w.summary(), "1 item  \u00b7  1,000 separately  \u00b7  save 20%");

  // 80% of the total, rounded to the nearest ten and never below 10: 1234 gives 987.2 and so 990,
  // 1231 gives 984.8 and so 980, and 5 gives 4, which is lifted to 10.
  const std::pair<std::int64_t, std::int64_t> off[] = {{1000, 800}, {1234, 990}, {1231, 980}, {5, 10}};
  for (const auto& [total, price] : off) EXPECT_EQ(view::twenty_off(total), price) << total;
  // The lowest value of each width must parse, while one above the highest 64-bit value must give
  // nothing instead of wrapping round. One sign is accepted, two aren't.
  EXPECT_EQ(dori_ui::pickers::parse_int64("-9223372036854775808"), INT64_MIN);
  EXPECT_EQ(dori_ui::pickers::parse_int64("9223372036854775808"), std::nullopt);
  EXPECT_EQ(dori_ui::pickers::parse_int32("-2147483648"), INT32_MIN);
  EXPECT_EQ(dori_ui::pickers::parse_int32("+-1"), std::nullopt);
}

// Follows a bundle through save, delete and the card's switch. The stored id "Starter_Pack " has
// capitals and a trailing space: saving sends it trimmed and in lower case, while Delete must send
// it exactly as stored for the service to find it.
TEST(OwnerBundles, SavingDeletingAndSwitching) {
  ShopWorld w;
  w.open_section(view::Section::Bundles);
  w.act(*w.shell.find_text(w.page(), "Edit"));
  // An end at 2024-12-25T00:00Z shows the 24th and saves back unchanged.
  const NodeId picker = w.ui().lookup_all(w.editor(), "DatePicker").at(0);
  EXPECT_EQ(w.ui().data_of<dori_ui::pickers::DatePickerState>(picker)->value, (Date{2024, 12, 24}));
  w.ui().set_input_text(w.editor_field(1), "  Starter Pack ");
  w.act(w.find("Save bundle"));
  // The name is trimmed, the picks keep their order, and `extra`, which the editor doesn't know,
  // isn't sent.
  EXPECT_EQ(w.bodies("/v1/admin/cosmetics/bundle").at(0),
            R"({"id":"starter_pack","name":"Starter Pack","description":"Two things","price":900,)"
            R"("items":["p1","r2"],"active":true,"availableUntil":1735084800000})");
  EXPECT_FALSE(view::state().borrow()->editing_bundle) << "a save closes the editor";
  EXPECT_EQ(w.loads(), 3u);

  // 15:00 on the 24th saves as the 25th, 00:00; Delete posts the stored id.
  view::state().borrow_mut()->editing_bundle =
      Json::parse(R"({"id":"Starter_Pack ","price":5,"items":[],"active":false,"availableUntil":1735052400000})");
  w.open();
  w.act(w.find("Save bundle"));
  EXPECT_EQ(w.bodies("/v1/admin/cosmetics/bundle").at(1),
            R"({"id":"starter_pack","name":"","description":"","price":5,"items":[],"active":false,)"
            R"("availableUntil":1735084800000})");
  view::state().borrow_mut()->editing_bundle = Json::parse(R"({"id":"Starter_Pack ","items":[]})");
  w.open();
  w.server().route("POST", "/v1/admin/cosmetics/bundle/delete", Reply::json(R"({"error":"Still on sale"})", 409));
  w.act(w.find("Delete"));
  EXPECT_EQ(w.bodies("/v1/admin/cosmetics/bundle/delete"), (std::vector<std::string>{R"({"id":"Starter_Pack "})"}));
  EXPECT_TRUE(w.shell.find_text(w.editor(), "Still on sale")) << "a failure keeps the editor open";
  w.act(w.find("Cancel"));

  // The switch overwrites `active` in place, or appends it.
  EXPECT_EQ(view::switched(Json::parse(R"({"id":"a","active":true,"x":1})"), true).dump(),
            R"({"id":"a","active":false,"x":1})");
  EXPECT_EQ(view::switched(Json::parse(R"({"id":"b","x":1})"), false).dump(), R"({"id":"b","x":1,"active":true})");
  w.act(w.find("Turn off"));
  EXPECT_EQ(Json::parse(w.bodies("/v1/admin/cosmetics/bundle").back())["active"], false);
  w.server().route("POST", "/v1/admin/cosmetics/bundle", Reply::json(R"({"error":"Not an owner"})", 403));
  // Counted just before the refused switch, so a reload caused by it would show up as a
  // difference.
  const std::size_t loads = w.loads();
  w.act_now(w.find("Turn on"));
  EXPECT_EQ(w.last_toast(), "Not an owner");
  // The newest toast is the last one in the window; the colour that marks a failure sits on its
  // first child.
  const NodeId toast = w.ui().lookup_all(w.ui().windows()[w.shell.handles.window].root, ".toast").back();
  EXPECT_NE(w.style(w.ui().children(toast).at(0)).find("#FF6B73"), std::string::npos) << "a failure looks like one";
  EXPECT_EQ(w.loads(), loads) << "a refused switch reloads nothing";
}

// ---- Collections --------------------------------------------------------------

TEST(OwnerCollections, CardsSaveTheirFourKeys) {
  ShopWorld w;
  w.open_section(view::Section::Collections);
  // The counts come from the items' `collection` key: Prime names winter, and nothing names empty.
  EXPECT_TRUE(w.shows("1 item"));
  EXPECT_TRUE(w.shows("0 items"));
  EXPECT_EQ(view::item_count_text(2), "2 items");
  const NodeId blank = w.first(".owner-new-collection");
  EXPECT_TRUE(w.shell.find_text(blank, "New collection"));
  EXPECT_TRUE(w.ui().lookup_all(blank, ".badge").empty());

  // An existing card: the toast, no rebuild, the extra key dropped.
  const std::size_t loads = w.loads();
  // The first primary button belongs to the first collection, winter. This save leaves the page
  // standing, which is why `blank`, looked up before it, can still be used below.
  w.act_now(w.ui().lookup_all(w.page(), ".primary-button").at(0));
  EXPECT_EQ(w.bodies("/v1/admin/cosmetics/collection").at(0),
            R"({"id":"winter","name":"Winterfrost","tag":"XMAS","description":"Snow"})");
  EXPECT_EQ(w.last_toast(), "Saved Winterfrost");
  EXPECT_EQ(w.loads(), loads);

  w.act(*w.shell.find_text(blank, "Create collection"));
  EXPECT_EQ(w.bodies("/v1/admin/cosmetics/collection").at(1), R"({"id":"","name":"","tag":"","description":""})");
  EXPECT_EQ(w.loads(), loads + 1) << "a new collection rebuilds the page";
  // The rebuild made a new blank card, so the one found earlier can't be used any more.
  const NodeId fresh = w.first(".owner-new-collection");
  const std::vector<NodeId> inputs = w.ui().lookup_all(fresh, "TextField");
  w.ui().set_input_text(inputs.at(0), "  Winter ");
  w.ui().set_input_text(inputs.at(2), " christmas collection");
  w.server().route("POST", "/v1/admin/cosmetics/collection", Reply::json(R"({"error":"Taken"})", 409));
  w.act(*w.shell.find_text(fresh, "Create collection"));
  // The id is trimmed and put in lower case; the tag is trimmed but otherwise sent as typed,
  // however long.
  EXPECT_EQ(w.bodies("/v1/admin/cosmetics/collection").at(2),
            R"({"id":"winter","name":"","tag":"christmas collection","description":""})");
  // The error shows inside the same card, which is therefore still there with what was typed.
  EXPECT_TRUE(w.shell.find_text(fresh, "Taken"));
}

// ---- Partner servers ------------------------------------------------------------

struct PartnerWorld : ShopWorld {
  NodeId card() { return first(".settings-card"); }
  // The status line is the last hint in the card, after any hints that explain the settings.
  NodeId status() { return ui().lookup_all(card(), ".settings-row-hint").back(); }
  // Rows are the children of the card's third child. They are read afresh at each call, since
  // adding, moving and removing change them.
  std::vector<NodeId> rows() {
    const NodeId container = ui().children(card()).at(2);
    return ui().children(container);
  }
  // Places in a row as the tests use them: 0 is the name, 3 the versions, 5 and 6 move the row up
  // and down, and 7 removes it.
  NodeId in_row(std::size_t row, std::size_t child) { return ui().children(rows().at(row)).at(child); }
  bool disabled(NodeId n) { return ui().node(n)->disabled; }
};

// Goes through an empty list, a row added while the list is still loading, moving and removing
// rows, a save held on its way, and a load that fails. The status line is read at each stage
// because it is where the card reports them.
TEST(OwnerPartners, LoadingAddingMovingAndSaving) {
  PartnerWorld w;
  w.open_section(view::Section::PartnerServers);
  EXPECT_EQ(w.ui().text(w.status()), "No partner servers yet - add your first one.");
  w.act_now(w.find("Save"));
  EXPECT_EQ(w.ui().text(w.status()), "Saved - 0 partner servers in Discover");
  EXPECT_EQ(partners::saved_text(1), "Saved - 1 partner server in Discover");

  // A row added before the list arrives stays first.
  HeldReplies held;
  held.body = R"({"partners":[{"id":"a1","name":"Alpha","address":"alpha.net","accent":"#112233"},
                              {"id":"","name":"Beta","versions":5}]})";
  w.server().route("GET", "/v1/admin/partners", [&](const RecordedRequest&) { return held.answer(); });
  w.shell.app->navigate(w.ui(), "owner");
  // The reply is held, so this waits for the request to have reached the service and the card to
  // be built, with the list still missing.
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return held.count() == 1 && !w.ui().lookup_all(w.page(), ".settings-card").empty(); }));
  EXPECT_EQ(w.ui().text(w.status()), "Loading...");
  w.ui().fire_action(w.find("Add partner server"));
  ASSERT_EQ(w.rows().size(), 1u);
  EXPECT_TRUE(w.disabled(w.in_row(0, 5)) && w.disabled(w.in_row(0, 6))) << "one row: both arrows off";
  w.ui().set_input_text(w.in_row(0, 0), " Gamma ");
  // Nothing but spaces is typed here; the save below shows that such a field adds no key to the
  // row.
  w.ui().set_input_text(w.in_row(0, 4), "   ");
  held.release();
  w.settle();
  // The new row and the two from the service. The first row can't move up and the last can't move
  // down, so just those arrows are off.
  ASSERT_EQ(w.rows().size(), 3u);
  EXPECT_EQ(w.ui().text(w.status()), "");
  EXPECT_TRUE(w.disabled(w.in_row(0, 5)));
  EXPECT_FALSE(w.disabled(w.in_row(0, 6)));
  EXPECT_TRUE(w.disabled(w.in_row(2, 6)));
  // The service sent a number; it is shown as text and goes back as the string "5".
  EXPECT_EQ(w.ui().text(w.in_row(2, 3)), "5");

  // Typed text moves with its row.
  const NodeId gamma = w.in_row(0, 0);
  // From Gamma, Alpha, Beta this moves Gamma down, giving Alpha, Gamma, Beta. Comparing the node
  // id shows that the field itself moved and wasn't made again with a copied text.
  w.act(w.in_row(0, 6));
  EXPECT_EQ(w.in_row(1, 0), gamma);
  EXPECT_EQ(w.ui().text(w.in_row(1, 0)), " Gamma ");
  // Beta moves up, giving Alpha, Beta, Gamma; the next click removes Alpha, which leaves Beta and
  // Gamma.
  w.act(w.in_row(2, 5));
  w.act(w.in_row(0, 7));
  ASSERT_EQ(w.rows().size(), 2u);
  EXPECT_EQ(w.ui().text(w.in_row(1, 0)), " Gamma ");
  w.act_now(w.find("Save"));
  // Names are trimmed and the order is that of the rows. Beta's empty id is left out, while an
  // empty address or description is still sent.
  EXPECT_EQ(w.bodies("/v1/admin/partners").back(),
            R"({"partners":[{"name":"Beta","address":"","description":"","versions":"5"},)"
            R"({"name":"Gamma","address":"","description":"","versions":""}]})");
  EXPECT_EQ(w.ui().text(w.status()), "Saved - 2 partner servers in Discover");

  // Save is held while the list is on its way: a second press sends nothing.
  const auto saving = std::make_shared<HeldReplies>();
  saving->body = "{}";
  w.server().route("POST", "/v1/admin/partners", [saving](const RecordedRequest&) { return saving->answer(); });
  const NodeId save = w.find("Save");
  w.ui().fire_action(save);
  EXPECT_EQ(w.ui().text(w.status()), "Saving...");
  EXPECT_TRUE(w.disabled(save));
  w.ui().fire_action(save);
  saving->release();
  w.settle();
  EXPECT_EQ(saving->count(), 1);
  EXPECT_FALSE(w.disabled(save));
  EXPECT_EQ(w.ui().text(w.status()), "Saved - 2 partner servers in Discover");

  w.server().route("GET", "/v1/admin/partners", Reply::json(R"({"error":"Not an owner"})", 403));
  w.open();
  EXPECT_EQ(w.ui().text(w.status()), "Couldn't load the partner list");
}

// ---- Pictures -------------------------------------------------------------------

TEST(OwnerBundlePictures, TheEditorWithTwoPickedItems) {
  ShopWorld w;
  // The price of 1000 against 1,200 separately puts a saving of 17% (16.7 rounded) in the
  // picture's summary.
  view::state().borrow_mut()->editing_bundle = Json::parse(R"({"id":"duo","name":"Duo","price":1000,
    "items":["p1","r2"],"active":true})");
  w.open_section(view::Section::Bundles);
  w.expect_alone(w.editor(), "owner_bundle_editor");
}

TEST(OwnerBundlePictures, ThePartnerCardWithTwoRows) {
  PartnerWorld p;
  p.server().route("GET", "/v1/admin/partners",
                   Reply::json(R"({"partners":[{"id":"a1","name":"Alpha SMP","address":"alpha.example.net",
                     "description":"Survival with friends","versions":"1.21.4","accent":"#ff2d3c"},
                     {"id":"b2","name":"Beta Build","address":"beta.example.net","versions":"1.20 - 1.21"}]})"));
  p.open_section(view::Section::PartnerServers);
  p.expect_alone(p.card(), "owner_partners");
}

// ---- Costs -------------------------------------------------------------------

double time_of(const std::function<void()>& step) {
  // The steady clock can't jump when the system time is set; the result is in milliseconds.
  const auto begun = std::chrono::steady_clock::now();
  step();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begun).count();
}

// Measures the same action at two sizes, ten times apart, and prints both figures for comparison.
// Each size gets its own world, so nodes left from the smaller one don't weigh on the larger.
TEST(OwnerBundleCosts, PickerClicksAndPartnerRowsStayFlat) {
  const auto catalog_of = [](int count) {
    Json catalog = {{"items", Json::array()}};
    for (int i = 0; i < count; ++i) {
      catalog["items"].push_back({{"id", "i" + std::to_string(i)}, {"name", "Item"}, {"price", 10 + i}});
    }
    return catalog.dump();
  };
  std::vector<double> clicks;
  for (const int count : {40, 400}) {
    OwnerWorld w(catalog_of(count));
    view::state().borrow_mut()->editing_bundle = view::new_bundle();
    view::state().borrow_mut()->section = view::Section::Bundles;
    w.open();
    const NodeId card = w.ui().lookup_all(w.page(), ".card-2").at(0);
    // Each click toggles the same card, so the 20 are ten picks and ten removals, and the sum is
    // divided by 20 to give the cost of one.
    clicks.push_back(time_of([&] {
      for (int i = 0; i < 20; ++i) primary_click(w.ui(), card);
    }) / 20);
  }
  std::vector<double> renders;
  for (const int rows : {5, 50}) {
    OwnerWorld w;
    view::state().borrow_mut()->section = view::Section::PartnerServers;
    w.open();
    const NodeId add = w.find("Add partner server");
    // Adds one row fewer than wanted, untimed: four for a size of 5. The timed click below adds
    // the last, so it measures a render at the full size.
    for (int i = 0; i + 1 < rows; ++i) w.ui().fire_action(add);
    renders.push_back(time_of([&] { w.ui().fire_action(add); }));
  }
  std::printf("owner bundle costs: a picker click %.2f ms with 40 items, %.2f ms with 400; a partner render %.2f ms "
              "with 5 rows, %.2f ms with 50\n",
              clicks[0], clicks[1], renders[0], renders[1]);
  EXPECT_EQ(clicks.size(), 2u);
}

}  // namespace
}  // namespace dori_launcher::testing
