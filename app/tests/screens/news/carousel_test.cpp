// The What's-new carousel in a headless window: its slides, dots and arrows
// by the number of posts, changes that wrap and enter from the side they
// come from, the 7 s timer on a fake clock (skipped under the pointer) and
// the slide and its button opening the post.

#include "dori/launcher/screens/news/carousel.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "dori/launcher/screens/home/news.hpp"
#include "dori/launcher/screens/news/news_ui/pictures.hpp"
#include "dori/testsupport/fake_clock.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/ui/anim/animation.hpp"
#include "dori/ui/anim/pulse.hpp"
#include "dori/ui/render_gate.hpp"
#include "installed_app.hpp"
#include "screens/news/news_ui/news_stage.hpp"
#include "ui_fixture.hpp"
#include "zone_guard.hpp"

namespace dori_launcher::screens::news::carousel {
namespace {

using dori_core::Json;
using dori_ui::node::NodeId;
using dori_ui::ui::Ui;

std::vector<Json> posts(int n) {
  std::vector<Json> out;
  for (int i = 0; i < n; ++i) {
    out.push_back(Json{{"id", "p" + std::to_string(i)},
                       {"title", "Post " + std::to_string(i)},
                       {"summary", i == 1 ? "" : "Summary " + std::to_string(i)},
                       {"published", true},
                       {"publishedAt", 1'741'348'800'000}});
  }
  return out;
}

struct CarouselWorld {
  testing::ZoneGuard zone{"UTC0"};
  dori::testsupport::FakeClock clock;
  dori::testsupport::TempDir dir;
  launcher_test::InstalledApp app{dir.path()};
  Ui ui;
  testing::NewsStage stage{ui, 900, 320};
  std::vector<std::string> opened;
  NodeId root;
  CarouselPtr c;

