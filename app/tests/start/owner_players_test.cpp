// The Owner page's player tools and player reports against the loopback
// service: the player page, the grants with their checks and
// confirmations, the bulk giveaway and the report cards.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <optional>
#include <string_view>
#include <memory>
#include <string>
#include <vector>

#include "dori/core/json.hpp"
#include "dori/launcher/screens/owner/players.hpp"
#include "dori/launcher/screens/owner/reports.hpp"
#include "dori/launcher/screens/owner/view.hpp"
#include "dori/launcher/screens/store/coins/checkout.hpp"
#include "dori/net/core/context.hpp"
#include "dori/net/social/store.hpp"
#include "dori/testsupport/scoped_env.hpp"
#include "dori/ui/event/keyboard.hpp"
#include "dori/ui/event/routing.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"
#include "start/held_replies.hpp"
#include "start/owner_world.hpp"
#include "ui_fixture.hpp"

namespace dori_launcher::testing {
namespace {

namespace view = screens::owner::view;
namespace players = screens::owner::players;
namespace reports = screens::owner::reports;
using dori_ui::ui::Ui;

// The ids are out of order and mixed in case, so a test can tell sorted output from catalog order.
// The last item has no name.
constexpr const char* kCatalog = R"({"items":[{"id":"c","name":"Cape C"},{"id":"B","name":"Big"},{"id":"a"}]})";
// Steve owns only "c", so after a look-up the Give box offers "B" and "a", and the one Remove
// button is for Cape C.
constexpr const char* kSteve = R"({"uuid":"0123","username":"Steve","balance":1340,"owned":["c"],
  "ledger":[{"delta":500,"reason":"welcome"}]})";

// Opens the Owner page on its Players section. The section is set before open(), so the page comes
// up there without a click. A test that needs another answer routes the same path again before it
// sends.
struct PlayersWorld : OwnerWorld {
  PlayersWorld() : OwnerWorld(kCatalog) {
    // All four paths answer with the same record, so a grant's reply can build the player page
    // just as a look-up's does.
    for (const char* path : {"/v1/admin/store/lookup", "/v1/admin/store/grant-all", "/v1/admin/store/coins",
                             "/v1/admin/store/item"}) {
      server().route("POST", path, Reply::json(kSteve));
    }
    // The wallet's 77 differs from the record's 1340, so a test can tell the staff member's own
    // refreshed balance from the balance of the player looked up.
    server().route("GET", "/v1/store/wallet", Reply::json(R"({"balance":77,"owned":[]})"));
    server().route("GET", "/v1/staff/reports", Reply::json(R"({"reports":[]})"));
    server().route("POST", "/v1/staff/reports/resolve", Reply::json(R"({"ok":true})"));
    view::state().borrow_mut()->section = view::Section::Players;
    open();
  }
  NodeId find_card() { return first(".settings-card"); }
  // These helpers find nodes by position: the query is the card's first TextField, the status its
  // third child, and the results the second child of the card's parent. Moving a node in the page
  // means changing the index here; at() throws when there are too few nodes.
  NodeId query() { return ui().lookup_all(find_card(), "TextField").at(0); }
  NodeId status() { return ui().children(find_card()).at(2); }
  NodeId results() { return ui().children(ui().node(find_card())->parent.value()).at(1); }
  NodeId bulk() { return first("TitledPane"); }
  NodeId bulk_list() { return ui().lookup_all(bulk(), "TextField").at(0); }
  NodeId bulk_coins() { return ui().lookup_all(bulk(), "TextField").at(1); }
  NodeId report() { return ui().lookup_all(bulk(), "TextArea").at(0); }
  // Looked up again on each call, because a reply replaces the page and an id kept from before it
  // would name the old one.
  NodeId player_page() { return ui().children(results()).at(0); }
  // Searches only the player page, since the bulk pane has buttons with similar texts. The text
  // must be on the page, as the result is dereferenced directly.
  NodeId in_page(const std::string& text) { return *shell.find_text(player_page(), text); }
  // Counts requests to exactly this path over the whole life of the server, so a test that needs
  // one step's share takes the difference of two counts.
  std::size_t asked(const std::string& path) {
    std::size_t n = 0;
    for (const auto& r : server().requests()) n += r.path == path ? 1 : 0;
    return n;
  }
  void look_up(const std::string& who) {
    ui().set_input_text(query(), who);
    act(find("Look up"));
  }
  // Waits for a popup, gives it two more pulses, and returns the content of the newest one. If
  // none comes, the expectation fails and an empty id is returned, because back() on an empty list
  // is undefined.
  NodeId dialog() {
    EXPECT_TRUE(shell.world.pulse_until([&] { return !ui().popups().empty(); }));
    shell.world.pulses(2);
    return ui().popups().empty() ? NodeId{} : ui().popups().back().content;
  }
  // Looks for the button inside the dialog only, so a page button with the same text can't be hit.
  void press(const std::string& button) { act(*shell.find_text(dialog(), button)); }
};

// Reads the balance from the app's own social store and not from a label, which shows that a
// wallet reply got as far as the shared state.
std::int32_t social_store_balance(OwnerWorld& w) { return dori_net::social::store::balance(*w.shell.app->net()->store); }

// Copies the choices in the order shown. The node must be a ComboBox, since the data pointer is
// used unchecked.
std::vector<std::string> combo_items(Ui& ui, NodeId combo) {
  std::vector<std::string> out;
  for (const auto& item : ui.node(combo)->kind.get<dori_ui::node::ComboBoxData>()->items) out.push_back(*item);
  return out;
}

