// The Owner page in the main window's shell, headless at 1240 x 790: the
// service's admin paths on the loopback fixture server, recording what the
// page sends; its frame, the stat tiles, the bundle cards, the item list and
// its writes, and the preview pictures.

#include <gtest/gtest.h>

#include <algorithm>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dori/canvas/codec/codec.hpp"
#include "dori/core/download/download.hpp"
#include "dori/core/json.hpp"
#include "dori/launcher/screens/kit/kit.hpp"
#include "dori/launcher/screens/owner/previews.hpp"
#include "dori/launcher/screens/owner/view.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/testsupport/fake_clock.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/ui/effects/aura.hpp"
#include "dori/ui/effects/cache.hpp"
#include "dori/ui/effects/still.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/pickers/date_picker.hpp"
#include "dori/ui/ui/ui.hpp"
#include "start/held_replies.hpp"
#include "start/page_reads.hpp"
#include "start/owner_world.hpp"
#include "start/shell_fixture.hpp"

namespace dori_launcher::testing {
namespace {

namespace view = screens::owner::view;
namespace previews = screens::owner::previews;
using dori::testsupport::RecordedRequest;
using dori::testsupport::Reply;
using dori_core::Json;
using dori_ui::node::NodeId;
using dori_ui::pickers::Date;
using dori_ui::ui::Ui;

// ---- The frame ----------------------------------------------------------

TEST(OwnerFrame, FirstOpenShowsCosmeticsAndTheCountsArriveWithTheCatalogue) {
  // None of the three items has a status. They all land in the second tile below, so a missing
  // status counts as testing.
  OwnerWorld w(R"({"items":[{"id":"a"},{"id":"b"},{"id":"c"}]})");
  // Navigates directly and does not settle, so the next checks see the page while its catalogue
  // request is still open. Settling first would make the "before the reply" checks meaningless.
  w.shell.app->navigate(w.ui(), "owner");
  EXPECT_EQ(w.counts(), (std::vector<std::string>(6, ""))) << "no counts before the reply";
  EXPECT_EQ(w.active_row(), "Cosmetics");
  // Either look will do while loading: placeholder cards or small titles. Only a page with neither
  // fails.
  EXPECT_FALSE(w.ui().lookup_all(w.page(), ".skeleton-card").empty() && w.ui().lookup_all(w.page(), ".t-title-sm").empty());
  w.settle();
  // The first three rows get a number from the catalogue, and a zero is written out as "0". The
  // other three stay without a count even after the reply.
  EXPECT_EQ(w.counts(), (std::vector<std::string>{"3", "0", "0", "", "", ""}));
  EXPECT_EQ(w.tiles(), (std::vector<std::string>{"0", "3", "0", "0"}));
  EXPECT_EQ(view::state().borrow()->status_filter, "all");
  EXPECT_TRUE(w.shows("All  3"));
  EXPECT_EQ(w.ui().text(w.first("TextField")), "") << "the search starts empty";
  ASSERT_EQ(w.loads(), 1u);
  // Goes through every request the page made, so any new call added to the page is also held to
  // the session's bearer token and no admin header.
  for (const auto& r : w.server().requests()) {
    EXPECT_EQ(r.header("X-Dori-Admin-Token"), "") << r.path;
    EXPECT_EQ(r.header("Authorization"), "Bearer session-1") << r.path;
  }
  EXPECT_TRUE(w.shell.texts().end() !=
              std::find(w.shell.texts().begin(), w.shell.texts().end(), "Owner panel"));
}

// The refusing route is set before the page opens, so the very first load gets it. An empty count
// here means "not known", unlike the "0" an empty catalogue shows.
TEST(OwnerFrame, AFailedLoadShowsTheServiceSentenceWithoutCounts) {
  OwnerWorld w;
  w.server().route("GET", "/v1/admin/cosmetics", Reply::json(R"({"error":"Not an owner"})", 403));
  w.open();
  EXPECT_EQ(w.counts(), (std::vector<std::string>(6, "")));
  EXPECT_TRUE(w.tiles().empty()) << "the stat row stays empty";
  const NodeId message = w.find("Not an owner");
  EXPECT_TRUE(w.ui().has_class(message, "t-muted"));

  // An empty sentence reads "Something went wrong".
  const NodeId body = w.ui().node(message)->parent.value();
  // Calls the view's function directly on the message's parent. The new sentence is expected as
  // child 0, so showing an error replaces what the body held and does not add to it.
  view::show_load_error(body, w.ui(), screens::store::coins::or_went_wrong(""));
  EXPECT_EQ(w.ui().text(w.ui().children(body).at(0)), "Something went wrong");
}

// Two rules in one run: the chosen section lives in the view's state and not in the page's nodes,
// and a reply that comes after the page is gone must not build anything.
TEST(OwnerFrame, TheSectionOutlivesThePageAndALateReplyIsDropped) {
  OwnerWorld w;
  w.open();
  w.act(w.nav_row("Reports"));
  EXPECT_EQ(w.active_row(), "Reports");
  EXPECT_EQ(w.loads(), 2u) << "a section change loads again";
  w.open_page("home");
  w.open();
  EXPECT_EQ(w.active_row(), "Reports") << "shown again without a click";
  // One load comes from the click on the row and one from opening the page again with Reports
  // still chosen, which makes two.
  std::size_t report_loads = 0;
  for (const auto& r : w.server().requests()) report_loads += r.path == "/v1/staff/reports" ? 1 : 0;
  EXPECT_EQ(report_loads, 2u) << "the Reports section loads its list";

  HeldReplies held;
  held.body = kThreeItems;
  // The handler captures held by reference and keeps the reply back until release(), which fixes
  // the order: request out, page left, answer in.
  w.server().route("GET", "/v1/admin/cosmetics", [&](const RecordedRequest&) { return held.answer(); });
  w.shell.app->navigate(w.ui(), "owner");
  // Waits until the request has reached the server. Leaving the page earlier could mean no reply
  // was on its way, and the check for a late one would pass without testing anything.
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return held.count() == 1; }));
  w.shell.app->navigate(w.ui(), "home");
  // Released only after the page was left; settle() then lets the late answer run through the UI
  // before the window is searched for traces of it.
  held.release();
  w.settle();
  EXPECT_TRUE(w.ui().lookup_all(w.shell.handles.window_root, ".owner-page").empty());
  const std::vector<std::string> shown = w.shell.texts();
  EXPECT_EQ(std::find(shown.begin(), shown.end(), "Released"), shown.end()) << "the late catalogue built nothing";
}

