// The advent calendar: its texts, fitting, door order and pictures, the
// page over a shell window and the replies that show or close it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/shell_desk.hpp"
#include "dori/launcher/app/start.hpp"
#include "dori/launcher/screens/advent/calendar.hpp"
#include "dori/launcher/screens/store/card_art.hpp"
#include "screens/advent/page_texts.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/ui/anim/animation.hpp"
#include "dori/ui/anim/pulse.hpp"
#include "dori/ui/css/sheets.hpp"
#include "dori/ui/ui_random.hpp"
#include "paint/paint_fixture.hpp"
#include "dori/testsupport/wait.hpp"
#include "dori/ui/event/key.hpp"

namespace dori_launcher::screens::advent {
namespace {

using dori_core::Json;
using dori_ui::ui::Ui;

// The countdown is 24 minus the day, and the day is cut to a whole number: 23.9 reads as 23, one
// day left. A day given as text, or a state that is no object, counts as day 0. openedToday must
// be a boolean true, so the number 1 leaves the door "ready". An opened door 24 promises no door
// for tomorrow.
TEST(AdventTexts, StatusLineForEachDay) {
  const struct {
    Json state;
    const char* want;
  } cases[] = {
      {Json{{"today", 24}}, "Door 24 is ready. It's Christmas Eve!"},
      {Json{{"today", 23}}, "Door 23 is ready. 1 day until Christmas Eve."},
      {Json{{"today", 12}}, "Door 12 is ready. 12 days until Christmas Eve."},
      {Json{{"today", 24}, {"openedToday", true}}, "Merry Christmas!"},
      {Json{{"today", 23}, {"openedToday", true}}, "Door 23 is open. The next one waits for you tomorrow."},
      {Json{{"today", 25}}, "Door 25 is ready. Merry Christmas!"},
      {Json{{"today", 23.9}, {"openedToday", 1}}, "Door 23 is ready. 1 day until Christmas Eve."},
      {Json{{"today", "23"}}, "Door 0 is ready. 24 days until Christmas Eve."},
      {Json::array(), "Door 0 is ready. 24 days until Christmas Eve."},
  };
  for (const auto& c : cases) EXPECT_EQ(status_text(c.state), c.want) << c.state.dump();
}

TEST(AdventTexts, HeaderAndFooter) {
  // A missing year and a wrong one differ: no year falls back to 2026, a year given as text
  // becomes 0.
  EXPECT_EQ(eyebrow_text(Json::object()), "DECEMBER 2026");
  EXPECT_EQ(eyebrow_text(Json{{"year", "2027"}}), "DECEMBER 0");
  EXPECT_EQ(eyebrow_text(Json{{"year", 2027}, {"preview", true}}), "DECEMBER 2027  \u00b7  OWNER PREVIEW");
  EXPECT_EQ(eyebrow_text(Json{{"preview", "true"}}), "DECEMBER 2026");
  EXPECT_EQ(footer_text(Json{{"preview", true}}), "Test calendar - nothing is granted. Doors close again with Reset.");
  EXPECT_EQ(footer_text(Json::object()),
            "One door a day until Christmas Eve. Open every door for a bonus behind the last one.");
}

TEST(AdventFit, ScaleFollowsTheHost) {
  // The height decides in these cases: (height - 40) / 590, held between 0.5 and 1. A height of
  // 400 gives 360 / 590, about 0.61, while 300 would give 0.44 and is raised to 0.5. A width that
  // is not a number is ignored as long as the height is usable; with neither, the lower limit
  // applies.
  EXPECT_DOUBLE_EQ(fit_scale(400, 300), 0.5);
  EXPECT_NEAR(fit_scale(640, 400), 360.0 / 590, 1e-12);
  EXPECT_DOUBLE_EQ(fit_scale(1000, 700), 1.0);
  EXPECT_DOUBLE_EQ(fit_scale(3000, 2000), 1.0);
  EXPECT_DOUBLE_EQ(fit_scale(NAN, NAN), 0.5);
  EXPECT_NEAR(fit_scale(NAN, 500), 460.0 / 590, 1e-12);
}

// The order is a fixed one, so every player finds the doors in the same places. The second round
// starts again from 1 to 24 and must match, which fails if the generator carries its state over
// from one call to the next.
TEST(AdventDoors, ShuffleIsJavasWithSeed24) {
  const std::vector<int> want{8, 14, 10, 23, 4, 1, 2, 13, 12, 5, 6, 9, 18, 21, 17, 24, 7, 22, 3, 11, 16, 19, 15, 20};
  for (int round = 0; round < 2; ++round) {
    std::vector<Json> days;
    for (int d = 1; d <= 24; ++d) days.emplace_back(d);
    shuffle_days(days);
    std::vector<int> got;
    for (const Json& d : days) got.push_back(d.get<int>());
    EXPECT_EQ(got, want);
  }
}

TEST(AdventDoors, RewardLabels) {
  // Coins show their amount and ignore the name. Other names stay whole up to eleven characters; a
  // longer one keeps its first ten and a full stop, so "Twelve chars" ends as "Twelve cha.".
  EXPECT_EQ(reward_label(Json{{"type", "coins"}, {"amount", 150}, {"name", "Coins"}}), "+150");
  EXPECT_EQ(reward_label(Json{{"name", "Elevenchars"}}), "Elevenchars");
  EXPECT_EQ(reward_label(Json{{"name", "Twelve chars"}}), "Twelve cha.");
  // Code points, not bytes: eleven accented letters stay whole.
  EXPECT_EQ(reward_label(Json{{"name", "\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9"}}),
            "\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9");
  EXPECT_EQ(reward_label(Json::object()), "");
}

TEST(AdventDoors, PaletteByDay) {
  // The colours repeat every six days: day 6 has the colour of day 0, and day 5 is the last before
  // the repeat.
  EXPECT_EQ(door_base(0), dori_ui::color::Color::parse("#9C1F2A"));
  EXPECT_EQ(door_base(1), dori_ui::color::Color::parse("#1F5A3D"));
  EXPECT_EQ(door_base(5), dori_ui::color::Color::parse("#1F4F5E"));
  EXPECT_EQ(door_base(6), dori_ui::color::Color::parse("#9C1F2A"));
}

// Each letter of the rows is a scale x scale block of its colour; any
// other character stays transparent.
void expect_blocks(const std::vector<std::string_view>& rows, std::int32_t scale,
                   const std::vector<std::pair<char, std::uint32_t>>& colours) {
  // The rows are indexed by byte, so they must be plain ASCII here; a wide character would shift
  // the columns after it. The case with one is checked by hand in the test below.
  const PixelPicture p = pixel_picture(rows, scale);
  for (std::size_t y = 0; y < rows.size(); ++y) {
    for (std::size_t x = 0; x < rows[y].size(); ++x) {
      std::uint32_t want = 0;
      for (const auto& [letter, colour] : colours) {
        if (rows[y][x] == letter) want = colour;
      }
      for (std::int32_t dy = 0; dy < scale; ++dy) {
        for (std::int32_t dx = 0; dx < scale; ++dx) {
          const std::size_t px = x * scale + dx;
          const std::size_t py = y * scale + dy;
          // The pixels lie row by row, so the width is the stride. The assertion ends the helper
          // at the first wrong pixel; one wrong letter would otherwise report scale x scale
          // failures.
          ASSERT_EQ(p.argb[py * p.width + px], want) << "row " << y << " column " << x;
        }
      }
    }
  }
}

TEST(AdventDoors, PixelArtFollowsTheLetterRows) {
  // Upper and lower case are different colours, such as the white W and the bluish w of the snow
  // cap. All are opaque, with FF in the top byte, while 0 is fully clear.
  const std::vector<std::pair<char, std::uint32_t>> colours{
      {'R', 0xFFE0303E}, {'W', 0xFFF4F7FF}, {'Y', 0xFFFFD84A}, {'b', 0xFF55B8FF}, {'g', 0xFF2F9A5A},
      {'o', 0xFF9A6418}, {'r', 0xFFC8202E}, {'w', 0xFFC6D2F0}, {'y', 0xFFE8A82A}};
  const std::vector<std::string_view> cap{"WWWWWWWWWWWWWWWWWWWWWWWWWWWW", "WWWWWWWWWWWWWWWWWWWWWWWWWWWW",
                                          "wWWWW.WWWWWWw.WWWWWW.wWWWWWw", ".wWw...wWWw....wWw....wWWw..",
                                          "..w.....ww......w......ww..."};
  // 28 letters by 5 rows at scale 3 make 84 by 15 pixels.
  const PixelPicture p = pixel_picture(cap, 3);
  EXPECT_EQ(p.width, 84);
  EXPECT_EQ(p.height, 15);
  expect_blocks(cap, 3, colours);
  for (const auto& rows : std::vector<std::vector<std::string_view>>{
           {"..y..", ".yYy.", "yYYYy", ".yYy.", "..y.."},
           {".g.g.", "ggggg", ".grg.", "..r.."},
           {"..b..", ".bWb.", "bWbWb", ".bWb.", "..b.."},
           {".rr.", "rWWr", "rrrr", ".rr."}}) {
    expect_blocks(rows, 3, colours);
  }
  // A wide character counts as one column; unknown letters stay clear.
  const PixelPicture wide = pixel_picture({"\u00e9R", "Z"}, 2);
  // The accented letter takes two bytes, so the first row is 3 bytes long and the picture 3 x 2 =
  // 6 wide. It fills just one column, though, so the R after it starts at pixel 2, not 4.
  EXPECT_EQ(wide.width, 6);  // the longest row in bytes
  EXPECT_EQ(wide.argb[2], 0xFFE0303Eu);
  EXPECT_EQ(wide.argb[0], 0u);
}

// The curve starts at 0, passes its goal and comes back to it: at 0.8 it stands at about 1.046.
// Whoever uses it must bear values above 1.
TEST(AdventDoors, BackOutOvershootsAndSettles) {
  EXPECT_NEAR(back_out(0), 0, 1e-12);
  EXPECT_DOUBLE_EQ(back_out(1), 1);
  const double t = 0.7;
  EXPECT_NEAR(back_out(t), 1 + (t - 1) * (t - 1) * (2.70158 * (t - 1) + 1.70158), 1e-12);
  EXPECT_GT(back_out(0.8), 1.0);
}

TEST(AdventColour, DeriveColourInHsb) {
  // "#7AB8FF": hue 212.6, saturation 0.522, brightness 1.
  const dori_ui::color::Color c = derive_color(dori_ui::color::Color::parse("#7AB8FF"), 0.8, 1.4, 1);
  // The blue of 255 is the brightest channel and the red of 122 the weakest, so the saturation is
  // 1 - 122 / 255. Scaled by 0.8 it comes to about 0.417, which leaves red at 1 - s, about 0.583.
  // The brightness is already 1, so the factor 1.4 is cut off at the limit.
  const double s = 0.8 * (1 - 122.0 / 255);
  EXPECT_NEAR(c.blue, 1.0, 1e-9);
  EXPECT_NEAR(c.red, 1 - s, 1e-9);
  EXPECT_NEAR(c.alpha, 1.0, 1e-9);
  // Red stays red; half a brightness doubles up to the limit; opacity scales.
  const dori_ui::color::Color red = derive_color({0.5, 0, 0, 0.8}, 1, 3, 0.5);
  EXPECT_NEAR(red.red, 1.0, 1e-9);
  EXPECT_NEAR(red.green, 0, 1e-9);
  EXPECT_NEAR(red.alpha, 0.4, 1e-9);
  // Grey has no saturation, and five times nothing is still nothing: no hue may creep in.
  const dori_ui::color::Color grey = derive_color({0.2, 0.2, 0.2, 1}, 5, 1, 1);
  EXPECT_NEAR(grey.red, grey.blue, 1e-9);
}

TEST(AdventReward, CoinSizesAndAccent) {
  EXPECT_EQ(coin_scale(46), 3);
  EXPECT_EQ(coin_scale(20), 2);
  EXPECT_EQ(coin_scale(168), 11);
  // An accent in the reward wins over its type, and colour names work as well as hex. An accent
  // that is no text falls back as if it were missing, but text that names no colour gives a fully
  // transparent one, not the default.
  EXPECT_EQ(reward_accent(Json{{"type", "coins"}}), dori_ui::color::Color::parse("#FFC83A"));
  EXPECT_EQ(reward_accent(Json{{"type", "item"}}), dori_ui::color::Color::parse("#7AB8FF"));
  EXPECT_EQ(reward_accent(Json{{"accent", "#FF0000"}, {"type", "coins"}}), dori_ui::color::Color::parse("#FF0000"));
  EXPECT_EQ(reward_accent(Json{{"accent", 12}}), dori_ui::color::Color::parse("#7AB8FF"));
  EXPECT_EQ(reward_accent(Json{{"accent", "nonsense"}}), (dori_ui::color::Color{0, 0, 0, 0}));
  EXPECT_EQ(reward_accent(Json{{"accent", "red"}}), dori_ui::color::Color::parse("#FF0000"));
}

TEST(AdventReplies, RendezvousHandsTheResultOnOnce) {
  Ui ui;
  int runs = 0;
  std::string seen;
  // The counter runs on through both blocks below. Reading the result as a string throws if a
  // reply ever arrives as another kind of result.
  const auto next = [&](Ui&, OpenResult r) {
    ++runs;
    seen = std::get<std::string>(r);
  };
  {
    Rendezvous early;  // the reply before the swing ends
    // With nobody waiting, a reply is parked, and a second one replaces it. The await then takes
    // the parked one and leaves the place empty, so no later await can receive it again.
    on_open_result(ui, early, std::string("first"));
    on_open_result(ui, early, std::string("second"));
    await_open_result(ui, early, next);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(seen, "second");
    EXPECT_FALSE(*early.parked);
  }
  {
    Rendezvous late;  // the swing waits for the reply
    // The other order: the continuation is stored and runs does not move until the reply comes. It
    // is then cleared, so a further reply cannot run it twice.
    await_open_result(ui, late, next);
    EXPECT_EQ(runs, 1);
    on_open_result(ui, late, std::string("late"));
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(seen, "late");
    EXPECT_FALSE(*late.waiting);
  }
}

// ---- The page over a shell window -------------------------------------------

using page_texts::has;
using page_texts::texts_under;

// No value means no tooltip or one without text. The node must still exist, as its pointer is used
// unchecked.
std::optional<std::string> tooltip_of(const Ui& ui, dori_ui::node::NodeId n) {
  const auto& tip = ui.node(n)->tooltip;
  if (!tip || !tip->text) return std::nullopt;
  return *tip->text;
}

// Drives the animations by hand, frame by frame, so the tests need no real waiting.
void pulse_for(Ui& ui, int frames) {
  for (int i = 0; i < frames; ++i) dori_ui::anim::pulse(ui, true);
}

// The leave callback keeps a pointer to this object, so a Page must stay where it is for as long
// as its page can still close. `left` counts how often the callback ran.
struct Page {
  testing::ShellDesk desk{false};
  int left = 0;