// ---- The player page ---------------------------------------------------------

TEST(OwnerPlayers, ThePageShowsTheRecord) {
  // Calls players::page directly with a Panel filled by hand, so odd records can be tried without
  // a request.
  PlayersWorld w;
  auto panel = std::make_shared<players::Panel>();
  const Json catalog = Json::parse(kCatalog);
  // The panel keeps the catalog by item id. The page takes names from it, and the Give box offers
  // the ids the player doesn't own.
  for (const Json& item : catalog["items"]) panel->item_map[item["id"]] = item;
  panel->results_box = w.results();
  panel->status_label = w.status();

  // The record has neither balance nor ledger: the page must show "0" and "Nothing yet." in their
  // place.
  const NodeId empty = players::page(w.ui(), panel, Json::parse(R"({"uuid":"u1","username":"Alex","owned":[]})"));
  const std::vector<std::string> texts = w.shell.texts_under(empty);
  for (const char* text : {"Alex", "u1", "0", "owns nothing", "Cosmetics (0)", "This player doesn't own any cosmetics.",
                           "Nothing yet.", "-1,000", "-500", "-100", "+100", "+500", "+1,000", "+5,000"}) {
    EXPECT_NE(std::find(texts.begin(), texts.end(), text), texts.end()) << text;
  }
  // The box lists ids in byte order, where capitals come before small letters: "B" (0x42), "a"
  // (0x61), "c" (0x63). The catalog's own order is c, B, a.
  EXPECT_EQ(combo_items(w.ui(), w.ui().lookup_all(empty, "ComboBox").at(0)), (std::vector<std::string>{"B", "a", "c"}));

  Json ledger = Json::array();
  // Deltas run from 0 to 11. The page shows the first eight lines, +0 to +7, so "+7" is the last
  // one present and "+8" the first one missing.
  for (int i = 0; i < 12; ++i) ledger.push_back({{"delta", i}, {"reason", "r"}});
  // The owned list holds two strings and a number. The "owned" figure counts all 3 entries, while
  // the cosmetics heading counts the 2 usable ids. "zz" isn't in the catalog, so it shows under
  // its id.
  const NodeId full = players::page(w.ui(), panel,
                                    Json({{"balance", 1340}, {"owned", {"c", "zz", 5}}, {"ledger", ledger}}));
  const std::vector<std::string> shown = w.shell.texts_under(full);
  for (const char* text : {"1,340", "3", "owned", "Cosmetics (2)", "Cape C", "zz", "+7   r"}) {
    EXPECT_NE(std::find(shown.begin(), shown.end(), text), shown.end()) << text;
  }
  EXPECT_EQ(std::find(shown.begin(), shown.end(), "+8   r"), shown.end()) << "eight lines at most";
  // "c" is owned now and leaves the Give box; "zz" was never in the catalog and so adds nothing to
  // it.
  EXPECT_EQ(combo_items(w.ui(), w.ui().lookup_all(full, "ComboBox").at(0)), (std::vector<std::string>{"B", "a"}));

  // A line is the signed delta, three spaces and the reason, then the ref in brackets if there is
  // one. Zero takes a plus sign, and a null ref counts as no ref.
  EXPECT_EQ(players::ledger_line(Json::parse(R"({"delta":500,"reason":"welcome"})")), "+500   welcome");
  EXPECT_EQ(players::ledger_line(Json::parse(R"({"delta":-200,"reason":"welcome","ref":"abc"})")),
            "-200   welcome   (abc)");
  EXPECT_EQ(players::ledger_line(Json::parse(R"({"delta":0,"reason":"x","ref":null})")), "+0   x");

  // A reply that is valid JSON but not an object must still build a page, with the same defaults
  // as an empty record.
  const NodeId odd = players::page(w.ui(), panel, Json(7));
  const std::vector<std::string> odd_texts = w.shell.texts_under(odd);
  EXPECT_NE(std::find(odd_texts.begin(), odd_texts.end(), "Nothing yet."), odd_texts.end());
  EXPECT_NE(std::find(odd_texts.begin(), odd_texts.end(), "0"), odd_texts.end());
  // The test built these pages itself and never put them in the results box, so it also destroys
  // them.
  for (const NodeId n : {empty, full, odd}) w.ui().destroy(n);
}

// ---- Actions --------------------------------------------------------------------