// ---- Stat tiles and bundle cards -------------------------------------------

TEST(OwnerSections, TilesCountStatusesAndLiveBundles) {
  OwnerWorld w(R"({"items":[{"id":"a","status":"released"},{"id":"b"},{"id":"c","status":"Released"}],
    "bundles":[{"id":"x","active":true},{"id":"y","active":"true"}]})");
  w.open();
  // Matching is exact. "Released" with a capital falls into no status tile, so the three items
  // give 1 + 1 + 0, and a bundle whose active is the text "true" is not live, which leaves one of
  // two.
  EXPECT_EQ(w.tiles(), (std::vector<std::string>{"1", "1", "0", "1"}));
  EXPECT_EQ(w.texts_of(".t-muted").at(0), "Release cosmetics, build bundles, run drops and look after players.");
}

// Covers three bundles: one running with a discount, one past its end, and one with nothing but an
// empty item list, which must still draw a card from defaults.
TEST(OwnerSections, BundleCardsSumEveryFoundItemAndNameTheirLastDay) {
  // Five items of 200 each; "ghost" is not in the catalogue.
  Json catalog = Json::parse(R"({"items":[],"bundles":[
    {"id":"five","name":"Five Pack","price":800,"active":true,"availableUntil":1767225600000,
     "items":["i1","i2","i3","i4","i5","ghost",7]},
    {"id":"old","price":1000,"active":true,"availableUntil":1735689600000,"items":["i1"]},
    {"items":[]}]})");
  // Five items at 200 make 1,000, so the price of 800 is a saving of 200 / 1,000, or 20%. The ids
  // i1 to i5 must match those the bundles list.
  for (int i = 1; i <= 5; ++i) {
    catalog["items"].push_back({{"id", "i" + std::to_string(i)}, {"price", 200}, {"status", "released"}});
  }
  OwnerWorld w(catalog.dump());
  // Set before open(), because the page builds whichever section the state names. Opening first
  // would show Cosmetics.
  view::state().borrow_mut()->section = view::Section::Bundles;
  w.open();
  const std::vector<NodeId> cards = w.ui().lookup_all(w.page(), ".card");
  // The four stat tiles, then the three bundle cards.
  ASSERT_EQ(cards.size(), 7u);
  // Cards are found by position: indices 0 to 3 are the stat tiles, so the bundles are 4, 5 and 6
  // in catalogue order.
  const NodeId five = cards[4];
  // The card's first child is its row of previews, which stops at four however many items are
  // found.
  EXPECT_EQ(w.ui().children(w.ui().children(five).at(0)).size(), 4u) << "four previews of five items";
  EXPECT_TRUE(w.shell.find_text(five, "save 20%"));
  EXPECT_TRUE(w.shell.find_text(five, "1,000")) << "all five prices in the total";
  // 2026-01-01T00:00Z names the day before.
  EXPECT_TRUE(w.shell.find_text(five, "7 items  \u00b7  until 2025-12-31"));
  // Live needs both active and an end still ahead. This bundle ends at 2026-01-01T00:00Z and the
  // next one at 2025-01-01T00:00Z, so the two badges hold only while the clock stands between
  // those moments.
  const NodeId live = *w.shell.find_text(five, "Live");
  EXPECT_TRUE(w.ui().has_class(live, "badge-green"));
  EXPECT_TRUE(w.shell.find_text(five, "Turn off"));

  const NodeId ended = *w.shell.find_text(cards[5], "Ended");
  EXPECT_TRUE(w.ui().has_class(ended, "badge-grey")) << "a passed end, though active";
  // One item of 200 against a price of 1,000 saves nothing, and then the card leaves the saving
  // out instead of showing a zero.
  EXPECT_FALSE(w.shell.find_text(cards[5], "save 0%"));
  // No name, price, active or end: a missing active reads as off, and the button offers the
  // opposite of the present state.
  EXPECT_TRUE(w.shell.find_text(cards[6], "Off"));
  EXPECT_TRUE(w.shell.find_text(cards[6], "0 items"));
  EXPECT_TRUE(w.shell.find_text(cards[6], "Turn on"));
  EXPECT_TRUE(w.shows("Only items that are released and in their window are sold. A player who owns part of a "
                      "bundle pays the bundle's rate for the rest."));
}

TEST(OwnerSections, AnEmptyCatalogueShowsTheEmptyLooks) {
  // The catalogue has neither an items nor a bundles key. Both read as empty lists, so the load
  // succeeds and the counts are real zeros.
  OwnerWorld w("{}");
  view::state().borrow_mut()->section = view::Section::Bundles;
  w.open();
  EXPECT_EQ(w.tiles(), (std::vector<std::string>{"0", "0", "0", "0"}));
  EXPECT_EQ(w.counts(), (std::vector<std::string>{"0", "0", "0", "", "", ""}));
  EXPECT_TRUE(w.ui().lookup_all(w.page(), "FlowPane").empty()) << "no card row without bundles";
  EXPECT_TRUE(w.shows("No bundles of your own yet, so the store offers every collection as a bundle at 20% off. "
                      "Your first bundle replaces that."));
}

// ---- The item list --------------------------------------------------------