  PagePtr open(const Json& state) {
    build(desk.ui, state, nullptr, nullptr, [this](Ui&) { ++left; });
    return current_page();
  }
};

// One door of each kind. Day 13 carries no state at all and has to show as locked, with the date
// it opens on.
Json fixture_calendar() {
  Json days = Json::array();
  days.push_back(Json{{"day", 11}, {"state", "opened"}, {"reward", {{"type", "coins"}, {"amount", 150}, {"name", "Coins"}}}});
  days.push_back(Json{{"day", 12}, {"state", "today"}});
  days.push_back(Json{{"day", 10}, {"state", "missed"}});
  days.push_back(Json{{"day", 13}});
  return Json{{"running", true}, {"today", 12}, {"year", 2026}, {"days", days}};
}

TEST(AdventPage, BuildsTheCardWithItsTextsAndDoors) {
  Page p;
  const PagePtr page = p.open(fixture_calendar());
  ASSERT_TRUE(page);
  p.desk.ui.layout();
  const auto texts = texts_under(p.desk.ui, page->root);
  for (const char* t : {"DECEMBER 2026", "Advent Calendar", "Door 12 is ready. 12 days until Christmas Eve.",
                        "One door a day until Christmas Eve. Open every door for a bonus behind the last one.", "OPEN",
                        "MISSED", "+150"}) {
    EXPECT_TRUE(has(texts, t)) << t;
  }
  EXPECT_FALSE(has(texts, "Reset test doors"));
  const auto& cells = p.desk.ui.node(page->grid)->children;
  ASSERT_EQ(cells.size(), 4u);
  std::vector<std::optional<std::string>> tips;
  // The doors are shuffled, so the tooltips are collected and searched, not expected at fixed
  // places.
  for (const auto cell : cells) tips.push_back(tooltip_of(p.desk.ui, cell));
  EXPECT_TRUE(std::find(tips.begin(), tips.end(), std::optional<std::string>("Door 11: Coins")) != tips.end());
  EXPECT_TRUE(std::find(tips.begin(), tips.end(), std::optional<std::string>("Door 10 stayed closed")) != tips.end());
  EXPECT_TRUE(std::find(tips.begin(), tips.end(), std::optional<std::string>("Opens on December 13")) != tips.end());
  EXPECT_TRUE(*page->open_action.borrow());
  EXPECT_EQ(page->animations.borrow()->size(), 1u);  // today's sheen
  // The card sits on the window's top layer, last.
  EXPECT_EQ(p.desk.ui.node(p.desk.handles.window_root)->children.back(), page->root);
}

TEST(AdventPage, PreviewShowsTheResetButton) {
  Page p;
  Json state = fixture_calendar();
  state["preview"] = true;
  const PagePtr page = p.open(state);
  const auto texts = texts_under(p.desk.ui, page->root);
  EXPECT_TRUE(has(texts, "DECEMBER 2026  \u00b7  OWNER PREVIEW"));
  EXPECT_TRUE(has(texts, "Reset test doors"));
  EXPECT_TRUE(has(texts, "Test calendar - nothing is granted. Doors close again with Reset."));
}

TEST(AdventPage, TodayOpenedKeepsHoverButNoGlow) {
  Page p;
  Json state = fixture_calendar();
  // The door itself still says "today" while the calendar says it was opened. That flag takes away
  // the OPEN mark and the sheen, but the open action stays in place.
  state["openedToday"] = true;
  const PagePtr page = p.open(state);
  const auto texts = texts_under(p.desk.ui, page->root);
  EXPECT_FALSE(has(texts, "OPEN"));
  EXPECT_TRUE(page->animations.borrow()->empty());
  EXPECT_TRUE(*page->open_action.borrow());
  EXPECT_TRUE(has(texts, "Door 12 is open. The next one waits for you tomorrow."));
}

TEST(AdventPage, EscapeClosesUnlessADoorIsOpening) {
  Page p;
  const PagePtr page = p.open(fixture_calendar());
  p.desk.ui.layout();
  // While a door is opening, Escape must not take the page away beneath it. Thirty frames pass to
  // show that the closing was not just delayed.
  page->opening = true;
  testing::key_taken(p.desk.ui, dori_ui::event::key::kEscape);
  pulse_for(p.desk.ui, 30);
  EXPECT_TRUE(p.desk.ui.live(page->root));
  EXPECT_EQ(p.left, 0);
  page->opening = false;
  testing::key_taken(p.desk.ui, dori_ui::event::key::kEscape);
  // The frames give the closing its time; after them the nodes are gone and the callback has run
  // exactly once. The page object is still readable because this test holds its own reference.
  pulse_for(p.desk.ui, 30);
  EXPECT_FALSE(p.desk.ui.live(page->root));
  EXPECT_EQ(p.left, 1);
  EXPECT_TRUE(page->animations.borrow()->empty());
  // Nothing keeps the loop awake once the page has gone.
  pulse_for(p.desk.ui, 100);
  // pulse answers whether there is more to animate. True here would mean that the closed page left
  // a timer or an animation running.
  EXPECT_FALSE(dori_ui::anim::pulse(p.desk.ui, true));
}

TEST(AdventPage, EmptySlotsAndNoPageDoNothing) {
  Page p;
  // Both calls come before any page exists and must return quietly. After that a page without days
  // is opened, whose present action is empty until the test fills it.
  run_open_action(p.desk.ui);
  run_present_action(p.desk.ui);
  const PagePtr page = p.open(Json{{"running", true}});
  int runs = 0;
  run_present_action(p.desk.ui);
  *page->present_action.borrow_mut() = std::make_shared<const std::function<void(Ui&)>>([&](Ui&) { ++runs; });
  run_present_action(p.desk.ui);
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(p.desk.ui.node(page->grid)->children.empty());
}

TEST(AdventReplies, FetchDecidesWhetherThePageShows) {
  const struct {
    const char* name;
    // Tells a fetch the user asked for from the automatic one at the start. The automatic one
    // stays silent on failure and when today's door is already open.
    bool user;
    std::optional<Json> state;
    bool shows;
  } cases[] = {
      {"user, running", true, Json{{"running", true}, {"openedToday", true}}, true},
      {"auto, running", false, Json{{"running", true}}, true},
      {"auto, opened today", false, Json{{"running", true}, {"openedToday", true}}, false},
      {"user, not running", true, Json{{"running", false}}, false},
      {"user, running text", true, Json{{"running", "true"}}, false},
      {"user, failed", true, std::nullopt, false},
      {"auto, failed", false, std::nullopt, false},
  };
  for (const auto& c : cases) {
    Page p;
    const auto before = p.desk.ui.node(p.desk.handles.window_root)->children.size();
    on_fetched(p.desk.ui, c.user, c.state);
    const auto after = p.desk.ui.node(p.desk.handles.window_root)->children.size();
    // A user always gets something new on the window, the page or a toast; an automatic fetch adds
    // a node just when it shows the page. So the count grows when shows or user holds.
    EXPECT_EQ(after > before, c.shows || (c.user && !c.shows)) << c.name << ": a page or the toast";
    if (!c.shows) {
      // Without a page there is no leave hook to clear the guard, so the fetch has to do it, or
      // the calendar would stay blocked.
      EXPECT_FALSE(guard_set()) << c.name;
    }
    if (c.shows) {
      const PagePtr page = current_page();
      close(p.desk.ui, page);
      pulse_for(p.desk.ui, 30);
      EXPECT_FALSE(guard_set()) << c.name << ": the leave hook clears it";
    }
  }
}

// The whole page at scale 1 with an opened, today's, a missed and a locked
// door, once the entrance has played.
TEST(AdventPage, LooksAsPainted) {
  // The seed has to be set before the page is built, since random values drawn along the way would
  // change the picture from run to run.
  dori_ui::seed_ui_random(7);
  Page p;
  p.desk.ui.add_stylesheet("launcher.css", dori_ui::css::embedded::launcher_css());
  // The desk's stand-in field and panels are no part of the page; through
  // the backdrop's dimming they would show as a dark bar at the top left.
  p.desk.ui.set_visible(p.desk.handles.content_host, false);
  const PagePtr page = p.open(fixture_calendar());
  // The entrance must be over before the picture is taken, or it would catch the card half way.
  // The layout comes next, so that the lookup and the painting see final places.
  pulse_for(p.desk.ui, 100);
  p.desk.ui.layout();
  // The footer line in the page's blue-grey, a halo under it over the snow.
  const auto footers = p.desk.ui.lookup_all(page->root, ".advent-footer");
  ASSERT_EQ(footers.size(), 1u);
  const dori_ui::node::Node* footer = p.desk.ui.node(footers.front());
  ASSERT_TRUE(footer->computed && footer->computed->text_fill);
  const auto* fill = std::get_if<dori_ui::color::Color>(&*footer->computed->text_fill);
  ASSERT_TRUE(fill);
  EXPECT_EQ(*fill, dori_ui::color::Color::parse("#8E9AC4"));
  EXPECT_TRUE(footer->computed->effect);
  const auto picture = dori_ui::testing::paint_surface(p.desk.ui, p.desk.handles.window)->snapshot();
  EXPECT_TRUE(dori_ui::testing::matches_golden(picture, "advent_page_x1"));
}

TEST(AdventReward, CardsForCoinsAndUnknownItems) {
  testing::ShellDesk desk;
  Ui& ui = desk.ui;
  const auto coin = reward_card(ui, Json{{"type", "coins"}, {"amount", 50}}, 46);
  const auto* image = ui.node(coin)->kind.get<dori_ui::node::ImageViewData>();
  ASSERT_TRUE(image && image->image);
  // The coin is drawn from 16 by 15 cells. A card of 46 uses scale 3, hence 48 by 45, slightly
  // over the size asked for; a card of 20 uses scale 2 and is 32 wide.
  EXPECT_EQ(image->image->width(), 48);
  EXPECT_EQ(image->image->height(), 45);
  const auto small = reward_card(ui, Json{{"type", "coins"}}, 20);
  EXPECT_EQ(ui.node(small)->kind.get<dori_ui::node::ImageViewData>()->image->width(), 32);

  // An item the lists do not know shows the picture of its kind, read on
  // the picture thread.
  const struct {
    Json reward;
    const char* kind;
  } cases[] = {
      {Json{{"itemType", "wear"}, {"id", "wear_no_such_hat"}}, "wear"},
      {Json{{"itemType", "Cape"}, {"id", "cape_x"}}, "cosmetic"},
      {Json::object(), "cosmetic"},
      {Json{{"itemType", "pet"}, {"id", "pet_nobody"}}, "pet"},
      {Json{{"itemType", "killfx"}, {"id", "killfx_none"}}, "killfx"},
      {Json{{"itemType", "emote"}, {"id", "emote_wave"}}, "emote"},
  };
  for (const auto& c : cases) {
    const auto card = reward_card(ui, c.reward, 46);
    // Shown once it is no longer the transparent placeholder.
    const auto shown = [&]() -> const dori_ui::node::ImageViewData* {
      const auto* view = ui.node(card)->kind.get<dori_ui::node::ImageViewData>();
      if (!view || !view->image) return nullptr;
      // The alpha sits in the top byte. One pixel that is not fully clear is enough to tell the
      // loaded picture from the placeholder.
      const std::vector<std::uint32_t> argb = view->image->to_argb();
      return std::any_of(argb.begin(), argb.end(), [](std::uint32_t p) { return (p >> 24) != 0; }) ? view : nullptr;
    };
    // The picture thread hands its result over as a posted task, so every try has to run those
    // tasks here; waiting alone would never show the picture.
    ASSERT_TRUE(dori::testsupport::eventually([&] {
      ui.run_posted_tasks();
      return shown() != nullptr;
    })) << c.reward.dump();
    const std::optional<dori_ui::image::Image> want = screens::store::art::kind_picture(c.kind, 46, 46);
    ASSERT_TRUE(want);
    EXPECT_EQ(shown()->image->to_argb(), want->to_argb()) << c.reward.dump();
    EXPECT_TRUE(ui.node(card)->mouse_transparent) << c.reward.dump();
  }
}

TEST(AdventDoors, TwentyFourDoorsInTheirRowsAtEveryRebuild) {
  Page p;
  Json days = Json::array();
  for (int d = 1; d <= 24; ++d) days.push_back(Json{{"day", d}, {"state", d == 5 ? "opened" : "locked"}});
  const PagePtr page = p.open(Json{{"running", true}, {"days", days}});
  const std::vector<int> want{8, 14, 10, 23, 4, 1, 2, 13, 12, 5, 6, 9, 18, 21, 17, 24, 7, 22, 3, 11, 16, 19, 15, 20};
  // The second round looks at the doors after a rebuild. Shuffling the already shuffled days would
  // give another order, so the rebuild must start from the order of the state.
  for (int round = 0; round < 2; ++round) {
    const auto cells = p.desk.ui.node(page->grid)->children;
    ASSERT_EQ(cells.size(), 24u);
    for (std::size_t i = 0; i < cells.size(); ++i) {
      const dori_ui::node::Node* cell = p.desk.ui.node(cells[i]);
      // Eight doors to a row: the tenth, at index 9, stands in column 1 of row 1.
      EXPECT_EQ(cell->column_index, i % 8);
      EXPECT_EQ(cell->row_index, i / 8);
      EXPECT_TRUE(has(texts_under(p.desk.ui, cells[i]), std::to_string(want[i]))) << i;
      const dori_ui::node::Node* leaf = p.desk.ui.node(cell->children.back());
      const auto& effect = leaf->style.get().effect;
      if (want[i] != 5) {
        EXPECT_FALSE(effect && *effect) << want[i];
        // The ornament: five letters wide at x 35, four at 36.
        const dori_ui::node::Node* ornament = p.desk.ui.node(leaf->children[2]);
        // Every fourth day, 3, 7, 11 and so on, has the narrow ornament. At 3 pixels a letter it
        // is 12 wide instead of 15, and starting one pixel further right keeps it near the middle,
        // at 42 against 42.5.
        EXPECT_EQ(ornament->layout_x, (want[i] & 3) == 3 ? 36 : 35) << want[i];
        continue;
      }
      // The opened door stands swung open and darkened.
      ASSERT_TRUE(effect && *effect);
      // The left edge stays put from 0 to 96 like a hinge, and the right edge swings in to x
      // 10.237. That edge grows to about 129 high, evenly around the middle at 48, so the door
      // seems to come towards the viewer.
      const auto& t = std::get<dori_ui::css::PerspectiveTransform>((*effect)->value);
      EXPECT_NEAR(t.upper_right_x, 10.237, 1e-3);
      EXPECT_NEAR(t.upper_right_y, -16.675, 1e-3);
      EXPECT_NEAR(t.lower_right_x, 10.237, 1e-3);
      EXPECT_NEAR(t.lower_right_y, 112.675, 1e-3);
      EXPECT_EQ(t.upper_left_x, 0);
      EXPECT_EQ(t.lower_left_y, 96);
      // The darkening is the input of the perspective, so both work as one effect. Setting another
      // effect on the leaf would lose both.
      EXPECT_DOUBLE_EQ(std::get<dori_ui::css::ColorAdjust>(t.input->value).brightness, -0.45);
      EXPECT_TRUE(leaf->mouse_transparent);
    }
    render_doors(p.desk.ui, page, false);
  }
}

// ---- The start check -----------------------------------------------------------

dori::clock::WallTime local_noon(int month, int day) {
  // Noon keeps the date well clear of midnight, and -1 lets mktime work out summer time by itself.
  // tm counts years from 1900 and months from 0.
  std::tm t{};
  t.tm_year = 2026 - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = 12;
  t.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(std::mktime(&t));
}

struct Connect {
  testing::ShellDesk desk;