TEST(OwnerPlayers, LookUpGrantAndRefresh) {
  PlayersWorld w;
  // A name of spaces is empty once trimmed, so the page answers by itself and sends nothing.
  w.look_up("   ");
  EXPECT_EQ(w.ui().text(w.status()), "Enter a player name or UUID");
  EXPECT_EQ(w.asked("/v1/admin/store/lookup"), 0u);

  w.ui().set_input_text(w.query(), "  Steve ");
  // fire_action is used here and not act, because "Working..." can only be seen before the reply
  // has been handled. settle() then lets the reply in.
  w.ui().fire_action(w.find("Look up"));
  EXPECT_EQ(w.ui().text(w.status()), "Working...");
  w.settle();
  EXPECT_EQ(w.bodies("/v1/admin/store/lookup"), (std::vector<std::string>{R"({"target":"Steve"})"}));
  EXPECT_EQ(w.ui().text(w.status()), "");
  EXPECT_TRUE(w.shell.find_text(w.player_page(), "1,340"));
  EXPECT_TRUE(w.shell.find_text(w.player_page(), "+500   welcome"));
  EXPECT_EQ(w.asked("/v1/store/wallet"), 0u) << "a look-up refreshes nothing";

  // Amounts the page's Apply refuses, then those it sends; every reply
  // builds the page anew.
  const auto field = [&](std::size_t i) { return w.ui().lookup_all(w.player_page(), "TextField").at(i); };
  // The refused amounts are a thousands comma, a number one above the largest 32-bit signed value
  // (2147483647), a sign without digits, an empty field and plain letters.
  for (const char* bad : {"1,000", "2147483648", "-", "", "abc"}) {
    w.ui().set_input_text(field(0), bad);
    w.act(w.in_page("Apply"));
    EXPECT_EQ(w.ui().text(w.status()), "Coins: a whole number, e.g. 500 or -200") << bad;
  }
  EXPECT_TRUE(w.bodies("/v1/admin/store/coins").empty());
  // Spaces around the amount and plus signs anywhere in it are dropped before it is read, so
  // "+500", " 500 " and "5+00" all send 500. Zero is a valid amount and is sent too.
  for (const char* good : {"+500", " 500 ", "5+00", "-200", "0"}) {
    w.ui().set_input_text(field(0), good);
    // The note is trimmed as well: "  thanks " goes out as "thanks".
    w.ui().set_input_text(field(1), "  thanks ");
    w.act(w.in_page("Apply"));
  }
  // The fixed-amount buttons ignore both text fields and send their own note, "owner panel".
  w.act(w.in_page("+100"));
  EXPECT_EQ(w.bodies("/v1/admin/store/coins"),
            (std::vector<std::string>{R"({"target":"0123","amount":500,"note":"thanks"})",
                                      R"({"target":"0123","amount":500,"note":"thanks"})",
                                      R"({"target":"0123","amount":500,"note":"thanks"})",
                                      R"({"target":"0123","amount":-200,"note":"thanks"})",
                                      R"({"target":"0123","amount":0,"note":"thanks"})",
                                      R"({"target":"0123","amount":100,"note":"owner panel"})"}));
  // Five Apply presses and one "+100" make six. The five refused amounts sent nothing and so
  // refreshed nothing.
  EXPECT_EQ(w.asked("/v1/store/wallet"), 6u) << "every grant refreshes the wallet";
  EXPECT_EQ(social_store_balance(w), 77);

  // A failure keeps the page and shows the sentence.
  const NodeId before = w.player_page();
  // Replaces the route set in the constructor, so that this grant fails with a sentence from the
  // service.
  w.server().route("POST", "/v1/admin/store/item", Reply::json(R"({"error":"No such item"})", 404));
  w.ui().set_combo_value(w.ui().lookup_all(w.player_page(), "ComboBox").at(0), "a");
  w.act(w.in_page("Give"));
  EXPECT_EQ(w.bodies("/v1/admin/store/item"), (std::vector<std::string>{R"({"target":"0123","itemId":"a","grant":true})"}));
  EXPECT_EQ(w.ui().text(w.status()), "No such item");
  // A page built anew would have a new id, so an equal id shows that the failure left the old page
  // standing.
  EXPECT_EQ(w.player_page(), before);
  EXPECT_EQ(w.asked("/v1/store/wallet"), 6u) << "no refresh after a failure";
}

// The grants that are confirmed first must send nothing until OK is pressed, and Cancel must leave
// no trace, neither a request nor a changed status.
TEST(OwnerPlayers, ConfirmationsSendOnlyOnOk) {
  PlayersWorld w;
  w.look_up("Steve");
  // A marker text in the status label: if it is still there after Cancel, the cancelled action
  // never wrote to the label, not even "Working...".
  w.ui().set_text(w.status(), "kept");
  w.act(w.in_page("Give everything"));
  EXPECT_TRUE(w.shell.find_text(w.dialog(), "Give every cosmetic?"));
  EXPECT_TRUE(w.shell.find_text(w.dialog(), "This player gets every cosmetic that isn't hidden - testing ones too. "
                                            "Ones they own stay as they are."));
  w.press("Cancel");
  EXPECT_EQ(w.asked("/v1/admin/store/grant-all"), 0u);
  EXPECT_EQ(w.ui().text(w.status()), "kept");
  w.act(w.in_page("Give everything"));
  w.press("OK");
  EXPECT_EQ(w.bodies("/v1/admin/store/grant-all"), (std::vector<std::string>{R"({"target":"0123"})"}));

  // The dialog's title uses the catalog name, Cape C, but the request carries the id. Giving and
  // removing share one path and differ only in the grant flag.
  w.act(w.in_page("Remove"));
  EXPECT_TRUE(w.shell.find_text(w.dialog(), "Remove Cape C?"));
  w.press("OK");
  EXPECT_EQ(w.bodies("/v1/admin/store/item"),
            (std::vector<std::string>{R"({"target":"0123","itemId":"c","grant":false})"}));

  // The bulk button asks with its own wording, for several players.
  w.ui().set_input_text(w.bulk_list(), "a, b");
  w.act(w.find("Give every cosmetic"));
  EXPECT_TRUE(w.shell.find_text(w.dialog(), "Each of these players gets every cosmetic that isn't hidden - testing "
                                            "ones too."));
  w.press("Cancel");
  // The one request is from the OK further up, so cancelling the bulk run added none.
  EXPECT_EQ(w.bodies("/v1/admin/store/grant-all").size(), 1u);
}