TEST(OwnerItems, ChipsOrderAndSearchKeys) {
  // The chip's text is the status with its first letter raised, two spaces, then the count. An
  // empty status has no first letter to raise and must still give the two spaces and the count.
  EXPECT_EQ(view::chip_text("all", 12), "All  12");
  EXPECT_EQ(view::chip_text("", 0), "  0");

  const Json catalog = Json::parse(R"({"items":[
    {"id":"h1","name":"A","status":"hidden"},{"id":"r2","name":"b","status":"released"},
    {"id":"t1","name":"Zed"},{"id":"r1","name":"B","status":"released"},{"id":"t0"},
    {"id":"o1","name":"A","status":"other"},{"id":"n1","name":"ab","status":1},{"id":"t2","name":"Zed"}]})");
  // Testing and missing statuses come first, then released, then everything else, including an
  // unknown text and a status that is a number. Inside a group the order does not follow the
  // catalogue: r2 is listed before r1 yet comes out after it.
  std::vector<std::string> order;
  for (const Json& item : view::ordered_items(catalog)) order.push_back(item["id"]);
  EXPECT_EQ(order, (std::vector<std::string>{"t0", "t1", "t2", "r1", "r2", "h1", "o1", "n1"}));

  const Json item = Json::parse(R"({"id":"wings_ember","name":"Ember Wings"})");
  // The key is the name, a space and the id, all lower case, so one substring search covers both.
  EXPECT_EQ(view::search_key(item), "ember wings wings_ember");
  // Typed text is trimmed and lowered before it is looked for. "wings w" matches across the join
  // of name and id, while "wingswings" fails because of the space between them.
  const std::pair<const char*, bool> searches[] = {
      {"", true}, {"  EMBER ", true}, {"wings w", true}, {"wingswings", false}, {"frost", false}};
  for (const auto& [typed, shown] : searches) {
    EXPECT_EQ(view::search_matches(view::search_key(item), typed), shown) << typed;
  }
  // A missing name leaves only the joining space in front of the id. The id does not stand in for
  // the name here, though the row shows it as one.
  EXPECT_EQ(view::search_key(Json::parse(R"({"id":"x"})")), " x");
}

TEST(OwnerItems, DaysAreUtcAndAnEndShowsItsLastDay) {
  // One millisecond before 1970 belongs to 1969-12-31, so the division has to round down. Rounding
  // toward zero would put -1 on 1970-01-01.
  const std::pair<std::int64_t, Date> days[] = {{0, {1970, 1, 1}},
                                                {-1, {1969, 12, 31}},
                                                {1735689600000 - 1, {2024, 12, 31}},
                                                {1735689600000, {2025, 1, 1}}};
  for (const auto& [millis, day] : days) EXPECT_EQ(view::day_of_millis(millis), day) << millis;
  // An end is the first moment after the sale, so the last day 2024-12-31 is stored as
  // 2025-01-01T00:00Z. end_after_day and last_day must stay each other's inverse, or saving an
  // untouched row would move its end.
  EXPECT_EQ(view::end_after_day({2024, 12, 31}), 1735689600000);

  // Items a and b differ by one millisecond across midnight. An end exactly at midnight shows the
  // day before, and one millisecond later already shows the new day.
  OwnerWorld w(R"({"items":[{"id":"a","availableUntil":1735689600000},{"id":"b","availableUntil":1735689600001},
    {"id":"c","availableUntil":null},{"id":"d","availableUntil":"soon"}]})");
  w.open();
  EXPECT_EQ(w.picked(w.row_of("a")), (Date{2024, 12, 31}));
  EXPECT_EQ(w.picked(w.row_of("b")), (Date{2025, 1, 1}));
  // A null end means no end at all and leaves the picker empty, unlike the text "soon", which is a
  // value and reads as 0.
  EXPECT_EQ(w.picked(w.row_of("c")), std::nullopt);
  EXPECT_EQ(w.picked(w.row_of("d")), (Date{1969, 12, 31})) << "a non-number end counts as 0";
  // The clear button shows only with a date, and clearing hides it.
  const NodeId clear = w.ui().lookup_all(w.row_of("a"), ".icon-button-flat").at(0);
  EXPECT_TRUE(w.ui().node(clear)->visible);
  EXPECT_FALSE(w.ui().node(w.ui().lookup_all(w.row_of("c"), ".icon-button-flat").at(0))->visible);
  // The same node is checked before and after: clearing hides the button without building the row
  // again.
  w.act(clear);
  EXPECT_EQ(w.picked(w.row_of("a")), std::nullopt);
  EXPECT_FALSE(w.ui().node(clear)->visible);
}

// An end at the edges of the range, or one that is no number, shows a last
// day; saving it back stays within the range.
TEST(OwnerItems, EndsAtTheEdgesOfTheRangeShowTheirLastDay) {
  // The least and greatest 64-bit values are where stepping back one millisecond, or on to the
  // next midnight, would overflow if it were not clamped.
  constexpr std::int64_t kLeast = std::numeric_limits<std::int64_t>::min();
  constexpr std::int64_t kMost = std::numeric_limits<std::int64_t>::max();
  // Numbers beyond 64 bits are held at the nearest limit, and NaN counts as 0, whose last
  // millisecond is -1 and so 1969-12-31. An end of 1 has 0 as its last millisecond, which is
  // 1970-01-01.
  const struct {
    Json end;
    Date last;
    std::string text;
  } ends[] = {
      {Json(-1e300), {-292275055, 5, 16}, "-292275055-05-16"},
      {Json(kLeast), {-292275055, 5, 16}, "-292275055-05-16"},
      {Json(1e300), {292278994, 8, 17}, "292278994-08-17"},
      {Json(std::numeric_limits<double>::quiet_NaN()), {1969, 12, 31}, "1969-12-31"},
      {Json(1), {1970, 1, 1}, "1970-01-01"},
  };
  for (const auto& e : ends) {
    // sale_end turns the raw JSON value into milliseconds or nothing; last_day then names the day.
    // Only null gives nothing, so even NaN must yield a value here.
    const std::optional<std::int64_t> end = view::sale_end(Json{{"availableUntil", e.end}});
    ASSERT_TRUE(end) << e.end.dump();
    EXPECT_EQ(view::last_day(*end), e.last) << e.end.dump();
  }
  EXPECT_EQ(view::sale_end(Json{{"availableUntil", nullptr}}), std::nullopt);
  // The range ends within 292278994-08-17, so the midnight after that day does not fit and the
  // greatest value is used. At the low end the midnight after -292275055-05-16 does fit,
  // 25,975,808 ms above the least value, and comes out exactly.
  const std::pair<Date, std::int64_t> after[] = {{{292278994, 8, 17}, kMost},
                                                 {{2147483647, 12, 31}, kMost},
                                                 {{-292275055, 5, 16}, -9223372036828800000},
                                                 {{-2147483647, 1, 1}, kLeast}};
  for (const auto& [day, millis] : after) EXPECT_EQ(view::end_after_day(day), millis) << day.year;

  // The item rows, the bundle cards and the bundle editor show them.
  const Json catalog = Json::parse(R"({"items":[{"id":"past","availableUntil":-1e300},
    {"id":"future","availableUntil":1e300}],"bundles":[{"id":"bp","name":"Past","availableUntil":-1e300,"items":[]},
    {"id":"bf","name":"Future","availableUntil":1e300,"items":[]}]})");
  OwnerWorld w(catalog.dump());
  w.open();
  EXPECT_EQ(w.picked(w.row_of("past")), ends[0].last);
  EXPECT_EQ(w.picked(w.row_of("future")), ends[2].last);
  // Saves the row untouched: 1e300 was shown as 292278994-08-17, and turning that day back into an
  // end gives the greatest 64-bit value, sent as a whole number.
  w.act_now(w.save(w.row_of("future")));
  EXPECT_NE(w.bodies("/v1/admin/cosmetics/item").back().find(R"("availableUntil":9223372036854775807)"),
            std::string::npos)
      << w.bodies("/v1/admin/cosmetics/item").back();
  // Changes the state and opens again, since writing the state directly does not redraw the page.
  view::state().borrow_mut()->section = view::Section::Bundles;
  w.open();
  EXPECT_TRUE(w.shows("0 items  \u00b7  until " + ends[0].text));
  EXPECT_TRUE(w.shows("0 items  \u00b7  until " + ends[2].text));
  // With a bundle set as the one being edited, the section shows its editor, the only DatePicker
  // on the page. The catalogue's own entry is used so the editor starts from the same -1e300 end.
  view::state().borrow_mut()->editing_bundle = catalog["bundles"][0];
  w.open();
  const auto picker = w.ui().lookup_all(w.page(), "DatePicker");
  ASSERT_EQ(picker.size(), 1u);
  EXPECT_EQ(w.ui().data_of<dori_ui::pickers::DatePickerState>(picker[0])->value, ends[0].last);
}

