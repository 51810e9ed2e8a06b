// Home's player stage: what it holds, the name it shows, the late-night
// note by the local clock, and the shadow's breathing: stepped with the
// figure's pictures and freed with the stage.

#include "dori/launcher/screens/home/player_stage.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>

#include "dori/launcher/widgets/held_animations.hpp"
#include "dori/system/properties.hpp"
#include "dori/testsupport/fake_clock.hpp"
#include "dori/testsupport/scoped_env.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/ui/anim/animation.hpp"
#include "dori/ui/anim/step.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"
#include "late_night_note.hpp"

namespace dori_launcher::screens::home {
namespace {

using dori_ui::ui::Ui;
using namespace std::chrono_literals;

// 2025-03-07 00:00:00 UTC.
constexpr auto kMidnightUtc = dori::clock::WallTime(std::chrono::seconds(1'741'305'600));

struct Stage {
  testing::LateNightNote by_the_clock{""};
  dori::testsupport::ScopedEnv zone;
  dori::testsupport::FakeClock clock;
  dori::testsupport::TempDir data;
  Ui ui;
  app::AppPtr app;

  explicit Stage(const char* tz = "UTC0") : zone("TZ", std::string(tz)) {
    // The C library takes up a changed TZ for local time here. The zone member has already set the
    // variable, as members are initialised before this body runs.
    tzset();
    app::AppParts parts;
    // Gives the app a temporary folder as its data directory, so no test works on a real profile.
    parts.env.data_dir = data.path();
    app = std::make_shared<app::App>(std::move(parts));
    app::detail::install_app(app);
    // Noon is outside the late-night hour, so a test that wants the note by the clock has to move
    // the time itself.
    clock.set_wall(kMidnightUtc + 12h);
  }
  ~Stage() {
    // The app was installed for the whole process, so it is taken back here, while the members it
    // was built from still exist.
    app::detail::forget_app();
    tzset();
  }
  // A copy would run the destructor a second time and forget an app that another test may have
  // installed.
  Stage(const Stage&) = delete;
  Stage& operator=(const Stage&) = delete;

  // Only stages built afterwards show the name, so tests call this before player_stage().
  void sign_in(const std::string& name) {
    dori_net::auth::session::MinecraftSession s;
    s.uuid = "0123456789abcdef0123456789abcdef";
    s.username = name;
    app->state().borrow_mut()->account = s;
  }
  // Whether the stage built now carries the moon note.
  bool note_shown() {
    // Builds a new stage for each question, because the note is decided while the stage is built.
    // Three children are the shadow, the column and the note; without the note there are two. The
    // stage is destroyed again so that repeated calls leave nothing in the Ui.
    const auto [stage, column] = player_stage(app, ui);
    const auto children = ui.children(stage);
    const bool shown = children.size() == 3;
    ui.destroy(stage);
    return shown;
  }
};

TEST(PlayerStage, LateNightIsTheFourthHourOfLocalTime) {
  // The hour runs from 03:00:00 up to but not including 04:00:00. The offsets are written the
  // POSIX way, with the sign turned round: "<+02>-2" is two hours ahead of UTC, so 1 h UTC is
  // 03:00 there, and "<-05>5" is five behind, so 8:30 becomes 3:30.
  const struct {
    const char* tz;
    std::chrono::seconds utc;  // since UTC midnight
    bool note;
  } cases[] = {
      {"UTC0", 2h + 59min + 59s, false},
      {"UTC0", 3h, true},
      {"UTC0", 3h + 59min + 59s, true},
      {"UTC0", 4h, false},
      {"<+02>-2", 1h, true},               // 03:00:00 two hours east
      {"<+02>-2", 3h, false},              // 05:00:00 there
      {"<-05>5", 8h + 30min, true},        // 03:30:00 five hours west
  };
  for (const auto& c : cases) {
    // A new fixture for each row, since the zone is fixed in its constructor. The time is set
    // after that because the constructor puts the clock at noon.
    Stage s(c.tz);
    s.clock.set_wall(kMidnightUtc + c.utc);
    EXPECT_EQ(s.note_shown(), c.note) << c.tz << " at " << c.utc.count() << " s";
  }
}

TEST(PlayerStage, GateShowsTheNoteForExactlyTrueAndHidesItForExactlyFalse) {
  Stage s;
  // Only the exact lower-case words override the clock. "TRUE" and "yes" fall back to it, which
  // gives no note at noon and a note at 03:10.
  const struct {
    const char* value;
    bool at_noon;
    bool at_three;
  } cases[] = {{"true", true, true},  {"false", false, false}, {"TRUE", false, true},
               {"yes", false, true},  {"", false, true}};
  for (const auto& c : cases) {
    // One fixture serves all the rows: the property is read anew for each stage, so a change needs
    // no new app.
    dori_system::properties::set("dori.gateLateNight", c.value);
    s.clock.set_wall(kMidnightUtc + 12h);
    EXPECT_EQ(s.note_shown(), c.at_noon) << c.value << " at noon";
    s.clock.set_wall(kMidnightUtc + 3h + 10min);
    EXPECT_EQ(s.note_shown(), c.at_three) << c.value << " at 03:10";
  }
}

TEST(PlayerStage, SignedInStageHoldsShadowNameTagHolderAndNote) {
  Stage s;
  // The time brings the note and the sign-in brings the name tag. Without them the two child
  // counts checked below would be smaller.
  s.clock.set_wall(kMidnightUtc + 3h + 10min);
  s.sign_in("Steve");
  const auto [stage, column] = player_stage(s.app, s.ui);
  EXPECT_TRUE(s.ui.has_class(stage, "home-stage"));
  const auto children = s.ui.children(stage);
  // An assertion rather than an expectation, because the lines below index into the list.
  ASSERT_EQ(children.size(), 3u);
  EXPECT_TRUE(s.ui.has_class(children[0], "home-player-shadow"));
  EXPECT_TRUE(s.ui.node(children[0])->mouse_transparent);
  // The second part of the returned pair is the stage's own child, not a copy or a node still to
  // be attached.
  EXPECT_EQ(children[1], column);
  // The note is last, pinned top left and never takes the mouse.
  const dori_ui::node::Node* note = s.ui.node(children[2]);
  EXPECT_TRUE(note->mouse_transparent);
  // The node keeps its alignment as a plain byte, hence the cast.
  EXPECT_EQ(note->own_alignment, static_cast<std::uint8_t>(dori_ui::css::Pos::TopLeft));
  ASSERT_TRUE(note->margin);
  EXPECT_EQ(note->margin->top, 14);
  EXPECT_EQ(note->margin->left, 16);
  EXPECT_EQ(s.ui.text(s.ui.children(children[2]).back()), "Go to bed... one more game?");

  const auto in_column = s.ui.children(column);
  ASSERT_EQ(in_column.size(), 2u);
  EXPECT_TRUE(s.ui.has_class(in_column[0], "name-tag"));
  EXPECT_EQ(s.ui.text(s.ui.children(in_column[0]).back()), "Steve");
  EXPECT_TRUE(s.ui.children(in_column[1]).empty());  // the holder, bare until the figure comes
  // No stage is passed in: the name is compared with the one the last built stage showed, which
  // was "Steve".
  EXPECT_FALSE(name_changed("Steve"));
  EXPECT_TRUE(name_changed("Alex"));
}

// The name tag's text, or none without a tag.
std::optional<std::string> tag_text(Stage& s) {
  // The text is copied out before the stage is destroyed. Without a name the column lacks the tag,
  // so a count other than two means none.
  const auto [stage, column] = player_stage(s.app, s.ui);
  const auto in_column = s.ui.children(column);
  std::optional<std::string> out;
  if (in_column.size() == 2) out = s.ui.text(s.ui.children(in_column.front()).back());
  s.ui.destroy(stage);
  return out;
}

// The tour properties cannot be taken back once set: the cases run in a
// child process of their own.
TEST(PlayerStageDeathTest, NameFromTheAccountElseTheTour) {
  // In this style the child starts the test program afresh and runs only this test, so it does not
  // inherit properties that earlier tests have set.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Expectations that fail in the child would not reach the parent, so the steps gather into one
  // bool that becomes the exit code. They run from the weakest source to the strongest: no name at
  // all, the default name that a tour skin brings, the tour's own name, then the account. With no
  // name shown, even the empty name counts as a change.
  EXPECT_EXIT(
      {
        Stage s;
        bool ok = !tag_text(s) && name_changed("");
        dori_system::properties::set("dori.tourSkin", "skin.png");
        ok = ok && tag_text(s) == "DoriPlayer";
        dori_system::properties::set("dori.tourName", "Tourist");
        ok = ok && tag_text(s) == "Tourist" && !name_changed("Tourist");
        s.sign_in("Steve");
        ok = ok && tag_text(s) == "Steve";
        std::_Exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(PlayerStage, BreathingIsFreedWhenTheStageIsDestroyed) {
  Stage s;
  widgets::free_gone(s.ui);  // what earlier tests left behind
  // The count covers the whole process, so the test compares with this starting value instead of
  // with zero.
  const std::size_t before = widgets::held_count();
  const auto [stage, column] = player_stage(s.app, s.ui);
  ASSERT_EQ(widgets::held_count(), before + 1);
  // The one running endless animation is the shadow's breathing.
  std::optional<std::size_t> breath;
  // The index serves as the animation's id. Freed slots give a null pointer, so each one is
  // checked before it is read. A negative cycle count means endless.
  for (std::size_t i = 0; i < s.ui.animation_count(); ++i) {
    const auto* a = s.ui.animation(i);
    if (a && a->cycle_count < 0 && a->auto_reverse) breath = i;
  }
  ASSERT_TRUE(breath);
  EXPECT_EQ(s.ui.animation(*breath)->state, dori_ui::anim::State::Running);
  // The length of one direction in milliseconds. As the animation reverses, a full breath in and
  // out takes 5000.
  EXPECT_EQ(s.ui.animation(*breath)->duration, 2500);

  // The stage is put inside a page so that an ancestor is destroyed rather than the stage itself,
  // as when a whole screen is replaced. The host has to survive that.
  const NodeId page = s.ui.vbox({stage}, 0);
  const NodeId host = s.ui.stack_pane({page});
  // Lets work posted during the build finish while the stage is still attached. The second run,
  // after the destroy, does the same for the clean-up before the checks.
  s.ui.run_posted_tasks();
  s.ui.destroy(page);
  s.ui.run_posted_tasks();
  EXPECT_EQ(s.ui.animation(*breath), nullptr);
  EXPECT_EQ(widgets::held_count(), before);
  EXPECT_TRUE(s.ui.live(host));
}

TEST(PlayerStage, TheShadowBreathesWithTheFiguresPicturesAndSlowerWithoutThem) {
  Stage s;
  s.sign_in("Steve");
  const auto [stage, column] = player_stage(s.app, s.ui);
  const NodeId shadow = s.ui.children(stage).front();
  const NodeId holder = s.ui.children(column).back();
  // A figure's picture in the holder.
  const NodeId picture = s.ui.region();
  // A bare region stands in for the picture: what counts is a paint request from inside the
  // holder.
  s.ui.insert_child(holder, Ui::kEnd, picture);
  // The clock moves first, so that the pulse sees 10 ms gone by, and then the actions the pulse
  // returned are run.
  const auto step = [&s] {
    s.clock.advance(10ms);
    dori_ui::anim::run_actions(s.ui, dori_ui::anim::step_animations(s.ui, false));
  };
  step();  // the breathing's first pulse
  // Pulses every 10 ms over 600 ms: a picture at every third, then none.
  const struct {
    // With pictures the shadow moves once per picture: 60 pulses with one at every third give 20
    // steps. Without them it falls back to a slower pace of its own, 12 steps in 600 ms or one
    // every 50 ms.
    bool pictures;
    int steps;
  } cases[] = {{true, 20}, {false, 12}};
  for (const auto& c : cases) {
    int steps = 0;
    for (int pulse = 1; pulse <= 60; ++pulse) {
      // Requested before the pulse, so that the same pulse finds it and the shadow moves together
      // with the picture.
      if (c.pictures && pulse % 3 == 0) s.ui.request_paint(picture);
      const double scale = s.ui.node(shadow)->scale_x, opacity = s.ui.node(shadow)->opacity;
      step();
      // A pulse counts once if either value moved, so a change of both is still one step.
      if (s.ui.node(shadow)->scale_x != scale || s.ui.node(shadow)->opacity != opacity) ++steps;
    }
    EXPECT_EQ(steps, c.steps) << (c.pictures ? "with pictures" : "without");
  }
  s.ui.destroy(stage);
}

}  // namespace
}  // namespace dori_launcher::screens::home