TEST(OwnerPlayers, BulkRunsReportOneLinePerPlayer) {
  // Names are split at commas and at white space, line breaks included, and empty pieces are
  // dropped. A name therefore can't contain a space.
  EXPECT_EQ(players::entries("alpha , ,beta\n gamma "), (std::vector<std::string>{"alpha", "beta", "gamma"}));
  EXPECT_EQ(players::entries("a\u3000b\u00a0c,,d"), (std::vector<std::string>{"a", "b", "c", "d"}));
  EXPECT_TRUE(players::entries(" , ,").empty());

  PlayersWorld w;
  // Answers by target, so that a single run holds one success and one refusal.
  w.server().route("POST", "/v1/admin/store/coins", [](const RecordedRequest& r) {
    if (Json::parse(r.body)["target"] == "beta") return Reply::json(R"({"error":"No such player"})", 404);
    return Reply::json(R"({"username":"alpha","balance":1200})");
  });
  // Nothing but separators gives an empty list of players, which is reported before any request is
  // made.
  w.ui().set_input_text(w.bulk_list(), " , ,");
  w.ui().set_input_text(w.bulk_coins(), "100");
  w.act(w.find("Give coins"));
  EXPECT_EQ(w.ui().text(w.report()), "Enter at least one player");
  w.ui().set_input_text(w.bulk_list(), "alpha, beta");
  // The bulk amount follows the same rule as the page's: a comma is refused, while the plus sign
  // in "+100" below is accepted and dropped.
  w.ui().set_input_text(w.bulk_coins(), "1,000");
  w.act(w.find("Give coins"));
  EXPECT_EQ(w.ui().text(w.report()), "Coins: a whole number");
  w.ui().set_input_text(w.bulk_coins(), "+100");
  w.act(w.find("Give coins"));
  // The report keeps the order of the list. A success shows the new balance with thousands commas,
  // a refusal the service's own sentence on that player's line.
  EXPECT_EQ(w.ui().text(w.report()), "alpha: ok, 1,200 coins\nbeta: No such player");
  EXPECT_EQ(w.bodies("/v1/admin/store/coins"),
            (std::vector<std::string>{R"({"target":"alpha","amount":100,"note":"giveaway"})",
                                      R"({"target":"beta","amount":100,"note":"giveaway"})"}));
  EXPECT_EQ(w.asked("/v1/store/wallet"), 0u) << "a bulk run refreshes nothing";

  // This reply has no username. The report takes the name from the reply and not from the typed
  // list, so the line for "zed" starts with an empty name.
  w.server().route("POST", "/v1/admin/store/item", Reply::json(R"({"balance":3})"));
  w.ui().set_combo_value(w.ui().lookup_all(w.bulk(), "ComboBox").at(0), "B");
  w.ui().set_input_text(w.bulk_list(), "zed");
  w.act(w.find("Give cosmetic"));
  EXPECT_EQ(w.ui().text(w.report()), ": ok, 3 coins");
  EXPECT_EQ(w.bodies("/v1/admin/store/item"), (std::vector<std::string>{R"({"target":"zed","itemId":"B","grant":true})"}));
}

// Scrolls the node's nearest ScrollPane so that its top is in view.
void reveal(Ui& ui, NodeId node) {
  // The bounds read below are only right after a layout, since a page just built or filled has not
  // been placed yet.
  ui.layout();
  for (std::optional<NodeId> at = ui.node(node)->parent; at; at = ui.node(*at)->parent) {
    const auto* data = ui.node(*at)->kind.get<dori_ui::node::ScrollPaneData>();
    // Skips parents that aren't ScrollPanes, and panes with nothing in them.
    if (!data || !data->content) continue;
    // Both tops are in scene coordinates, so the current scroll position cancels out and what is
    // left is the node's distance from the top of the content.
    const double top = ui.bounds_in_scene(node).y - ui.bounds_in_scene(*data->content).y;
    // The range is how far the pane can scroll. With content 1000 high in a viewport of 400 it is
    // 600: a node at 300 gives 0.5, and one at 900 gives 1.5, clamped to 1. When the content fits,
    // the range isn't positive and the division is skipped.
    const double range = data->content_height - data->viewport_height;
    if (range > 0) ui.set_vvalue(*at, std::clamp(top / range, 0.0, 1.0));
    break;
  }
  // Places everything again at the new scroll position, so that a pointer click lands on the node
  // where it is now.
  ui.layout();
}