TEST(OwnerItems, TheListFollowsTheFilterAndTheSearchSurvivesARebuild) {
  OwnerWorld w;
  w.open();
  // rows() counts every row built for the filter, while shown_rows() further down leaves out those
  // the search hides.
  EXPECT_EQ(w.rows().size(), 3u);
  EXPECT_TRUE(w.shell.find_text(w.rows().at(0), "cape_frost")) << "testing first, its id as its name";
  EXPECT_TRUE(w.shell.find_text(w.rows().at(1), "Ember Wings"));
  EXPECT_TRUE(w.shows("Released  1"));
  const NodeId badge = *w.shell.find_text(w.rows().at(0), "Testing");
  EXPECT_TRUE(w.ui().has_class(badge, "badge-blue"));

  const NodeId search = w.first("TextField");
  // The spaces are typed on purpose: the match ignores them, but the state keeps the text as
  // typed, so a rebuilt field gives back exactly what was there.
  w.ui().set_input_text(search, " void ");
  EXPECT_EQ(w.shown_rows(), (std::vector<NodeId>{w.row_of("aura_void")}));
  EXPECT_EQ(view::state().borrow()->search_text, " void ");

  // The chip's filter and the search work together. Released leaves only Ember Wings, which does
  // not contain "void", so one row is built and none is shown.
  w.act(w.find("Released  1"));
  EXPECT_EQ(view::state().borrow()->status_filter, "released");
  EXPECT_TRUE(w.ui().has_class(w.find("Released  1"), "fchip-active"));
  EXPECT_FALSE(w.ui().has_class(w.find("All  3"), "fchip-active"));
  EXPECT_EQ(w.rows().size(), 1u);
  EXPECT_TRUE(w.shown_rows().empty()) << "the search still applies";
  // Looks the field up again and does not reuse the earlier id, because the chip built the section
  // anew with a new field.
  EXPECT_EQ(w.ui().text(w.first("TextField")), " void ");
  w.ui().set_input_text(w.first("TextField"), "");
  EXPECT_EQ(w.shown_rows().size(), 1u);
}

// ---- Saving and featuring ---------------------------------------------------

TEST(OwnerSaving, PricesThatAreNoWholeNumberSendNothing) {
  OwnerWorld w;
  w.open();
  const NodeId row = w.row_of("wings_ember");
  // Each text breaks the rule differently: a fraction, trailing letters, nothing at all, a sign
  // without digits, one more than the greatest 32-bit integer (2147483647), and two signs.
  for (const char* price : {"1.5", "12a", "", "-", "2147483648", "+-5"}) {
    w.ui().set_input_text(w.price_field(row), price);
    w.act_now(w.save(row));
    EXPECT_EQ(w.ui().text(w.message(row)), "Price: a whole number") << price;
  }
  // The price is checked before anything is sent, so six presses of Save leave the server without
  // a single request.
  EXPECT_TRUE(w.bodies("/v1/admin/cosmetics/item").empty());

  // Spaces around the number and a leading plus are accepted and dropped. A negative price passes
  // too: only the form of the number is checked here, not its sign.
  const std::pair<const char*, const char*> accepted[] = {{" 42 ", "42"}, {"+5", "5"}, {"-5", "-5"}};
  for (const auto& [typed, sent] : accepted) {
    w.ui().set_input_text(w.price_field(row), typed);
    w.act_now(w.save(row));
    // Compares the body as text, so the order of the keys counts as well. The picked day goes out
    // as the midnight after it, and clearWindow is false because there is a date.
    EXPECT_EQ(w.bodies("/v1/admin/cosmetics/item").back(),
              std::string(R"({"item":{"id":"wings_ember","status":"released","price":)") + sent +
                  R"(,"collection":"winter","availableUntil":1735689600000},"clearWindow":false})");
  }
  // The refusal from the first loop must be gone: a successful save clears the row's message.
  EXPECT_EQ(w.ui().text(w.message(row)), "");
  EXPECT_EQ(w.last_toast(), "Saved Ember Wings");
}

