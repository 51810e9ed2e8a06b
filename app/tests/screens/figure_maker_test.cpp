// The 3-D figures behind `figure::maker()`: the idle figure with its
// control, a lobby member's head and the idle figure that takes its place,
// and the wave that reaches the figure's control.

#include "dori/launcher/screens/cosmetics/figure_maker.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "dori/canvas/codec/codec.hpp"
#include "dori/guards.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/testsupport/fake_clock.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/ui/anim/frame_timer.hpp"
#include "dori/ui/anim/pulse.hpp"
#include "dori/ui/node/node.hpp"
#include "dori/ui/render_gate.hpp"
#include "dori/ui/scene3d/view.hpp"
#include "dori/ui/skin3d/idle_viewer.hpp"
#include "dori/ui/ui/ui.hpp"
#include "pump_tasks.hpp"
#include "scene3d/scene_fixture.hpp"
#include "ui_fixture.hpp"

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
    prepared(look.skin);
  }
  // Runs the skin's preparation on a worker, as Home does before it asks
  // for the figure.
  static void prepared(const Skin& skin) { std::jthread(preparation(skin)).join(); }
  ~Maker() { app::detail::forget_app(); }
  // The one child of a member's box.
  NodeId shown_in(NodeId box) const {
    const std::vector<NodeId> children = ui.children(box);
    EXPECT_EQ(children.size(), 1u);
    return children.empty() ? NodeId{} : children.front();
  }
};

// Home runs the preparation on a worker while it reads the look: making the
// figure on the UI thread then builds nothing.
TEST(FigureMaker, TheSkinsModelIsBuiltOnTheWorkerThatPreparesIt) {
  Maker m;
  dori_ui::skin3d::idle::forget_idle_models();
  std::uint64_t worker_built = 0;
  std::jthread([prepare = preparation(m.look.skin), &worker_built] {
    prepare();
    worker_built = dori_ui::skin3d::idle::idle_models_built_here();
  }).join();
  EXPECT_EQ(worker_built, 1u);
  const std::uint64_t before = dori_ui::skin3d::idle::idle_models_built_here();
  const std::optional<NodeId> figure = maker().idle_viewer(m.ui, m.look);
  ASSERT_TRUE(figure);
  EXPECT_TRUE(control_of(m.ui, *figure));
  EXPECT_EQ(dori_ui::skin3d::idle::idle_models_built_here(), before);
}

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
  Maker::prepared(unreadable.skin);
  EXPECT_FALSE(maker().idle_viewer(m.ui, unreadable));
}