// A grant button asks once for a double click and for a held key (a key
// repeat): its grant is on its way until the reply, and the button is
// pressed again meanwhile.
TEST(OwnerPlayers, EachGrantButtonGrantsOncePerPress) {
  PlayersWorld w;
  w.server().route("POST", "/v1/admin/store/item", Reply::json(kSteve));
  w.look_up("Steve");
  dori_ui::ui::Ui& ui = w.ui();
  const std::size_t window = w.shell.handles.window;
  // The pane must be open for its buttons to be on screen, where the pointer can click them.
  ui.set_expanded(w.bulk(), true);
  ui.set_input_text(w.bulk_list(), "alpha, beta");
  ui.set_input_text(w.bulk_coins(), "+100");
  ui.set_combo_value(ui.lookup_all(w.bulk(), "ComboBox").at(0), "B");
  // Returns a finder that is run just before each press. Every reply builds the page anew with
  // empty inputs, so Apply's amount and Give's choice are filled in again each time.
  const auto on_page = [](const char* text) {
    return [text](PlayersWorld& world) {
      if (std::string_view(text) == "Apply") {
        world.ui().set_input_text(world.ui().lookup_all(world.player_page(), "TextField").at(0), "250");
      }
      if (std::string_view(text) == "Give") {
        world.ui().set_combo_value(world.ui().lookup_all(world.player_page(), "ComboBox").at(0), "a");
      }
      return world.in_page(text);
    };
  };
  // The bulk inputs are set once above, because the bulk pane isn't replaced by replies; only the
  // button has to be found.
  const auto in_bulk = [](const char* text) {
    return [text](PlayersWorld& world) { return *world.shell.find_text(world.bulk(), text); };
  };
  const struct {
    const char* button;
    std::function<NodeId(PlayersWorld&)> find;
    const char* path;
    // A bulk press sends one request for each listed player, which makes two for "alpha, beta". A
    // second accepted press would double the number.
    std::size_t posts;  // one press's
  } cases[] = {
      {"-1,000", on_page("-1,000"), "/v1/admin/store/coins", 1},
      {"-500", on_page("-500"), "/v1/admin/store/coins", 1},
      {"-100", on_page("-100"), "/v1/admin/store/coins", 1},
      {"+100", on_page("+100"), "/v1/admin/store/coins", 1},
      {"+500", on_page("+500"), "/v1/admin/store/coins", 1},
      {"+1,000", on_page("+1,000"), "/v1/admin/store/coins", 1},
      {"+5,000", on_page("+5,000"), "/v1/admin/store/coins", 1},
      {"Apply", on_page("Apply"), "/v1/admin/store/coins", 1},
      {"Give", on_page("Give"), "/v1/admin/store/item", 1},
      {"bulk Give coins", in_bulk("Give coins"), "/v1/admin/store/coins", 2},
      {"bulk Give cosmetic", in_bulk("Give cosmetic"), "/v1/admin/store/item", 2},
  };
  const std::pair<const char*, std::function<void(NodeId)>> presses[] = {
      {"a double click",
       [&](NodeId button) {
         // The pointer clicks at a place on the screen, so the button has to be scrolled into view
         // first.
         reveal(ui, button);
         const dori_ui::testing::Pointer pointer{ui, window};
         pointer.click(button);
         pointer.click(button);
       }},
      {"a key repeat",
       [&](NodeId button) {
         ui.focus(button);
         // Three key-down events without a release between them are what a held key sends. The
         // single key-up follows after the loop.
         for (int i = 0; i < 3; ++i) dori_ui::event::handle_key_event(ui, window, dori_ui::event::key::kEnter, true, {});
         dori_ui::event::handle_key_event(ui, window, dori_ui::event::key::kEnter, false, {});
       }},
  };
  for (const auto& [press_name, press] : presses) {
    for (const auto& c : cases) {
      // The cases share one server and several share a path, so only the growth of the count
      // belongs to this press.
      const std::size_t before = w.asked(c.path);
      const NodeId button = c.find(w);
      press(button);
      w.settle();
      EXPECT_EQ(w.asked(c.path) - before, c.posts) << c.button << ", " << press_name;
      // A page button is gone once the reply has replaced its page, so only a button that is still
      // live can be checked. The bulk buttons stay and must be enabled again.
      if (ui.live(button)) {
        EXPECT_FALSE(ui.node(button)->disabled) << c.button << ": free again after its reply";
      }
    }
  }
}

// The look-up is sent with fire_action, so the page is left before its reply is handled. When the
// reply comes in, its page is gone, and it must not bring any of it back.
TEST(OwnerPlayers, LeavingThePageDropsTheReply) {
  PlayersWorld w;
  w.ui().set_input_text(w.query(), "Steve");
  w.ui().fire_action(w.find("Look up"));
  w.open_page("home");
  EXPECT_TRUE(w.shell.world.settle());
  EXPECT_TRUE(w.ui().lookup_all(w.shell.handles.window_root, ".owner-page").empty());
}

// ---- Reports ----------------------------------------------------------------------

struct ReportsWorld : OwnerWorld {
  // Sets the routes and the section but doesn't open the page, so a test can change a route first
  // or navigate by itself.
  explicit ReportsWorld(const std::string& list) {
    server().route("GET", "/v1/staff/reports", Reply::json(list));
    server().route("POST", "/v1/staff/reports/resolve", Reply::json(R"({"ok":true})"));
    view::state().borrow_mut()->section = view::Section::Reports;
  }
  std::vector<NodeId> cards() { return ui().lookup_all(page(), ".settings-card"); }
};

// The first report has no time, spaces around its reason, and message texts that aren't strings.
// The second has no category, no messages and a blank reason. The contexts "Party" and "party"
// differ only in case.
constexpr const char* kTwoReports = R"({"reports":[
  {"id":"r1","category":"spam","reporterName":"Steve","targetName":"Alex","context":"Party","reason":" hi ",
   "messages":[{"fromName":"Alex","text":"buy now"},{"fromName":"alex","text":5},{"fromName":"Steve","text":{"a":1}}]},
  {"id":"r2","reporterName":"Steve","targetName":"Alex","context":"party","at":1741370700000,"reason":"   "}]})";