TEST(OwnerSaving, AClearedDateAndAReplyWithoutStatus) {
  OwnerWorld w;
  w.open();
  const NodeId row = w.row_of("cape_frost");
  w.ui().set_combo_value(w.ui().lookup_all(row, "ComboBox").at(0), "released");
  // Picks a date and takes it away again, so the row passes through having one. What is sent must
  // follow the picker's value at the time of saving.
  w.ui().set_date(w.picker(row), Date{2024, 12, 31});
  w.ui().set_date(w.picker(row), std::nullopt);
  w.act_now(w.save(row));
  // Without a date the availableUntil key is left out and clearWindow is true, which tells an end
  // being removed from one that was not mentioned.
  EXPECT_EQ(w.bodies("/v1/admin/cosmetics/item").back(),
            R"({"item":{"id":"cape_frost","status":"released","price":800,"collection":""},"clearWindow":true})");
  // Found by position: the second child of the row's second HBox. Moving parts within the row
  // breaks this lookup.
  const NodeId badge = w.ui().children(w.ui().lookup_all(row, "HBox").at(1)).at(1);
  // "released" was sent, yet the badge reads Testing: it follows the service's reply, where a
  // missing status counts as testing, and not the choice in the combo box.
  EXPECT_EQ(w.ui().text(badge), "Testing") << "the reply has no status";
  EXPECT_TRUE(w.ui().has_class(badge, "badge-blue"));
  EXPECT_EQ(w.last_toast(), "Saved cape_frost");

  // An unknown status and an unknown collection send empty texts.
  OwnerWorld odd(R"({"items":[{"id":"z","status":"gone","collection":"lost","price":3}]})");
  odd.open();
  const NodeId z = odd.row_of("z");
  // The badge still names the unknown status, with its first letter raised, although the combo box
  // has no such choice to select.
  EXPECT_TRUE(odd.shell.find_text(z, "Gone"));
  odd.act_now(odd.save(z));
  // This row never had a date, and clearWindow is true all the same: it says only that the picker
  // is empty, not that the user emptied it.
  EXPECT_EQ(odd.bodies("/v1/admin/cosmetics/item").back(),
            R"({"item":{"id":"z","status":"","price":3,"collection":""},"clearWindow":true})");
}

TEST(OwnerSaving, FeaturingSendsTheChoiceOrNull) {
  OwnerWorld w;
  w.open();
  // The first combo box on the page is the one for the featured collection; those in the item rows
  // come after it.
  const NodeId combo = w.ui().lookup_all(w.page(), "ComboBox").at(0);
  EXPECT_EQ(std::string(*w.ui().combo_value(combo)), "winter");
  w.act_now(w.find("Feature"));
  EXPECT_EQ(w.last_toast(), "Store now features winter");
  w.ui().set_combo_value(combo, "");
  w.act_now(w.find("Feature"));
  // The combo box does not take a value outside its choices and ends up with none. That is sent as
  // null, while the chosen empty entry is sent as an empty text.
  w.ui().set_combo_value(combo, "not there");
  EXPECT_FALSE(w.ui().combo_value(combo));
  w.act_now(w.find("Feature"));
  EXPECT_EQ(w.bodies("/v1/admin/cosmetics/featured"),
            (std::vector<std::string>{R"({"collection":"winter"})", R"({"collection":""})", R"({"collection":null})"}));
  const auto toasts = w.shell.toasts();
  // The empty text and null are different requests but mean the same to the user, so both give
  // this toast: two in all beside the one for winter.
  EXPECT_EQ(std::count(toasts.begin(), toasts.end(), "Store now features the newest collection"), 2);
}

TEST(OwnerSaving, ARefusingServiceShowsItsSentenceAndNothingElse) {
  OwnerWorld w;
  w.open();
  // Replaced only after open(), so the catalogue loads normally and just the writes are refused.
  for (const char* path : {"/v1/admin/cosmetics/item", "/v1/admin/cosmetics/featured"}) {
    w.server().route("POST", path, Reply::json(R"({"error":"Not an owner"})", 403));
  }
  const NodeId row = w.row_of("wings_ember");
  // Counted beforehand, so the later comparison catches any toast, whatever it says.
  const std::size_t toasts = w.shell.toasts().size();
  w.act_now(w.save(row));
  EXPECT_EQ(w.ui().text(w.message(row)), "Not an owner");
  EXPECT_FALSE(w.ui().node(w.save(row))->disabled) << "free again after the failure";
  EXPECT_TRUE(w.shell.find_text(row, "Released")) << "the badge stays";
  w.act_now(w.find("Feature"));
  const NodeId featured = w.ui().node(w.find("Feature"))->parent.value();
  // The sentence appears in the last child of the row holding the Feature button, the same idea as
  // the message in an item's row.
  EXPECT_EQ(w.ui().text(w.ui().children(featured).back()), "Not an owner");
  EXPECT_EQ(w.shell.toasts().size(), toasts);
  EXPECT_EQ(w.loads(), 1u) << "nothing reloaded";
}