  explicit Connect(bool scripted = false, int day = 12) : desk(scripted) {
    desk.clock.set_wall(local_noon(12, day));
    // The remembered account outlives a single desk, so it is overwritten here; otherwise an
    // account marked by an earlier test would not open again.
    mark_auto_opened("");
  }
  // A fetch may still be under way, and the guard is shared. Waiting here keeps the reply from
  // arriving after the desk has gone or in the middle of the next test.
  ~Connect() { settle(); }

  void sign_in(const std::string& uuid) {
    dori_net::auth::session::MinecraftSession s;
    s.uuid = uuid;
    s.username = "Tester";
    desk.app->state().borrow_mut()->account = s;
  }
  // Runs the check; true when it asked the service (it marked the account
  // and set the guard). The fetch then fails (no service) and clears it.
  bool opens(const std::string& uuid, std::uint32_t attempt = 0) {
    sign_in(uuid);
    maybe_open_on_connect(desk.ui, attempt);
    // The guard must be read before settle, because the failing fetch clears it. The account is
    // marked when the service is asked, not when an answer comes, so a failure does not lead to a
    // second try.
    const bool asked = guard_set();
    if (asked) {
      EXPECT_TRUE(was_auto_opened(uuid)) << uuid;
    }
    settle();
    return asked;
  }
  void settle() {
    // The pulse is part of the condition: the reply is handled on this thread, so just looking at
    // the guard would wait in vain.
    EXPECT_TRUE(dori::testsupport::eventually([&] {
      dori_ui::anim::pulse(desk.ui, true);
      return !guard_set();
    }));
  }
};

TEST(AdventStart, OpensOncePerAccountInTheSeason) {
  {
    Connect c;
    EXPECT_FALSE(c.opens(""));
    EXPECT_TRUE(c.opens("first"));
    EXPECT_FALSE(c.opens("first"));
    EXPECT_TRUE(c.opens("second"));
    // The first account opens again, as just the last one is remembered and "second" has replaced
    // it.
    EXPECT_TRUE(c.opens("first"));
  }
  {
    // 27 December lies past the season.
    Connect c(false, 27);
    EXPECT_FALSE(c.opens("late"));
  }
  {
    Connect c(true);
    EXPECT_FALSE(c.opens("scripted"));
  }
  {
    Connect c;
    app::detail::set_first_run(true);
    // The refusal on a first run must leave the account unmarked; the same account opens as soon
    // as the flag is off. The flag is global, so it has to be reset here in any case.
    EXPECT_FALSE(c.opens("quiet"));
    app::detail::set_first_run(false);
    EXPECT_TRUE(c.opens("quiet"));
  }
  {
    Connect c;
    maybe_open_on_connect(c.desk.ui, 0);  // signed out
    EXPECT_FALSE(guard_set());
  }
}

TEST(AdventStart, WaitsForADialogEveryThreeSeconds) {
  // Attempts 0 and 39 still schedule another try, while 40 is the last and gives up for good, even
  // though the dialog goes away right after.
  for (const std::uint32_t attempt : {0u, 39u, 40u}) {
    Connect c;
    c.sign_in("waiting");
    // A plain region is enough to stand for a dialog: any extra node on the window root makes the
    // check wait.
    const auto dialog = c.desk.ui.region();
    c.desk.ui.insert_child(c.desk.handles.window_root, Ui::kEnd, dialog);
    maybe_open_on_connect(c.desk.ui, attempt);
    EXPECT_FALSE(was_auto_opened("waiting"));
    c.desk.ui.detach(dialog);
    c.desk.ui.remove(dialog);
    // At 16 ms a frame this makes 195 frames, 3120 ms, just past the wait of three seconds. The
    // loop ends early once the account is marked; for attempt 40 it runs to its end to show that
    // nothing comes.
    for (int i = 0; i < 3100 / 16 + 2 && !was_auto_opened("waiting"); ++i) dori_ui::anim::pulse(c.desk.ui, true);
    EXPECT_EQ(was_auto_opened("waiting"), attempt < 40) << attempt;
  }
}

}  // namespace
}  // namespace dori_launcher::screens::advent