TEST(OwnerReports, CardsShowTheReportAndItsLines) {
  // In a POSIX TZ value the sign is the reverse of the usual one: "UTC-1" is one hour ahead of
  // UTC. That is why time 0 reads 01:00, and 18:05 UTC reads 19:05.
  dori::testsupport::ScopedEnv zone{"TZ", "UTC-1"};
  // Makes the C library read the changed TZ before any time is formatted.
  tzset();
  EXPECT_EQ(reports::when_text(0), "Jan 1, 01:00");
  EXPECT_EQ(reports::when_text(1741370700000), "Mar 7, 19:05");
  {
    ReportsWorld w(R"({"reports":[]})");
    w.open();
    EXPECT_TRUE(w.shows("No open reports. Chat reports from players land here (and in Discord, if the reports "
                        "webhook is set)."));
  }
  ReportsWorld w(kTwoReports);
  w.open();
  // An assertion and not an expectation, because the lines below index into the list.
  ASSERT_EQ(w.cards().size(), 2u);
  const NodeId first = w.cards()[0];
  // The category is shown in capitals, a missing time counts as 0, and a message text that isn't a
  // string is shown as its JSON. The context is compared by case: "Party" isn't "party", so this
  // card reads "Direct messages".
  for (const char* text : {"SPAM", "Steve  reported  Alex", "Direct messages  \u00b7  Jan 1, 01:00",
                           "\u201c hi \u201d", "Alex: buy now", "alex: 5", "Steve: {\"a\":1}",
                           "A ban stops their friends system and parties (in game: /darozedid Alex for more)."}) {
    EXPECT_TRUE(w.shell.find_text(first, text)) << text;
  }
  // Lines by the reported player have their own colour. The name must match exactly, so "alex"
  // gets the colour of any other speaker although the target is "Alex".
  EXPECT_NE(w.style(*w.shell.find_text(first, "Alex: buy now")).find("#ffb4b4"), std::string::npos);
  EXPECT_NE(w.style(*w.shell.find_text(first, "alex: 5")).find("#c8c8d0"), std::string::npos);
  const NodeId second = w.cards()[1];
  EXPECT_TRUE(w.shell.find_text(second, "Party chat  \u00b7  Mar 7, 19:05"));
  EXPECT_TRUE(w.shell.find_text(second, "No messages attached."));
  EXPECT_EQ(w.shell.texts_under(second).size(), 7u) << "no reason line for spaces";
  tzset();
}

TEST(OwnerReports, ResolvingSendsItsBodyAndLoadsAgain) {
  // A dismissal carries no ban at all, whatever the number of days. With a ban the status is
  // "actioned" and the days are sent along.
  EXPECT_EQ(reports::resolve_body("r1", false, 0).dump(), R"({"id":"r1","status":"dismissed"})");
  EXPECT_EQ(reports::resolve_body("r1", true, 7).dump(),
            R"({"id":"r1","status":"actioned","ban":{"services":["friends","parties"],"days":7,"reason":"Reported chat"}})");
  ReportsWorld w(kTwoReports);
  w.open();
  // Opening the page has already loaded the list, so the count is taken now and compared after the
  // resolve.
  const std::size_t loads_before = [&] {
    std::size_t n = 0;
    for (const auto& r : w.server().requests()) n += r.path == "/v1/staff/reports" ? 1 : 0;
    return n;
  }();
  w.act(*w.shell.find_text(w.cards()[1], "Ban for good"));
  // "Ban for good" is sent as a ban of 0 days.
  EXPECT_EQ(w.bodies("/v1/staff/reports/resolve").back(),
            R"({"id":"r2","status":"actioned","ban":{"services":["friends","parties"],"days":0,"reason":"Reported chat"}})");
  std::size_t loads = 0;
  for (const auto& r : w.server().requests()) {
    if (r.path == "/v1/staff/reports") {
      ++loads;
      EXPECT_EQ(r.query, "status=open");
    }
  }
  EXPECT_EQ(loads, loads_before + 1) << "a success loads the list again";

  // From here on a resolve fails, and a failure doesn't load the list again. The card found below
  // therefore stays the same node through both presses.
  w.server().route("POST", "/v1/staff/reports/resolve", Reply::json(R"({"error":"Already settled"})", 409));
  const NodeId card = w.cards()[0];
  w.act(*w.shell.find_text(card, "Dismiss"));
  EXPECT_TRUE(w.shell.find_text(card, "Already settled"));
  // Sent without waiting, so that "Working..." can be seen on the card before the answer takes its
  // place.
  w.ui().fire_action(*w.shell.find_text(card, "Ban 7 days"));
  EXPECT_TRUE(w.shell.find_text(card, "Working..."));
  w.settle();
  EXPECT_EQ(w.bodies("/v1/staff/reports/resolve").back(),
            R"({"id":"r1","status":"actioned","ban":{"services":["friends","parties"],"days":7,"reason":"Reported chat"}})");
}

// A resolve on its way disables its card's three buttons: neither a double
// click nor another button sends a second one; its answer frees them.
TEST(OwnerReports, OneResolveACardAtATime) {
  ReportsWorld w(kTwoReports);
  HeldReplies held;
  held.body = R"({"error":"Already settled"})";
  held.status = 409;
  // A scope guard: a shared_ptr made from nullptr with a deleter still runs that deleter at the
  // end. It lets the held replies go even when an ASSERT leaves the test early, and it runs before
  // held and w are destroyed because it is declared after them.
  const std::shared_ptr<void> let_go(nullptr, [&](void*) { held.release(); });
  w.server().route("POST", "/v1/staff/reports/resolve", [&](const RecordedRequest&) { return held.answer(); });
  w.open();
  const NodeId card = w.cards()[0];
  std::vector<NodeId> buttons;
  for (const char* text : {"Dismiss", "Ban 7 days", "Ban for good"}) buttons.push_back(*w.shell.find_text(card, text));
  reveal(w.ui(), buttons[0]);
  const dori_ui::testing::Pointer pointer{w.ui(), w.shell.handles.window};
  pointer.click(buttons[0]);
  pointer.click(buttons[0]);
  // Waits until the request has reached the service, so the buttons are checked while the resolve
  // is surely on its way.
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return held.count() >= 1; }));
  for (const NodeId button : buttons) {
    EXPECT_TRUE(w.ui().node(button)->disabled) << w.ui().text(button);
    // Fires the action directly, past the pointer: a disabled button must ignore this too.
    w.ui().fire_action(button);
  }
  // Gives a wrongly sent second request time to arrive before the count is read.
  w.shell.world.pulses(3);
  EXPECT_EQ(held.count(), 1) << "one resolve on its way";

  held.release();
  w.settle();
  EXPECT_TRUE(w.shell.find_text(card, "Already settled"));
  for (const NodeId button : buttons) EXPECT_FALSE(w.ui().node(button)->disabled) << w.ui().text(button);
  EXPECT_EQ(w.bodies("/v1/staff/reports/resolve"), (std::vector<std::string>{R"({"id":"r1","status":"dismissed"})"}));
}