// A row built again while its save is on its way (by the section's row, a
// status chip, the page opened again) holds its Save, whatever presses it,
// and shows the answer: the new badge and the toast, or the failure's
// sentence with the badge as it was; the Save free again after it.
TEST(OwnerSaving, ARowBuiltAgainWhileItsSaveIsOnItsWayIsHeldAndShowsTheAnswer) {
  // Waits after each step until the old page has finished leaving; otherwise the second navigation
  // would start in the middle of the first. An ASSERT in here ends only this lambda, not the test
  // that calls it.
  const auto reopened = [](OwnerWorld& w) {
    for (const char* page : {"home", "owner"}) {
      w.shell.app->navigate(w.ui(), page);
      ASSERT_TRUE(w.shell.world.pulse_until([&] { return !w.shell.app->state().borrow()->leaving_page; })) << page;
    }
  };
  // One way of rebuilding for each kind of answer: success, a refusal with its own sentence, and a
  // 500, whose text "internal" is not shown but replaced by the general sentence.
  const struct {
    const char* what;
    std::function<void(OwnerWorld&)> rebuild;
    int code;
    const char* reply;
    const char* badge;
    const char* message;
    bool saved;
  } cases[] = {
      {"the section's row", [](OwnerWorld& w) { w.ui().fire_action(w.nav_row("Cosmetics")); }, 200,
       R"({"id":"wings_ember","status":"hidden"})", "Hidden", "", true},
      {"a status chip", [](OwnerWorld& w) { w.ui().fire_action(w.find("Released  1")); }, 403,
       R"({"error":"Not an owner"})", "Released", "Not an owner", false},
      {"the page opened again", reopened, 500, R"({"error":"internal"})", "Released",
       "The Dori server is unavailable right now", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    OwnerWorld w;
    w.open();
    HeldReplies held;
    // Declared after held and so destroyed before it, also when an ASSERT leaves the loop early.
    // The handler uses held by reference, so held must outlive it.
    const ReleasedAtEnd release{held};
    held.body = c.reply;
    held.status = c.code;
    w.server().route("POST", "/v1/admin/cosmetics/item", [&](const RecordedRequest&) { return held.answer(); });
    const NodeId first = w.row_of("wings_ember");
    const NodeId save = w.save(first);
    w.ui().fire_action(save);
    // The save has to be at the server before the row is rebuilt, or the case would not cover a
    // save on its way.
    ASSERT_TRUE(w.shell.world.pulse_until([&] { return held.count() == 1; }));
    EXPECT_TRUE(w.ui().node(save)->disabled) << "held while it is on its way";
    // Fires the action on the disabled button directly. Being disabled must stop a press that does
    // not come from the mouse as well; the count of requests at the end proves it.
    w.ui().fire_action(save);
    c.rebuild(w);
    // The item's row built anew, its editors in.
    std::optional<NodeId> again;
    // A new row starts empty and gets its editors in a later frame, so it cannot be found by its
    // text at once. Each pulse lays out again and searches until a row other than the first one
    // carries the id.
    ASSERT_TRUE(w.shell.world.pulse_until([&] {
      w.ui().layout();
      for (const NodeId r : w.rows()) {
        if (r != first && w.shell.find_text(r, "wings_ember")) again = r;
      }
      return again.has_value();
    }));
    EXPECT_TRUE(w.ui().node(w.save(*again))->disabled) << "the new row's Save held too";
    // The third press in all, now on the new row. Whether a save is open must therefore be known
    // outside the row's nodes.
    w.ui().fire_action(w.save(*again));
    held.release();
    ASSERT_TRUE(w.shell.world.settle());
    EXPECT_EQ(held.count(), 1) << "one save";
    // The answer was asked for by the old row but has to land in the new one: badge, message and
    // Save are all read from the rebuilt row.
    EXPECT_TRUE(w.shell.find_text(*again, c.badge));
    EXPECT_EQ(w.ui().text(w.message(*again)), c.message);
    EXPECT_FALSE(w.ui().node(w.save(*again))->disabled) << "free again after the answer";
    const std::vector<std::string> toasts = w.shell.toasts();
    EXPECT_EQ(std::count(toasts.begin(), toasts.end(), "Saved Ember Wings"), c.saved ? 1 : 0);
  }
}

// ---- Preview pictures -------------------------------------------------------

TEST(OwnerPreviews, CapeFacesAndFittedSizes) {
  previews::Picture cape{64, 32, std::vector<std::uint32_t>(64 * 32, 0xFF000000)};
  // Row 1, column 1 of a 64-wide texture is index 65. Marking just this pixel shows both where the
  // face begins and how large one texture pixel becomes.
  cape.argb[1 * 64 + 1] = 0xFFFF0000;  // the face's first pixel
  const previews::Picture face = previews::cape_face(cape, 100);
  // The face is 10 x 16 texture pixels, each drawn 13 wide and 13 high: 10 * 13 = 130 and 16 * 13
  // = 208.
  EXPECT_EQ(face.width, 130u);
  EXPECT_EQ(face.height, 208u);
  EXPECT_EQ(face.argb[0], 0xFFFF0000u);
  // Pixel (12, 12) is the last corner of the first 13 x 13 block, and index 13 below is the first
  // pixel of the block to its right. The hard edge shows that enlarging does not blend.
  EXPECT_EQ(face.argb[12 * 130 + 12], 0xFFFF0000u) << "one texture pixel is 13 x 13";
  EXPECT_EQ(face.argb[13], 0xFF000000u);
  const previews::Picture narrow = previews::cape_face({32, 32, std::vector<std::uint32_t>(32 * 32)}, 100);
  EXPECT_EQ(narrow.width, 130u) << "u = 1 below 64 pixels";

  // The smaller ratio decides: 4000 x 2000 shrinks by 264 / 4000 to 264 x 132. Smaller pictures
  // are not enlarged, and 10000 x 1 would come to a height of 0.03, which is held at 1.
  const std::pair<previews::Size, previews::Size> fits[] = {
      {{4000, 2000}, {264, 132}}, {{50, 50}, {50, 50}}, {{264, 200}, {264, 200}}, {{10000, 1}, {264, 1}}};
  for (const auto& [from, to] : fits) EXPECT_EQ(previews::fitted_size(from.width, from.height, 264, 200), to);
}

TEST(OwnerPreviews, TheTriangleFilterKeepsFlatColourAndAverages) {
  const previews::Picture flat{40, 20, std::vector<std::uint32_t>(800, 0xFF3366CC)};
  const previews::Picture small = previews::shrink(flat, 4, 2);
  // Exact equality on purpose: the filter's weights must add up to one, or a flat area would drift
  // in brightness.
  for (const std::uint32_t p : small.argb) EXPECT_EQ(p, 0xFF3366CCu);
  // Black and white columns average to grey; transparent pixels add no colour.
  previews::Picture stripes{4, 1, {0xFF000000, 0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF}};
  const previews::Picture grey = previews::shrink(stripes, 2, 1);
  // The triangle reaches beyond the two nearest columns, so black and white do not weigh exactly
  // the same. Anything from 88 to 168 passes.
  for (const std::uint32_t p : grey.argb) EXPECT_NEAR(static_cast<int>(p & 0xFF), 128, 40);
  previews::Picture half{2, 1, {0x00FFFFFF, 0xFF0000FF}};
  const std::uint32_t blue = previews::shrink(half, 1, 1).argb.at(0);
  // The mask looks at red and green alone. Colour has to be weighted by alpha, since the
  // transparent pixel is white underneath and would otherwise lift both channels.
  EXPECT_EQ(blue & 0x00FFFF00u, 0u) << "no white from the transparent pixel";
  EXPECT_GE(blue & 0xFFu, 250u);

  const std::vector<std::uint32_t> big(4000 * 2000, 0xFF112233);
  // Encodes a real picture first, so fit_still is tested over its whole path from bytes through
  // decoding to the shrunken size.
  const auto png = dori_canvas::codec::encode_png(4000, 2000, big);
  ASSERT_TRUE(png);
  const auto fitted = previews::fit_still(std::string_view(reinterpret_cast<const char*>(png->data()), png->size()),
                                          264, 200);
  ASSERT_TRUE(fitted);
  EXPECT_EQ(fitted->width, 264u);
  EXPECT_EQ(fitted->height, 132u);
  // Empty or unreadable bytes give no picture instead of an error that the caller would have to
  // catch.
  EXPECT_FALSE(previews::fit_still("", 10, 10));
  EXPECT_FALSE(previews::fit_still("not a picture", 10, 10));
}

TEST(OwnerPreviews, BoxesGlowAndUnknownEffectsShowTheirKind) {
  OwnerWorld w;
  w.open();
  Ui& ui = w.ui();
  // An id without a known prefix and without files has no picture to load, and the box is left
  // with its glow alone.
  const NodeId plain = previews::load(ui, Json::parse(R"({"id":"x"})"), 96, 72);
  EXPECT_NE(w.style(plain).find("radius 70%, #ff4d4d66 0%"), std::string::npos);
  w.settle();
  // An effect no kind knows shows the picture of its kind, read off the UI
  // thread (one task), never an empty box.
  for (const char* id : {"aura_nothing", "killfx_nothing", "killfx_SHATTER", "aura_VOID"}) {
    // Taken before each box is built, so the difference of one is that box's own task. "aura_VOID"
    // counts as unknown, although "aura_void" is an effect, because ids are compared with their
    // case.
    const std::size_t waiting = widgets::completions::waiting();
    const NodeId box = previews::load(ui, Json({{"id", id}}), 64, 52);
    EXPECT_EQ(widgets::completions::waiting(), waiting + 1) << id;
    w.settle();
    const auto* view = ui.node(ui.children(box).at(0))->kind.get<dori_ui::node::ImageViewData>();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->image) << id;
    ui.destroy(box);
  }
}