// The account page's figure: a holder at once, the turning viewer once a
// worker built the model; the UI thread decodes no skin (the guard would
// fail the test) and an unreadable one leaves the holder empty.
TEST(FigureMaker, TheDressedFigureIsBuiltOnAWorkerAndNeverDecodesOnTheUiThread) {
  Maker m;
  Look unreadable = m.look;
  unreadable.skin.png = std::make_shared<const std::vector<std::uint8_t>>(std::vector<std::uint8_t>{0x89, 'P', 'N', 'G'});
  std::optional<NodeId> dressed, empty;
  {
    const auto on_ui = dori::thread::mark_ui_thread();
    dressed = maker().dressed_viewer(m.ui, m.look);
    empty = maker().dressed_viewer(m.ui, unreadable);
  }
  ASSERT_TRUE(dressed);
  ASSERT_TRUE(empty);
  EXPECT_TRUE(m.ui.children(*dressed).empty()) << "nothing until the model is built";
  const std::uint64_t job = widgets::completions::last_id();
  ASSERT_TRUE(launcher_test::pump_until(m.ui, [&] {
    return m.ui.children(*dressed).size() == 1 && !widgets::completions::parked(job);
  }));
  EXPECT_TRUE(dori_ui::scene3d::view::viewer_handle_of(m.ui, m.shown_in(*dressed))) << "the 3-D viewer";
  EXPECT_TRUE(m.ui.children(*empty).empty()) << "an unreadable skin stands nobody there";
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

// A skin whose model no worker built yet: Home's figure is a holder that
// shows nothing and a lobby member keeps the head until a worker built the
// model; the UI thread builds none. A wave asked of the holder meanwhile
// reaches the figure; an unreadable skin leaves the holder empty.
TEST(FigureMaker, AModelNotBuiltYetIsBuiltOnAWorkerWhileTheHolderWaits) {
  Maker m;
  // Skins of this test alone: no other test's worker builds their models.
  const auto painted = [](std::uint32_t colour) {
    std::vector<std::uint32_t> p(64 * 64, colour);
    const auto png = dori_canvas::codec::encode_png(64, 64, p);
    EXPECT_TRUE(png.ok());
    return Skin{std::make_shared<const std::vector<std::uint8_t>>(png ? *png : std::vector<std::uint8_t>{}), false};
  };
  const auto figure_in = [&m](NodeId holder) {
    return launcher_test::pump_until(m.ui, [&] {
      const std::vector<NodeId> shown = m.ui.children(holder);
      return shown.size() == 1 && control_of(m.ui, shown.front());
    });
  };
  const std::uint64_t before = dori_ui::skin3d::idle::idle_models_built_here();

  Look home = m.look;
  home.skin = painted(0xFF2468AC);
  const std::optional<NodeId> holder = maker().idle_viewer(m.ui, home);
  ASSERT_TRUE(holder);
  EXPECT_FALSE(control_of(m.ui, *holder));
  EXPECT_TRUE(m.ui.children(*holder).empty()) << "nothing until the model is built";
  ASSERT_TRUE(idle_state(m.ui, *holder)) << "the holder is Home's figure";
  wave(m.ui, *holder);
  ASSERT_TRUE(figure_in(*holder));
  EXPECT_TRUE(control_of(m.ui, m.shown_in(*holder))->wave) << "the wave asked meanwhile";

  Look member = m.look;
  member.skin = painted(0xFFAC6824);
  const std::optional<NodeId> box = maker().member_viewer(m.ui, "member-d", "Di", member);
  ASSERT_TRUE(box);
  EXPECT_FALSE(control_of(m.ui, m.shown_in(*box))) << "the head until the model is built";
  ASSERT_TRUE(figure_in(*box));
  EXPECT_TRUE(control_of(m.ui, m.shown_in(*box))->wave) << "and the figure waves once it stands";
  EXPECT_EQ(idle_state(m.ui, m.shown_in(*box))->waves, 1u);
  EXPECT_EQ(dori_ui::skin3d::idle::idle_models_built_here(), before) << "the UI thread built no model";

  Look unreadable = m.look;
  unreadable.skin.png = std::make_shared<const std::vector<std::uint8_t>>(std::vector<std::uint8_t>{7, 7, 7});
  const std::optional<NodeId> empty = maker().idle_viewer(m.ui, unreadable);
  ASSERT_TRUE(empty);
  const std::uint64_t job = widgets::completions::last_id();
  ASSERT_TRUE(launcher_test::pump_until(m.ui, [job] { return !widgets::completions::parked(job); }));
  EXPECT_TRUE(m.ui.children(*empty).empty()) << "an unreadable skin stands nobody there";
  EXPECT_FALSE(maker().idle_viewer(m.ui, unreadable)) << "and gives no figure once it is known";
}

// Home keeps its figure and puts it back on every return; away from Home the
// figure draws nothing.
TEST(FigureMaker, AFigureShownAgainAndAgainKeepsOneFrameLoopThatStopsWhileItIsAway) {
  const dori_ui::testing::RenderSwitches in_place{false};
  dori_ui::render_gate::gate() = dori_ui::render_gate::Gate{};
  Maker m;
  const NodeId stage = m.ui.create(dori_ui::node::Kind::plain(dori_ui::node::KindTag::StackPane), "StackPane", {}, {});
  const std::size_t window = dori_ui::testing::add_window(m.ui, stage);
  m.ui.windows()[window].width = 24;  // a small picture: one CPU raster a return
  m.ui.windows()[window].height = 36;
  const std::optional<NodeId> figure = maker().idle_viewer(m.ui, m.look);
  ASSERT_TRUE(figure);
  const auto running = [&m] {
    std::size_t n = 0;
    for (const auto& t : m.ui.frame_timers()) n += t.slot != dori_ui::anim::kTimerFree && t.active;
    return n;
  };
  struct Counts {
    std::size_t nodes, timers, handlers;
    bool operator==(const Counts&) const = default;
  };
  const auto counts = [&] { return Counts{m.ui.live_count(), m.ui.frame_timers().size(), m.ui.node(*figure)->handlers.size()}; };
  const auto shown_and_left = [&] {
    m.ui.insert_child(stage, Ui::kEnd, *figure);
    m.ui.layout();
    for (int i = 0; i < 3; ++i) dori_ui::anim::pulse(m.ui, true);
    EXPECT_EQ(running(), 1u) << "the figure's frame loop runs while it is shown";
    m.ui.detach(*figure);
    dori_ui::anim::pulse(m.ui, true);
  };
  for (int i = 0; i < 3; ++i) shown_and_left();
  const Counts early = counts();
  for (int i = 3; i < 30; ++i) shown_and_left();
  EXPECT_EQ(counts(), early);

  const auto state = m.ui.data_of<dori_ui::skin3d::idle::IdleState>(*figure);
  ASSERT_TRUE(state);
  const auto last = state->last_update;
  for (int i = 0; i < 60; ++i) dori_ui::anim::pulse(m.ui, true);  // about a second away
  EXPECT_EQ(running(), 0u);
  EXPECT_EQ(state->last_update, last) << "no frame while away";
  dori_ui::render_gate::gate() = dori_ui::render_gate::Gate{};
}

}  // namespace
}  // namespace dori_launcher::screens::figure