// A card built again while its report's resolve is on its way (another
// report's answer loading the list again, the page opened again) holds its
// buttons, and a press on one sends nothing; the answer shows on the card
// shown and frees its buttons.
TEST(OwnerReports, ACardBuiltAgainWhileItsResolveIsOnItsWayIsHeld) {
  const struct {
    const char* what;
    std::function<void(ReportsWorld&)> rebuild;
  } cases[] = {
      {"another report's answer",
       [](ReportsWorld& w) { w.ui().fire_action(*w.shell.find_text(w.cards()[1], "Dismiss")); }},
      {"the page opened again",
       [](ReportsWorld& w) {
         // Leaves the page and comes back. Each step waits until the old page has finished
         // leaving, so the second navigation doesn't start in the middle of the first.
         for (const char* page : {"home", "owner"}) {
           w.shell.app->navigate(w.ui(), page);
           ASSERT_TRUE(w.shell.world.pulse_until([&] { return !w.shell.app->state().borrow()->leaving_page; }));
         }
       }},
  };
  const char* const texts[] = {"Dismiss", "Ban 7 days", "Ban for good"};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ReportsWorld w(kTwoReports);
    HeldReplies held;
    held.body = R"({"error":"Already settled"})";
    held.status = 409;
    const ReleasedAtEnd release{held};
    // The first report's resolve waits; the second's answers at once.
    w.server().route("POST", "/v1/staff/reports/resolve", [&](const RecordedRequest& r) {
      // Tells the reports apart by the id in the request body, since both resolves go to the same
      // path.
      return r.body.find(R"("id":"r1")") != std::string::npos ? held.answer() : Reply::json(R"({"ok":true})");
    });
    w.open();
    // The old card's button is kept as a mark: the card counts as built again once its Dismiss
    // button is another node.
    const NodeId first = *w.shell.find_text(w.cards()[0], "Dismiss");
    w.ui().fire_action(first);
    ASSERT_TRUE(w.shell.world.pulse_until([&] { return held.count() == 1; }));
    c.rebuild(w);
    std::optional<NodeId> card;
    ASSERT_TRUE(w.shell.world.pulse_until([&] {
      w.ui().layout();
      const std::vector<NodeId> cards = w.cards();
      // While the list is being replaced there may be fewer or more than two cards, so the search
      // goes on with the next pulse.
      if (cards.size() != 2) return false;
      const std::optional<NodeId> dismiss = w.shell.find_text(cards[0], "Dismiss");
      if (dismiss && *dismiss != first) card = cards[0];
      return card.has_value();
    })) << "the card built again";
    for (const char* text : texts) {
      const NodeId button = *w.shell.find_text(*card, text);
      // The new card never saw the press. Its buttons are held because the report's resolve is
      // known outside the card.
      EXPECT_TRUE(w.ui().node(button)->disabled) << text;
      w.ui().fire_action(button);
    }
    w.shell.world.pulses(3);
    EXPECT_EQ(held.count(), 1) << "one resolve on its way";
    held.release();
    w.settle();
    // Still one after the release: the presses on the held buttons were dropped and not kept for
    // later.
    EXPECT_EQ(held.count(), 1);
    EXPECT_TRUE(w.shell.find_text(*card, "Already settled")) << "the answer on the card shown";
    for (const char* text : texts) EXPECT_FALSE(w.ui().node(*w.shell.find_text(*card, text))->disabled) << text;
  }
}