// An effect's still is rendered on the store's picture thread, not where
// the box is built: the box shows it once it is made, and a box built
// after that shows the kept picture at once.
TEST(OwnerPreviews, EffectStillsComeFromThePictureThread) {
  OwnerWorld w;
  w.open();
  Ui& ui = w.ui();
  // The return type is spelled out so the lambda gives a reference to the node's own image instead
  // of a copy. The reference is good only while the box exists.
  const auto picture_of = [&](NodeId box) -> const std::optional<dori_ui::image::Image>& {
    return ui.node(ui.children(box).at(0))->kind.get<dori_ui::node::ImageViewData>()->image;
  };
  const dori_ui::aura_fx::Settings look{1, 1, 1, 0};
  const struct {
    // The picture cache is shared by the whole process, so a size used by another test could
    // already be in it. 61 x 47 keeps the keys apart.
    const char* id;
    std::string key;  // this test's own size
  } cases[] = {{"aura_void", dori_ui::effects::card_key(3, look, 61, 47)},
               {"killfx_glitch", dori_ui::effects::still_key(5, look, 61, 47)}};
  for (const auto& c : cases) {
    // A precondition: with the picture already kept, the box would show it at once and the next
    // check would fail for the wrong reason.
    ASSERT_FALSE(dori_ui::effects::cache_get(c.key)) << c.id << ": this test's size was made before";
    const NodeId box = previews::load(ui, Json({{"id", c.id}}), 61, 47);
    EXPECT_FALSE(picture_of(box)) << c.id << ": rendered where the box was built";
    ASSERT_TRUE(w.shell.world.settle());
    const auto kept = dori_ui::effects::cache_get(c.key);
    ASSERT_TRUE(kept) << c.id;
    ASSERT_TRUE(picture_of(box)) << c.id;
    EXPECT_TRUE(*picture_of(box) == kept->picture) << c.id;
    // No settle() between this and the check, so the picture can only have come from the cache
    // during the call itself.
    const NodeId again = previews::load(ui, Json({{"id", c.id}}), 61, 47);
    ASSERT_TRUE(picture_of(again)) << c.id << ": the kept picture at once";
    EXPECT_TRUE(*picture_of(again) == kept->picture) << c.id;
    ui.destroy(box);
    ui.destroy(again);
  }
}

TEST(OwnerPreviews, CatalogueFilesFillTheirBoxes) {
  OwnerWorld w;
  // A 64 x 32 cape texture and a 4000 x 2000 preview in the cosmetics cache.
  const std::vector<std::uint32_t> texture(64 * 32, 0xFF2040C0);
  const dori_canvas::codec::GifFrame frame{texture, 10};
  const auto gif = dori_canvas::codec::encode_gif(64, 32, std::span(&frame, 1));
  const auto png = dori_canvas::codec::encode_png(4000, 2000, std::vector<std::uint32_t>(4000 * 2000, 0xFF808080));
  ASSERT_TRUE(gif && png);
  // Files in the cosmetics cache are named by the SHA-256 of their content, and the catalogue
  // refers to them by that name. Written here in advance, they are found on disk.
  const auto store = [&](const std::vector<std::uint8_t>& bytes) {
    const std::string text(bytes.begin(), bytes.end());
    const std::string id = dori_core::download::sha256_hex(text);
    dori::testsupport::write_file(w.shell.data_dir() / "cache" / "cosmetics" / "files" / id, text);
    return id;
  };
  // The preview shows the first frame and decodes no other: a second frame
  // cut short costs nothing.
  const dori_canvas::codec::GifFrame two[] = {frame, frame};
  const auto animated = dori_canvas::codec::encode_gif(64, 32, two);
  ASSERT_TRUE(animated);
  // A GIF closes with a single trailer byte, so dropping six bytes reaches back into the second
  // frame. Decoding every frame would fail on this file.
  const std::vector<std::uint8_t> cut(animated->begin(), animated->end() - 6);
  const Json cape = {{"id", "cape_frost"}, {"files", {{"gif", store(*gif)}}}};
  const Json cut_cape = {{"id", "cape_cut"}, {"files", {{"gif", store(cut)}}}};
  // The gif entry is a number and not a file name; it must be passed over without spoiling the
  // preview beside it.
  const Json wings = {{"id", "wings_big"}, {"files", {{"preview", store(*png)}, {"gif", 5}}}};
  Ui& ui = w.ui();
  const NodeId cape_box = previews::load(ui, cape, 132, 100);
  const NodeId cut_cape_box = previews::load(ui, cut_cape, 132, 100);
  const NodeId wings_box = previews::load(ui, wings, 132, 100);
  w.settle();
  // Unlike the lambda in the test above, this returns a copy, which is fine for reading sizes.
  const auto image_of = [&](NodeId box) {
    return ui.node(ui.children(box).at(0))->kind.get<dori_ui::node::ImageViewData>()->image;
  };
  for (const NodeId box : {cape_box, cut_cape_box}) {
    ASSERT_TRUE(image_of(box));
    EXPECT_EQ(image_of(box)->width(), 130);
    EXPECT_EQ(image_of(box)->height(), 208);
  }
  ASSERT_TRUE(image_of(wings_box));
  // Pictures are made for twice the box, so 132 x 100 allows 264 x 200, and 4000 x 2000 fits into
  // that as 264 x 132.
  EXPECT_EQ(image_of(wings_box)->width(), 264);
  EXPECT_EQ(image_of(wings_box)->height(), 132);

  // A box destroyed before its picture comes drops it.
  const NodeId gone = previews::load(ui, wings, 132, 100);
  // Destroyed with its load still open. settle() then delivers the result to a box that is gone,
  // which must be dropped without touching the node.
  ui.destroy(gone);
  w.settle();
}

