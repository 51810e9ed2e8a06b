// Page content, navigation and page reload in the started shell.

#include <gtest/gtest.h>

#include "dori/core/log_file.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/screens/home/page.hpp"
#include "dori/ui/node/kind.hpp"
#include "start/start_fixture.hpp"

namespace dori_launcher::app {
namespace {

using dori_ui::ui::Ui;
using testing::StartWorld;

class Pages : public ::testing::Test {
 protected:
  Pages() : app_(world_.start()) { host_ = app_->shell(); }

  NodeId page(const char* title) {
    const NodeId label = ui().label(dori_ui::node::kLabel, "Label", {"label"}, title);
    return ui().create(dori_ui::node::Kind::vbox(true), "VBox", {}, {label});
  }
  std::vector<NodeId> shown() { return ui().children(host_); }
  Ui& ui() { return world_.ui; }

  StartWorld world_;
  AppPtr app_;
  NodeId host_;
};

TEST_F(Pages, ShowingTheShownPageChangesNothing) {
  const NodeId a = page("Library");
  app_->set_content(ui(), a);
  const std::size_t animations = ui().animation_count();
  app_->set_content(ui(), a);
  EXPECT_EQ(shown(), std::vector<NodeId>{a});
  EXPECT_EQ(ui().animation_count(), animations) << "no motion";
}

TEST_F(Pages, ARebuildOfTheSamePageReplacesItAtOnce) {
  const NodeId before = page("Library");
  app_->set_content(ui(), before);
  const NodeId after = page("Library");
  app_->set_content(ui(), after);
  EXPECT_EQ(shown(), std::vector<NodeId>{after});
  EXPECT_FALSE(ui().live(before));
  EXPECT_FALSE(app_->state().borrow()->leaving_page);
}

TEST_F(Pages, AnotherPageCrossFadesAndTheOldOneGoesWithin140Ms) {
  const NodeId a = page("Library");
  app_->set_content(ui(), a);
  const NodeId b = page("Store");
  app_->set_content(ui(), b);
  EXPECT_EQ(shown(), (std::vector<NodeId>{b, a})) << "the old page stays drawn above the new one";
  EXPECT_TRUE(ui().node(a)->mouse_transparent);
  EXPECT_TRUE(ui().node(a)->still_picture) << "it fades as the picture of its next frame";
  EXPECT_FALSE(ui().node(b)->still_picture);
  world_.pulses(2 + 140 / 16 + 1);
  EXPECT_EQ(shown(), std::vector<NodeId>{b});
  EXPECT_FALSE(ui().live(a));
  EXPECT_FALSE(app_->state().borrow()->leaving_page);
}

// The page left fades out as it stands: the page coming in does not style
// it anew, however many nodes it holds.
TEST_F(Pages, ThePageLeftKeepsItsStylesWhileTheNextComesIn) {
  const NodeId a = page("Library");
  app_->set_content(ui(), a);
  ui().layout();
  const NodeId label = ui().children(a).front();
  const dori_ui::style::Style* styled = ui().node(label)->computed.get();
  const NodeId b = page("Store");
  app_->set_content(ui(), b);
  EXPECT_FALSE(ui().node(a)->css_dirty || ui().node(label)->css_dirty);
  ui().layout();
  EXPECT_EQ(shown(), (std::vector<NodeId>{b, a}));
  EXPECT_EQ(ui().node(label)->computed.get(), styled) << "not styled again";
  world_.pulses(2 + 140 / 16 + 1);
  EXPECT_EQ(shown(), std::vector<NodeId>{b});
}

TEST_F(Pages, TwoChangesWithin140MsLeaveOneLeavingPage) {
  const NodeId a = page("Library");
  app_->set_content(ui(), a);
  const NodeId b = page("Store");
  app_->set_content(ui(), b);
  world_.pulses(3);  // a is fading
  ASSERT_TRUE(app_->state().borrow()->leaving_page->fade);
  const NodeId c = page("News");
  app_->set_content(ui(), c);
  EXPECT_FALSE(ui().live(a)) << "removed at once";
  EXPECT_EQ(shown(), (std::vector<NodeId>{c, b}));
  EXPECT_EQ(app_->state().borrow()->leaving_page->node, b);
  world_.pulses(2 + 140 / 16 + 1);
  EXPECT_EQ(shown(), std::vector<NodeId>{c});
}

TEST_F(Pages, TwoChangesInOneFrameFadeOnlyTheLastOutgoingPageOnce) {
  const NodeId a = page("Library");
  app_->set_content(ui(), a);
  const NodeId b = page("Store");
  app_->set_content(ui(), b);
  const NodeId c = page("News");
  app_->set_content(ui(), c);
  EXPECT_FALSE(ui().live(a));
  world_.pulses(3);
  ASSERT_TRUE(app_->state().borrow()->leaving_page);
  const std::optional<std::size_t> fade = app_->state().borrow()->leaving_page->fade;
  ASSERT_TRUE(fade);
  world_.pulses(3);
  ASSERT_TRUE(app_->state().borrow()->leaving_page);
  EXPECT_EQ(app_->state().borrow()->leaving_page->fade, fade) << "one fade, never restarted";
  world_.pulses(140 / 16 + 1);
  EXPECT_EQ(shown(), std::vector<NodeId>{c});
  EXPECT_FALSE(ui().live(b));
  EXPECT_EQ(ui().animation(*fade), nullptr) << "the fade is freed";
}

TEST_F(Pages, ASharedShellNodeInTheOutgoingPageIsGivenBackBeforeItGoes) {
  NodeId holder = ui().region();
  NodeId shared = ui().region();
  if (!app_->home_keep()) app_->set_home_keep(HomeKeep{holder, {shared}});
  holder = app_->home_keep()->holder;
  ASSERT_FALSE(app_->home_keep()->kept.empty());
  shared = app_->home_keep()->kept.front();
  const NodeId a = page("Library");
  ui().insert_child(a, Ui::kEnd, shared);
  app_->set_content(ui(), a);
  app_->set_content(ui(), page("Store"));
  world_.pulses(2 + 140 / 16 + 1);
  EXPECT_FALSE(ui().live(a));
  ASSERT_TRUE(ui().live(shared));
  EXPECT_EQ(ui().node(shared)->parent, holder);
}

TEST_F(Pages, UnknownKeysShowHomeWithALine) {
  ::testing::internal::CaptureStdout();
  app_->navigate(ui(), "nowhere");
  dori_core::flush_log();  // the console copies are written
  const std::string said = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(said.find("[INFO] navigate: no page called \"nowhere\" - showing Home"), std::string::npos) << said;
  ASSERT_EQ(shown().size(), 1u);
  EXPECT_TRUE(ui().has_class(shown()[0], "home-glass"));
  EXPECT_EQ(app_->state().borrow()->page, "home");
}

TEST_F(Pages, HomeComesInFromTheSideOfThePageBefore) {
  struct Case {
    const char* from;
    double offset;  // where the entrance starts
  };
  for (const Case& c : {Case{"store", -22}, Case{"settings", -22}, Case{"coins", 10}, Case{"home", 10}}) {
    ui().replace_children(host_, {});
    app_->state().borrow_mut()->page = c.from;
    app_->navigate(ui(), "home");
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_EQ(ui().node(shown()[0])->translate_y, c.offset) << c.from;
    EXPECT_EQ(app_->state().borrow()->direction, 0) << "used once";
  }
  EXPECT_EQ(page_index("settings"), 10);
  EXPECT_FALSE(page_index("coins"));
}

TEST_F(Pages, ReloadRunsThePageActionOrShowsHome) {
  app_->state().borrow_mut()->page_action.reset();
  app_->reload_page(ui());
  ASSERT_EQ(shown().size(), 1u);
  EXPECT_TRUE(ui().has_class(shown()[0], "home-glass"));

  int runs = 0;
  const UiAction mine = std::make_shared<const std::function<void(Ui&)>>([&](Ui&) { ++runs; });
  app_->set_page_action(mine);
  app_->reload_page(ui());
  app_->reload_page_if(ui(), mine);
  app_->reload_page_if(ui(), std::make_shared<const std::function<void(Ui&)>>([](Ui&) {}));
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(app_->state().borrow()->page_fn, nullptr);
}

}  // namespace
}  // namespace dori_launcher::app
