// The 3-D figures behind `figure::maker()`: the idle figure with its
// control, a lobby member's head and the idle figure that takes its place,
// and the wave that reaches the figure's control.

#include "dori/launcher/screens/figure_maker.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "dori/launcher/app/app.hpp"
#include "dori/testsupport/fake_clock.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/ui/skin3d/idle_viewer.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::figure {
namespace {

using dori_ui::skin3d::idle::control_of;
using dori_ui::ui::Ui;

struct Maker {
  dori::testsupport::FakeClock clock;
  dori::testsupport::TempDir data;
  Ui ui;
  Look look{default_skin(), std::nullopt, std::nullopt, std::nullopt, 0};
  Maker() {
    set_maker(nullptr);
    app::AppParts parts;
    parts.env.data_dir = data.path();
    app::detail::install_app(std::make_shared<app::App>(std::move(parts)));
  }
  ~Maker() { app::detail::forget_app(); }
  // The one child of a member's box.
  NodeId shown_in(NodeId box) const {
    const std::vector<NodeId> children = ui.children(box);
    EXPECT_EQ(children.size(), 1u);
    return children.empty() ? NodeId{} : children.front();
  }
};

TEST(FigureMaker, TheIdleFigureStandsIn3DAndTakesWavesAndEmotes) {
  Maker m;
  const std::optional<NodeId> figure = maker().idle_viewer(m.ui, m.look);
  ASSERT_TRUE(figure);
  const auto control = control_of(m.ui, *figure);
  ASSERT_TRUE(control) << "the 3-D idle viewer, not a plain node";
  ASSERT_TRUE(idle_state(m.ui, *figure));
  EXPECT_FALSE(control->wave);
  wave(m.ui, *figure);
  EXPECT_TRUE(control->wave);
  EXPECT_EQ(idle_state(m.ui, *figure)->waves, 1u);
  play_emote(m.ui, *figure, "dance");
  EXPECT_EQ(idle_state(m.ui, *figure)->emotes, std::vector<std::string>{"dance"});

  Look unreadable = m.look;
  unreadable.skin.png = std::make_shared<const std::vector<std::uint8_t>>(std::vector<std::uint8_t>{0x89, 'P', 'N', 'G'});
  EXPECT_FALSE(maker().idle_viewer(m.ui, unreadable));
  EXPECT_TRUE(maker().dressed_viewer(m.ui, m.look));
  EXPECT_FALSE(maker().dressed_viewer(m.ui, unreadable));
}

TEST(FigureMaker, ALobbyMemberShowsTheHeadUntilTheLookThenAnIdleFigureThatWavesOnce) {
  Maker m;
  const std::optional<NodeId> box = maker().member_viewer(m.ui, "member-a", "Alex", std::nullopt);
  ASSERT_TRUE(box);
  const NodeId head = m.shown_in(*box);
  EXPECT_FALSE(control_of(m.ui, head)) << "the head, no 3-D figure yet";
  wave(m.ui, *box);  // a head has nothing to wave with; only the record counts it
  EXPECT_EQ(idle_state(m.ui, *box)->waves, 1u);

  maker().dress_member(m.ui, *box, m.look);
  EXPECT_FALSE(m.ui.live(head));
  const NodeId dressed = m.shown_in(*box);
  const auto control = control_of(m.ui, dressed);
  ASSERT_TRUE(control);
  EXPECT_TRUE(control->wave);
  EXPECT_EQ(idle_state(m.ui, dressed)->waves, 1u);

  const std::optional<NodeId> with_look = maker().member_viewer(m.ui, "member-b", "Bo", m.look);
  ASSERT_TRUE(with_look);
  const NodeId standing = m.shown_in(*with_look);
  ASSERT_TRUE(control_of(m.ui, standing));
  EXPECT_TRUE(control_of(m.ui, standing)->wave);
  EXPECT_EQ(idle_state(m.ui, standing)->waves, 1u);

  Look unreadable = m.look;
  unreadable.skin.png = std::make_shared<const std::vector<std::uint8_t>>(std::vector<std::uint8_t>{1, 2, 3});
  const std::optional<NodeId> headed = maker().member_viewer(m.ui, "member-c", "Cy", unreadable);
  ASSERT_TRUE(headed);
  EXPECT_FALSE(control_of(m.ui, m.shown_in(*headed))) << "a skin that cannot be read keeps the head";
}

}  // namespace
}  // namespace dori_launcher::screens::figure