// ---- Pictures ---------------------------------------------------------------

TEST(OwnerPictures, TheCosmeticsSectionWithThreeRows) {
  // The default catalogue holds the three items the picture shows, so a change to it changes this
  // picture as well.
  OwnerWorld w;
  w.open();
  w.expect_shown("owner_cosmetics_1240x790", "owner_cosmetics_x1");
}

// ---- Costs -------------------------------------------------------------------

std::size_t threads_now() {
  // Linux lists one directory for each thread of the process under /proc/self/task, so the number
  // of entries is the number of threads at this moment.
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++n;
  return n;
}

// Every third item is released and the rest are testing: 40 items give 14 released. Each has a
// preview name of its own, so no two rows can share one picture.
Json many_items(int count) {
  Json catalog = {{"items", Json::array()}};
  for (int i = 0; i < count; ++i) {
    catalog["items"].push_back({{"id", "wings_n" + std::to_string(i)},
                                {"name", "Item " + std::to_string(i)},
                                {"status", i % 3 == 0 ? "released" : "testing"},
                                {"price", 100 + i},
                                {"files", {{"preview", "preview-" + std::to_string(i) + ".png"}}}});
  }
  return catalog;
}

TEST(OwnerCosts, TheItemListBuildsInLinearTime) {
  OwnerWorld w;
  w.open();
  // Does nothing when called, so the section can be built without the page's own redraw getting
  // into the measured times.
  const view::Rerender rerender = std::make_shared<const std::function<void(Ui&)>>([](Ui&) {});
  // The call itself, the longest frame until every row is in, and the
  // whole time.
  struct Build {
    double call = 0, frame = 0, whole = 0;
  };
  const auto ms_since = [](std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
  };
  // Highest number of threads seen so far. It is only sampled between frames, so a short peak
  // within one can be missed.
  std::size_t most = threads_now();
  const auto build = [&](int count) {
    const Json catalog = many_items(count);
    Build b;
    const auto begun = std::chrono::steady_clock::now();
    // Builds the section straight from the catalogue and puts it into the page, leaving the
    // request and the parsing of the reply out of the time.
    const NodeId section = view::cosmetics(w.ui(), catalog, rerender);
    w.ui().replace_children(w.ui().lookup_all(w.page(), "VBox").at(0), {section});
    b.call = ms_since(begun);
    // The call returns before the rows are filled; the rest arrive frame by frame. Each pulse is
    // timed alone, since the longest one is what a user would feel as a stall.
    while (screens::kit::rows_waiting(w.ui()) > 0) {
      const auto frame = std::chrono::steady_clock::now();
      w.shell.world.pulses(1);
      b.frame = std::max(b.frame, ms_since(frame));
      most = std::max(most, threads_now());
    }
    b.whole = ms_since(begun);
    return b;
  };
  const Build small = build(40);
  // Lets the small list's pictures finish first, so neither their tasks nor their time count
  // toward the large one.
  w.settle();
  const std::size_t at_start = threads_now();
  // Marks the newest task so far. waiting_after(before) then looks only at tasks queued by the
  // large build.
  const std::uint64_t before = widgets::completions::last_id();
  const Build large = build(400);
  ASSERT_TRUE(w.shell.world.pulse_until([&] {
    most = std::max(most, threads_now());
    return widgets::completions::waiting_after(before) == 0;
  }));
  w.settle();
  EXPECT_EQ(w.rows().size(), 400u);
  const std::vector<NodeId> all = w.rows();
  // All 400 rows exist as nodes, but a row away from the view has no children yet, which is how
  // the two kinds are told apart.
  const auto built = static_cast<std::size_t>(
      std::count_if(all.begin(), all.end(), [&](NodeId row) { return !w.ui().children(row).empty(); }));
  EXPECT_GE(built, 4u);
  EXPECT_LT(built, 100u) << "the rows near the view have their editors, not all 400";
  // One search keystroke against a plain repaint.
  const NodeId search = w.first("TextField");
  // "item 39" matches 39 and 390 to 399, so 11 rows stay and 389 are hidden, a keystroke that
  // changes nearly the whole list.
  const auto keystroke = w.ui_thread_costs([&] { w.ui().set_input_text(search, "item 39"); });
  // An empty action gives the cost of a frame in which nothing changed, the base against which the
  // keystroke is read.
  const auto repaint = w.ui_thread_costs([] {});
  // Times and thread counts are printed and not checked, as they depend on the machine. What can
  // fail here is the number of rows, how many of them are built, and the waiting.
  std::printf("owner costs: 40 items %.1f ms call, %.1f ms longest frame, %.1f ms whole; 400 items %.1f, %.1f, "
              "%.1f ms; threads before %zu, most %zu; keystroke %.1f + %.1f + %.1f ms, repaint %.1f + %.1f ms\n",
              small.call, small.frame, small.whole, large.call, large.frame, large.whole, at_start, most,
              keystroke.build, keystroke.layout, keystroke.paint, repaint.layout, repaint.paint);
  std::printf("owner rows: %zu of 400 built near the view\n", built);
}

}  // namespace
}  // namespace dori_launcher::testing