// The service's code word never stands in front of the staff member; its
// own sentence does.
TEST(OwnerReports, AFailedLoadReadsAsASentence) {
  // A bare code word is replaced by a general sentence, a real sentence from the service is shown
  // as it is, and a 500 without an error text reads as the service being unavailable.
  const struct {
    const char* body;
    std::uint16_t status;
    const char* shown;
  } cases[] = {{R"({"error":"not_found"})", 404, "The Dori server turned that down"},
               {R"({"error":"Staff only"})", 403, "Staff only"},
               {"{}", 500, "The Dori server is unavailable right now"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    // The constructor doesn't open the page, so the failing route below is in place before the
    // first load.
    ReportsWorld w("{}");
    w.server().route("GET", "/v1/staff/reports", Reply::json(c.body, c.status));
    w.open();
    EXPECT_TRUE(w.shows(c.shown));
    EXPECT_FALSE(w.shows("not_found"));
  }
  // The same code word with status 0 falls through to the most general sentence and is still not
  // shown itself.
  EXPECT_EQ(screens::store::coins::failure_sentence({"not_found", 0}), "Something went wrong");
}

// Twenty cards are built. Cards 0 to 11 make an entrance when motion is on, and card 12 is the
// first that stands in place at once.
TEST(OwnerReports, TheFirstTwelveCardsEnterUnlessMotionIsReduced) {
  Json many = {{"reports", Json::array()}};
  for (int i = 0; i < 20; ++i) many["reports"].push_back({{"id", "r" + std::to_string(i)}});
  for (const auto& [motion, moving] : {std::pair{"true", true}, std::pair{"", false}}) {
    SCOPED_TRACE(motion);
    dori::testsupport::ScopedEnv property{"DORI_MOTION", motion};
    ReportsWorld w(many.dump());
    w.shell.app->navigate(w.ui(), "owner");
    // Stops at the first pulse that shows all twenty cards, because an entrance can only be seen
    // while it is still running.
    ASSERT_TRUE(w.shell.world.pulse_until([&] { return w.cards().size() == 20; }));
    // A card is entering while it is still partly transparent or shifted from its place.
    const auto entering = [&](NodeId n) {
      const auto* node = w.ui().node(n);
      return node->opacity < 1 || node->translate_y != 0;
    };
    EXPECT_EQ(entering(w.cards()[11]), moving);
    EXPECT_FALSE(entering(w.cards()[12]));
  }
}

// ---- Costs -------------------------------------------------------------------

TEST(OwnerPlayerCosts, BulkRunsAndLargePages) {
  // Measures and prints the times but sets no limit on them, so a slow machine can't fail the
  // test. What it checks is that the run finishes and sends one request per player.
  PlayersWorld w;
  std::string names;
  // Leaves a comma at the end, which adds no player because empty pieces are dropped.
  for (int i = 0; i < 200; ++i) names += "p" + std::to_string(i) + ",";
  const auto ms_since = [](std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
  };
  auto begun = std::chrono::steady_clock::now();
  w.ui().set_input_text(w.bulk_list(), names);
  w.ui().set_input_text(w.bulk_coins(), "1");
  w.ui().fire_action(w.find("Give coins"));
  double longest = 0;
  // Runs one pulse at a time and keeps the longest, since a run that blocks the interface shows up
  // in a single frame and not in the total.
  while (w.ui().text(w.report()) == "Working...") {
    const auto frame = std::chrono::steady_clock::now();
    w.shell.world.pulses(1);
    longest = std::max(longest, ms_since(frame));
  }
  const double bulk = ms_since(begun);
  begun = std::chrono::steady_clock::now();
  // For comparison, 200 look-ups one after another, each waiting for its reply before the next is
  // sent.
  for (int i = 0; i < 200; ++i) {
    w.ui().set_input_text(w.query(), "p" + std::to_string(i));
    w.ui().fire_action(w.find("Look up"));
    EXPECT_TRUE(w.shell.world.settle());
  }
  const double singles = ms_since(begun);

  auto panel = std::make_shared<players::Panel>();
  Json owned = Json::array();
  for (int i = 0; i < 300; ++i) {
    const std::string id = "x" + std::to_string(i);
    // Each item names a preview file, so a page with 300 of them also bears the cost of its
    // pictures.
    panel->item_map[id] = Json({{"id", id}, {"files", {{"preview", "p.png"}}}});
    owned.push_back(id);
  }
  // Times only the building of the page; making the list and destroying the page fall outside the
  // measured span.
  const auto page_ms = [&](std::size_t count) {
    Json some = Json::array();
    for (std::size_t i = 0; i < count; ++i) some.push_back(owned[i]);
    const auto t = std::chrono::steady_clock::now();
    const NodeId page = players::page(w.ui(), panel, Json({{"owned", some}}));
    const double ms = ms_since(t);
    w.ui().destroy(page);
    return ms;
  };
  const double three = page_ms(3), many = page_ms(300);
  // Lets the work started by the two pages come to an end before the world is torn down.
  EXPECT_TRUE(w.shell.world.settle());
  std::printf("owner player costs: 200 bulk grants %.0f ms (longest frame %.1f ms), 200 look-ups %.0f ms; a page "
              "with 3 items %.1f ms, with 300 items %.1f ms\n",
              bulk, longest, singles, three, many);
  EXPECT_EQ(w.bodies("/v1/admin/store/coins").size(), 200u);
}

// ---- Pictures -------------------------------------------------------------------

TEST(OwnerPlayerPictures, APlayerPageWithThreeItems) {
  PlayersWorld w;
  // The record covers the cases that look different: two items from the catalog, one id that isn't
  // in it, and ledger lines with and without a ref.
  w.server().route("POST", "/v1/admin/store/lookup",
                   Reply::json(R"({"uuid":"0123456789abcdef0123456789abcdef","username":"Steve","balance":1340,
                     "owned":["c","B","ghost"],"ledger":[{"delta":500,"reason":"welcome"},
                     {"delta":-200,"reason":"refund","ref":"order-7"}]})"));
  w.look_up("Steve");
  w.expect_alone(w.player_page(), "owner_player_page");
}

TEST(OwnerPlayerPictures, AReportCardWithMessages) {
  // A fixed zone keeps the time on the card, and so the picture, the same on every machine.
  dori::testsupport::ScopedEnv zone{"TZ", "UTC"};
  tzset();
  ReportsWorld w(R"({"reports":[{"id":"r1","category":"spam","reporterName":"Steve","targetName":"Alex",
    "context":"party","at":1741370700000,"reason":"He keeps posting links",
    "messages":[{"fromName":"Alex","text":"cheap coins at example.test"},{"fromName":"Steve","text":"stop"}]}]})");
  w.open();
  w.expect_alone(w.cards().at(0), "owner_report_card");
  tzset();
}

}  // namespace
}  // namespace dori_launcher::testing
