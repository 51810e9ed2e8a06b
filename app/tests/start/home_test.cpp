// The Home page over a real data folder: its texts, the launch bar parts it
// borrows, the centring, the tour nudge and the in-place refresh after an
// account change.

#include "dori/launcher/screens/home.hpp"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "dori/launcher/app/account.hpp"
#include "dori/launcher/screens/home/player_stage.hpp"
#include "dori/launcher/shell/launch_bar.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/ui/event/event.hpp"
#include "start/describe_fixture.hpp"
#include "start/shell_fixture.hpp"

namespace dori_launcher::screens::home {
namespace {

using testing::BuiltShell;

// Noon local time of the day, in epoch milliseconds.
std::int64_t local_noon(int year, int month, int day) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = 12;
  t.tm_isdst = -1;
  return static_cast<std::int64_t>(std::mktime(&t)) * 1000;
}

TEST(HomeText, AdventSeasonIsTheFirst26DaysOfDecemberUnlessForced) {
  const struct {
    int month;
    int day;
    bool forced;
    bool want;
  } cases[] = {
      {12, 1, false, true}, {12, 26, false, true}, {12, 27, false, false},
      {11, 30, false, false}, {11, 30, true, true}, {1, 1, false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(advent_season(c.forced, local_noon(2026, c.month, c.day)), c.want)
        << c.month << "/" << c.day << (c.forced ? " forced" : "");
  }
}

TEST(HomeText, CentreShiftKeepsTheStageInTheMiddleOfTheWindow) {
  const struct {
    double x;
    double want;
  } cases[] = {{0, 110}, {100, 110}, {250, 39}, {328, 0}, {500, 0}};
  for (const auto& c : cases) EXPECT_EQ(centre_shift(c.x, 304), c.want) << c.x;
}

class Home : public ::testing::Test {
 protected:
  dori_ui::ui::Ui& ui() { return w_.ui(); }
  const shell::launch_bar::LaunchBar& bar() { return *w_.handles.launch_bar; }
  app::HomeHandles handles() { return *w_.app->state().borrow()->home; }
  void show_home() {
    show(w_.app, ui());
    ui().layout();
  }
  std::filesystem::path config() { return w_.data_dir() / "config"; }
  std::optional<NodeId> find(NodeId root, const std::string& text) {
    const dori_ui::node::Node* n = ui().node(root);
    if (!n) return std::nullopt;
    if (!n->internal && ui().text(root) == text) return root;
    for (const NodeId child : n->children) {
      if (const auto hit = find(child, text)) return hit;
    }
    return std::nullopt;
  }
  bool inside(NodeId node, NodeId root) {
    for (std::optional<NodeId> at = node; at; at = ui().node(*at)->parent) {
      if (*at == root) return true;
    }
    return false;
  }

  BuiltShell w_;
};

TEST_F(Home, FooterSaysTheVersionAndWhetherSignedIn) {
  EXPECT_EQ(footer_text(*w_.app), "DORI 2.0.0  \u00b7  SIGNED OUT");
  w_.sign_in();
  EXPECT_EQ(footer_text(*w_.app), "DORI 2.0.0  \u00b7  READY");
}

TEST_F(Home, FirstPageTakesTheBarsPartsAndTheSecondMovesTheSameOnes) {
  dori_core::instance::Instance p = testing::survival_profile();
  w_.add_profile(p);
  w_.sign_in();
  show_home();
  const auto& b = bar();
  EXPECT_TRUE(*b.label_flag);
  const NodeId first = handles().root;
  for (const NodeId part : {b.switcher, b.mods_button, b.play_stack}) EXPECT_TRUE(inside(part, first));
  EXPECT_EQ(ui().children(b.play_row), std::vector<NodeId>{b.play});
  EXPECT_FALSE(ui().node(b.caret)->parent);
  // The bar's update adds "play-button-solo": the caret is gone.
  EXPECT_EQ(ui().classes(b.play), (std::vector<std::string>{"button", "home-play", "play-button-solo"}));
  EXPECT_EQ(ui().classes(b.switcher), (std::vector<std::string>{"button", "home-switcher"}));
  EXPECT_EQ(ui().classes(b.mods_button), (std::vector<std::string>{"button", "home-mods"}));
  EXPECT_EQ(ui().text(b.play), "");
  EXPECT_EQ(ui().text(b.caret_label), "Play");
  EXPECT_EQ(ui().node(b.progress_box)->min_height, 76);
  EXPECT_TRUE(ui().has_class(b.caret_label, "home-play-title"));

  show_home();
  const NodeId second = handles().root;
  ASSERT_NE(second, first);
  for (const NodeId part : {b.switcher, b.mods_button, b.play_stack}) {
    EXPECT_TRUE(inside(part, second));
    EXPECT_FALSE(inside(part, first));
  }
  EXPECT_EQ(ui().children(b.play_row), std::vector<NodeId>{b.play});
  // Another page gives the parts back to the keep holder.
  w_.app->navigate(ui(), "store");
  EXPECT_TRUE(w_.world.pulse_until([&] { return !ui().live(second); }));
  for (const NodeId part : {b.switcher, b.mods_button, b.play_stack}) EXPECT_TRUE(ui().live(part));
}

TEST_F(Home, NoProfileOffersTheSwitchFromAnotherClient) {
  show_home();
  const auto button = find(handles().root, "Switch from another client");
  ASSERT_TRUE(button);
  EXPECT_TRUE(ui().has_class(*button, "home-chip"));
  ::testing::internal::CaptureStdout();
  ui().fire_action(*button);
  const std::string said = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(said.find("navigate: no page called \"client-import\""), std::string::npos) << said;
}

TEST_F(Home, SignedOutWithoutProfilesAt1240) {
  show_home();
  w_.world.pulse_until([&] { return !w_.app->state().borrow()->leaving_page; });
  // Past every finite animation of the first page (the card settles within 6 s).
  w_.world.pulses(400);
  ui().layout();
  testing::expect_description(ui().window_info(w_.handles.window), "home_signed_out_1240x790");
  EXPECT_FALSE(ui().node(handles().footer)->visible);
  EXPECT_TRUE(ui().children(handles().top_row).empty());
  EXPECT_FALSE(handles().chat);
}

TEST_F(Home, CentringMovesStageAndCardOnlyWhenTheShiftChanges) {
  show_home();
  w_.world.pulses(3);
  const app::HomeHandles h = handles();
  const NodeId right = ui().lookup_all(h.root, ".home-right").at(0);
  const CentringRecord record{h.root, h.centre, right, *ui().node(h.footer)->parent};
  centre_stage(record, ui());
  const double x = ui().local_to_window(h.centre).map({0, 0}).x - ui().node(h.centre)->translate_x;
  const double want = centre_shift(x, ui().node(right)->width);
  EXPECT_EQ(ui().node(h.centre)->translate_x, want);
  EXPECT_EQ(ui().node(record.play_column)->translate_x, want);
  // Once more with nothing changed: no repaint is asked for.
  auto& window = ui().windows()[w_.handles.window];
  window.needs_repaint = false;
  window.dirty.reset();
  centre_stage(record, ui());
  EXPECT_FALSE(window.needs_repaint);
  EXPECT_FALSE(window.dirty);
}

TEST_F(Home, TourNudgeStartsTheTourAfter1100MsAndDeletesThePendingMarker) {
  dori::testsupport::write_file(config() / "launcher-tour-pending", "");
  show_home();
  ASSERT_TRUE(w_.world.pulse_until([] { return tour_nudge().has_value(); }));
  int pulses = 0;
  ASSERT_TRUE(w_.world.pulse_until([&] {
    ++pulses;
    return !tour_nudge();
  }));
  EXPECT_GE(pulses * 16, 1100 - 16);
  EXPECT_TRUE(w_.world.pulse_until([&] { return !std::filesystem::exists(config() / "launcher-tour-pending"); }));
}

TEST_F(Home, TourNudgeWaitsWhileSomethingIsOpenOverTheShell) {
  dori::testsupport::write_file(config() / "launcher-tour-pending", "");
  show_home();
  ASSERT_TRUE(w_.world.pulse_until([] { return tour_nudge().has_value(); }));
  ui().insert_child(w_.handles.window_root, dori_ui::ui::Ui::kEnd, ui().stack_pane({}));
  ASSERT_TRUE(w_.world.pulse_until([] { return !tour_nudge(); }));
  w_.world.pulses(5);
  EXPECT_TRUE(std::filesystem::exists(config() / "launcher-tour-pending"));
}

TEST_F(Home, TourNudgeIsNotScheduledOnceTheTourIsDone) {
  dori::testsupport::write_file(config() / "launcher-tour-pending", "");
  dori::testsupport::write_file(config() / "launcher-tour-done", "");
  show_home();
  w_.world.pulses(100);
  EXPECT_FALSE(tour_nudge());
  EXPECT_TRUE(std::filesystem::exists(config() / "launcher-tour-pending"));
}

TEST_F(Home, AccountChangeRefreshesFooterAndChatInPlace) {
  show_home();
  const NodeId root = handles().root;
  EXPECT_FALSE(handles().chat);
  w_.sign_in();
  app::refresh_for_account(w_.app, ui(), false);
  EXPECT_EQ(handles().root, root);  // not rebuilt
  EXPECT_EQ(ui().text(handles().footer), "DORI 2.0.0  \u00b7  READY");
  ASSERT_TRUE(handles().chat);
  const auto chat = *handles().chat;
  EXPECT_EQ(ui().node(chat.second)->parent, handles().right_column);

  w_.app->set_account(std::nullopt);
  app::refresh_for_account(w_.app, ui(), true);
  EXPECT_EQ(handles().root, root);
  EXPECT_EQ(ui().text(handles().footer), "DORI 2.0.0  \u00b7  SIGNED OUT");
  EXPECT_FALSE(handles().chat);
  EXPECT_FALSE(ui().live(chat.second));
}

TEST_F(Home, ALightRefreshRenewsTheNameTagOnlyForAnotherName) {
  w_.sign_in();
  show_home();
  remember_name("Alex");
  const NodeId centre = handles().centre;
  app::refresh_for_account(w_.app, ui(), true);
  EXPECT_EQ(handles().centre, centre);  // the stage stays
  const NodeId tag = ui().children(handles().stage_column).at(0);
  EXPECT_TRUE(find(tag, "Steve"));
  EXPECT_FALSE(name_changed("Steve"));
  app::refresh_for_account(w_.app, ui(), true);
  EXPECT_EQ(ui().children(handles().stage_column).at(0), tag);
}

}  // namespace
}  // namespace dori_launcher::screens::home