  explicit CarouselWorld(int count) {
    clock.drive_from_this_thread();
    dori_ui::render_gate::gate() = {};
    news_ui::forget_pictures();
    const auto open = std::make_shared<const std::function<void(Ui&, const Json&)>>(
        [this](Ui&, const Json& post) { opened.push_back(post.value("id", "")); });
    root = stage.show(build(ui, home::news::latest_post(Json{{"posts", posts(count)}}), open));
    c = of(ui, root);
    // The animation clock's first pulse is its start.
    dori_ui::anim::pulse(ui, false);
  }
  // The titles of the slides on the stage, bottom to top.
  std::vector<std::string> slides() {
    std::vector<std::string> out;
    for (const NodeId s : ui.children(c->stage)) {
      const NodeId box = ui.children(s).at(2);
      out.push_back(ui.text(ui.children(box).at(1)));
    }
    return out;
  }
  std::vector<std::string> dot_classes() {
    std::vector<std::string> out;
    for (const NodeId d : ui.children(c->dots)) out.push_back(ui.classes(d).back());
    return out;
  }
  // `ms` on the fake clock in pulses 250 ms apart.
  void run(int ms) {
    for (int t = 0; t < ms; t += 250) {
      clock.advance(std::chrono::milliseconds(250));
      dori_ui::anim::pulse(ui, false);
    }
  }
  // A click in the middle of the node as laid out now.
  void click(NodeId node) {
    ui.layout();
    dori_ui::testing::Pointer{ui, stage.window}.click(node);
  }
  void point_at(double x, double y) {
    ui.layout();
    dori_ui::testing::Pointer{ui, stage.window}.move(x, y);
  }
};

TEST(NewsCarousel, OnePostHasNoDotsNoArrowsAndTheTimerChangesNothing) {
  CarouselWorld w(1);
  EXPECT_EQ(w.ui.children(w.root).size(), 1u) << "the stage alone";
  EXPECT_FALSE(w.ui.live(w.c->dots));
  ASSERT_TRUE(w.c->timer);
  EXPECT_EQ(w.ui.animation(*w.c->timer)->state, dori_ui::anim::State::Running) << "in a window";
  w.run(15000);
  EXPECT_EQ(w.slides(), (std::vector<std::string>{"Post 0"}));
  EXPECT_EQ(w.c->index, 0);
  w.ui.detach(w.root);
  EXPECT_EQ(w.ui.animation(*w.c->timer)->state, dori_ui::anim::State::Stopped) << "out of the window";
  w.ui.insert_child(w.stage.root, Ui::kEnd, w.root);
  EXPECT_EQ(w.ui.animation(*w.c->timer)->state, dori_ui::anim::State::Running) << "back in it";
}

TEST(NewsCarousel, SixPostsMakeFiveSlidesThatWrapBothWaysFromTheirSide) {
  CarouselWorld w(6);
  EXPECT_EQ(w.c->posts.size(), 5u) << "the first five";
  // Stage, dots, the two arrows (hidden until the pointer comes).
  const std::vector<NodeId> layers = w.ui.children(w.root);
  ASSERT_EQ(layers.size(), 4u);
  EXPECT_FALSE(w.ui.node(layers[2])->visible);
  EXPECT_FALSE(w.ui.node(layers[3])->visible);
  EXPECT_EQ(w.dot_classes(), (std::vector<std::string>{"news-dot-active", "news-dot", "news-dot", "news-dot", "news-dot"}));

  // The left arrow on the first slide: the last, entering from the left.
  w.ui.fire_action(layers[2]);
  EXPECT_EQ(w.c->index, 4);
  ASSERT_EQ(w.slides(), (std::vector<std::string>{"Post 0", "Post 4"}));
  const NodeId entering = w.ui.children(w.c->stage).back();
  EXPECT_EQ(w.ui.node(entering)->translate_x, -kEnterShift);
  EXPECT_EQ(w.ui.node(entering)->opacity, 0);
  w.run(1000);
  EXPECT_EQ(w.slides(), (std::vector<std::string>{"Post 4"})) << "the leaving slide went with the change";
  EXPECT_EQ(w.ui.node(entering)->translate_x, 0);
  EXPECT_EQ(w.ui.node(entering)->opacity, 1);
  EXPECT_EQ(w.dot_classes().back(), "news-dot-active");

  // The right arrow on the last: the first, from the right.
  w.ui.fire_action(layers[3]);
  EXPECT_EQ(w.c->index, 0);
  EXPECT_EQ(w.ui.node(w.ui.children(w.c->stage).back())->translate_x, kEnterShift);
  w.run(1000);
  EXPECT_EQ(w.slides(), (std::vector<std::string>{"Post 0"}));
}

TEST(NewsCarousel, DotsGoToTheirSlideAndTheCurrentOneDoesNothing) {
  CarouselWorld w(3);
  w.click(w.ui.children(w.c->dots).at(0));
  EXPECT_EQ(w.ui.children(w.c->stage).size(), 1u) << "the slide shown";
  w.click(w.ui.children(w.c->dots).at(2));
  EXPECT_EQ(w.c->index, 2);
  EXPECT_EQ(w.ui.node(w.ui.children(w.c->stage).back())->translate_x, kEnterShift) << "after: from the right";
  EXPECT_TRUE(w.opened.empty()) << "a dot opens nothing";
  w.run(1000);
  w.click(w.ui.children(w.c->dots).at(1));
  EXPECT_EQ(w.ui.node(w.ui.children(w.c->stage).back())->translate_x, -kEnterShift) << "before: from the left";
  // A quick second change: the newest slide stays on top, both others go.
  w.click(w.ui.children(w.c->dots).at(0));
  w.run(1000);
  EXPECT_EQ(w.slides(), (std::vector<std::string>{"Post 0"}));
}

TEST(NewsCarousel, TheTimerAdvancesEverySevenSecondsUnlessThePointerRestsOnIt) {
  CarouselWorld w(3);
  w.run(6750);
  EXPECT_EQ(w.c->index, 0);
  w.run(1000);
  EXPECT_EQ(w.c->index, 1) << "at 7000 ms";
  w.run(1000);
  const auto at = w.ui.bounds_in_window(w.root);
  w.point_at(at.x + 60, at.y + 40);
  const std::vector<NodeId> layers = w.ui.children(w.root);
  EXPECT_TRUE(w.ui.node(layers[2])->visible && w.ui.node(layers[3])->visible) << "the arrows show";
  w.run(14000);
  EXPECT_EQ(w.c->index, 1) << "two ticks skipped";
  w.point_at(at.x + 10, at.y + at.height + 5);
  EXPECT_FALSE(w.ui.node(layers[2])->visible);
  w.run(7000);
  EXPECT_EQ(w.c->index, 2) << "the next tick after the pointer left";
}

TEST(NewsCarousel, TheSlideAndItsButtonOpenThePost) {
  CarouselWorld w(2);
  const NodeId slide = w.ui.children(w.c->stage).back();
  const NodeId box = w.ui.children(slide).at(2);
  // Meta row, title, summary, button: the second post has an empty summary.
  ASSERT_EQ(w.ui.children(box).size(), 4u);
  const NodeId read = w.ui.children(box).back();
  EXPECT_EQ(w.ui.text(read), "Read more  →");
  w.click(read);
  EXPECT_EQ(w.opened, (std::vector<std::string>{"p0"})) << "once, by the button";
  const auto at = w.ui.bounds_in_window(slide);
  dori_ui::testing::Pointer{w.ui, w.stage.window}.click_at(at.x + at.width - 40, at.y + 30);
  EXPECT_EQ(w.opened, (std::vector<std::string>{"p0", "p0"}));
  w.ui.fire_action(w.ui.children(w.root).at(3));
  w.run(1000);
  EXPECT_EQ(w.ui.children(w.ui.children(w.c->stage).back()).size(), 3u);
  EXPECT_EQ(w.ui.children(w.ui.children(w.ui.children(w.c->stage).back()).at(2)).size(), 3u) << "no empty summary";
}

}  // namespace
}  // namespace dori_launcher::screens::news::carousel
