/*
 * Tests what the launcher does when it is left alone: trimming caches, releasing the page of a
 * minimised window and building it again on return, and also the B key on Home. Desk builds a
 * shell with a page and installs the real handlers. Tests move a fake clock and run the armed
 * timers' finish actions by hand, so no test waits. Results are read from the idle tracker, the
 * children of the content host, the captured log and the render purge flag, which each read
 * clears.
 */
#include "dori/launcher/app/activity.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dori/canvas/gfx/surface.hpp"
#include "dori/core/log_file.hpp"
#include "dori/launcher/screens/cosmetics/emote_wheel.hpp"
#include "dori/system/properties.hpp"
#include "dori/testsupport/console_capture.hpp"
#include "dori/testsupport/fake_clock.hpp"
#include "dori/ui/anim/animation.hpp"
#include "dori/ui/app/purge.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/event/key.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/textinput/dispatch.hpp"
#include "dori/ui/ui/ui.hpp"
#include "app/key_press.hpp"
#include "ui_fixture.hpp"

namespace dori_launcher::app {
namespace {

namespace ev = dori_ui::event;
namespace key = dori_ui::event::key;
namespace idle = dori_system::idle;
using dori_ui::node::Kind;
using dori_ui::node::KindTag;
using dori_ui::ui::Ui;
using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr const char* kIdleLine = "[INFO] Launcher idle - page released, caches cleared\n";

// The shell window with a page in its content host, whose page action
// builds the page again; the activity handlers installed, the window
// focused.
struct Desk {
  // Declared first, so that the Ui and the app are built and destroyed under the fake time.
  dori::testsupport::FakeClock clock;
  Ui ui;
  shell::Shell handles;
  NodeId field;
  AppPtr app;
  int page_builds = 0;

  Desk() {
    field = ui.text_field("", false, "text-field", "TextField");
    handles.content_host = ui.vbox({}, 0);
    handles.main_column = ui.create(Kind(dori_ui::node::BorderPaneData{}), "BorderPane", {});
    ui.set_center(handles.main_column, handles.content_host);
    ui.set_top(handles.main_column, field);
    handles.root = ui.create(Kind(dori_ui::node::BorderPaneData{}), "BorderPane", {"root"});
    ui.set_center(handles.root, handles.main_column);
    handles.window_root = ui.create(Kind::plain(KindTag::StackPane), "StackPane", {"root"}, {handles.root});
    handles.window = dori_ui::testing::add_window(ui, handles.window_root);
    // The window starts out focused, so losing the focus later is a real change.
    ui.windows()[handles.window].system_focus = true;
    app = std::make_shared<App>(AppParts{});
    app->set_shell(handles);
    detail::install_app(app);
    // Stands in for the real page builder: it counts its runs, replaces the host's content with an
    // empty region and records that as the last page. It captures this, which is why a Desk cannot
    // be copied.
    app->set_page_action(std::make_shared<const std::function<void(Ui&)>>([this](Ui& u) {
      ++page_builds;
      const NodeId page = u.region();
      u.replace_children(handles.content_host, {page});
      app->state().borrow_mut()->last_page = page;
    }));
    show_page();
    // The first page is part of the setup, so the counter starts at zero for rebuilds.
    page_builds = 0;
    install_window_activity(app, ui);
    install_home_key_bindings(app, ui);
    // Drops a purge asked for during the setup or by an earlier test, so the first read reports
    // the test's own.
    dori_ui::app::take_render_purge();
  }
  // Undoes install_app, so the next Desk does not find this app still installed.
  ~Desk() { detail::forget_app(); }
  Desk(const Desk&) = delete;
  Desk& operator=(const Desk&) = delete;

  void show_page() { app->reload_page(ui); }
  std::size_t pages() const { return ui.children(handles.content_host).size(); }
  // A copy, so a tracker read before an event keeps the old values.
  idle::Idle tracker() { return *app->idle().borrow(); }

  // The armed idle timers: pauses that act when they finish.
  std::vector<std::size_t> timers() const {
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < ui.animation_count(); ++i) {
      const dori_ui::anim::Animation* a = ui.animation(i);
      // The finish action tells an idle timer from a pause that merely fills time in a sequence.
      if (a && a->kind == dori_ui::anim::AnimationKind::Pause && a->on_finished) out.push_back(i);
    }
    return out;
  }
  double timer_ms() const {
    const std::vector<std::size_t> armed = timers();
    // Takes the last in the list as the one armed latest; -1 means that none is armed.
    return armed.empty() ? -1 : ui.animation(armed.back())->duration;
  }
  // Lets these timers finish, in order.
  void fire(const std::vector<std::size_t>& which) {
    // All actions are copied out before the first runs, since running one removes its timer and
    // may arm another. A timer armed meanwhile is not fired in the same call.
    std::vector<dori_ui::anim::Action> actions;
    for (const std::size_t i : which) actions.push_back(ui.animation(i)->on_finished);
    for (const auto& action : actions) (*action)(ui);
  }
  // The clock moves on and the armed timers fire.
  void wait(dori::clock::Duration d) {
    // The timers fire whatever their length, so a wait of 1 s also wakes one set for 6 s. The tick
    // must then find out from the clock that nothing is due.
    clock.advance(d);
    fire(timers());
  }
  void window_event(std::uint8_t kind, bool focused, bool minimized) {
    // Both flags are set before the event fires, as the handlers read the window's state.
    // Minimising takes two calls, one per event, and the tests send them in either order.
    ui.windows()[handles.window].system_focus = focused;
    ui.windows()[handles.window].minimized = minimized;
    ui.fire_with(handles.window, kind);
  }
  bool key_taken(ev::Key k, ev::Modifiers modifiers = {}) { return testing::key_taken(ui, k, modifiers); }
};

TEST(IdleTimer, StartsWithTheTrackerOnAndWakesAtItsNextDueTime) {
  Desk d;
  const idle::Idle t = d.tracker();
  ASSERT_TRUE(t.delay);
  EXPECT_EQ(*t.delay, seconds(4));
  // The first check is due 6 s after the last input; the timer gets 5 ms on top, hence 6005.
  EXPECT_EQ(t.next_check - t.last_input, seconds(6));
  EXPECT_FALSE(t.deadline);
  EXPECT_TRUE(t.page_changed);
  EXPECT_EQ(d.timers().size(), 1u);
  EXPECT_EQ(d.timer_ms(), 6005);

  // The timer follows whichever comes first, the deadline or the next check: 1000 ms beats 6000
  // and gives 1005.
  d.app->idle().borrow_mut()->deadline = dori::clock::steady_now() + milliseconds(1000);
  d.app->arm_idle_timer(d.ui);
  EXPECT_EQ(d.timer_ms(), 1005) << "an earlier release deadline";
  d.app->idle().borrow_mut()->deadline = dori::clock::steady_now() - milliseconds(1000);
  d.app->arm_idle_timer(d.ui);
  EXPECT_EQ(d.timer_ms(), 50) << "a due time already past";
  // 30 ms and the 5 on top would make 35, which is raised to the floor of 50.
  d.app->idle().borrow_mut()->deadline = dori::clock::steady_now() + milliseconds(30);
  d.app->arm_idle_timer(d.ui);
  EXPECT_EQ(d.timer_ms(), 50) << "never sooner than 50 ms";
}

TEST(IdleTimer, OnlyTheLatestArmedTimerActs) {
  Desk d;
  // Due right now, so a timer that acts has a page to release.
  d.app->idle().borrow_mut()->deadline = dori::clock::steady_now();
  d.app->arm_idle_timer(d.ui);
  const std::vector<std::size_t> armed = d.timers();
  // Arming again does not take the constructor's timer away; it stays in the list and must prove
  // harmless when it fires.
  ASSERT_EQ(armed.size(), 2u);
  dori::testsupport::capture_stdout();
  d.fire({armed[0]});
  EXPECT_EQ(d.pages(), 1u) << "the earlier timer does nothing";
  d.fire({armed[1]});
  dori_core::flush_log();  // the console copies are written
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, kIdleLine);
  EXPECT_EQ(d.pages(), 0u);
  EXPECT_EQ(d.timers().size(), 1u) << "the tick armed the next one";
}

TEST(IdleTimer, NothingToDoChangesNothingAndArmsAgain) {
  Desk d;
  // Fires the timer 5 s early. Of the 6 s to the next check 5 are left, so the new timer runs for
  // 5005 ms.
  d.wait(seconds(1));
  EXPECT_EQ(d.pages(), 1u);
  EXPECT_FALSE(dori_ui::app::take_render_purge());
  EXPECT_EQ(d.timers().size(), 1u);
  EXPECT_EQ(d.timer_ms(), 5005);
}

// Input at 6 s puts the trim off from 12 s to 18 s. The check at 24 s finds no new page and leaves
// the caches alone. After a page is shown, the check at 30 s trims at once, as the last input is
// by then 24 s old.
TEST(IdleTimer, TrimsTheCachesTwelveSecondsAfterTheLastInputWhenAPageWasShown) {
  Desk d;
  d.wait(seconds(6));
  EXPECT_FALSE(dori_ui::app::take_render_purge()) << "6 s after the last input";
  d.key_taken(key::kX);  // input at 6 s
  d.wait(seconds(6));
  EXPECT_FALSE(dori_ui::app::take_render_purge()) << "6 s after the last input";
  d.wait(seconds(6));
  EXPECT_TRUE(dori_ui::app::take_render_purge()) << "12 s after the last input";
  EXPECT_EQ(d.pages(), 1u) << "trimming keeps the page";
  d.wait(seconds(6));
  EXPECT_FALSE(dori_ui::app::take_render_purge()) << "no page shown since";
  d.show_page();
  d.app->idle().borrow_mut()->page_changed = true;  // as showing a page marks it
  d.wait(seconds(6));
  EXPECT_TRUE(dori_ui::app::take_render_purge());
}

// A paint after the trim (a status line that changed, a picture that
// landed) makes pictures again; they go once the window stood still for a
// check, and a window that stays still keeps what it was trimmed to.
TEST(IdleTimer, TrimsAgainAfterAPaintOnceTheWindowStoodStill) {
  Desk d;
  d.ui.windows()[d.handles.window].width = 200;
  d.ui.windows()[d.handles.window].height = 100;
  // The same size as the window, so the whole window is painted.
  const auto surface = dori_canvas::gfx::Surface::make(200, 100);
  const auto paint = [&] {
    d.ui.layout();
    (void)d.ui.repaint_window(d.handles.window, surface->canvas());
  };
  paint();
  d.wait(seconds(6));
  d.wait(seconds(6));
  EXPECT_TRUE(dori_ui::app::take_render_purge()) << "12 s after the start";
  d.wait(seconds(6));
  EXPECT_FALSE(dori_ui::app::take_render_purge()) << "nothing painted since";
  d.ui.set_text(d.field, "late");
  paint();
  // This check, at 24 s, sees the paint and holds back; the one at 30 s finds none since and
  // trims.
  d.wait(seconds(6));
  EXPECT_FALSE(dori_ui::app::take_render_purge()) << "painted since the last check";
  d.wait(seconds(6));
  EXPECT_TRUE(dori_ui::app::take_render_purge()) << "still for a check";
  d.wait(seconds(6));
  d.wait(seconds(6));
  // One read covers both checks before it, since a purge asked for at either would still be
  // flagged.
  EXPECT_FALSE(dori_ui::app::take_render_purge());
  EXPECT_EQ(d.pages(), 1u);
}

TEST(IdleRelease, RemovesBothPagesOfACrossFadeAndEmptiesTheCaches) {
  Desk d;
  const NodeId leaving = d.ui.children(d.handles.content_host).front();
  const NodeId page = d.ui.region();
  // Puts the new page beside the old one, as in the middle of a cross-fade when the host holds
  // two.
  d.ui.insert_child(d.handles.content_host, 0, page);
  {
    // The borrow ends with this block, because apply_idle_decision changes the same state.
    auto state = d.app->state().borrow_mut();
    state->leaving_page = LeavingPage{leaving, std::nullopt};
    state->last_page = page;
  }
  d.app->apply_idle_decision(d.ui, idle::kReleaseNow);
  EXPECT_EQ(d.pages(), 0u);
  EXPECT_FALSE(d.ui.live(page));
  EXPECT_FALSE(d.ui.live(leaving));
  EXPECT_FALSE(d.app->state().borrow()->leaving_page);
  EXPECT_FALSE(d.app->state().borrow()->last_page);
  EXPECT_TRUE(dori_ui::app::take_render_purge());

  d.app->apply_idle_decision(d.ui, idle::kReleaseNow);  // nothing shown
  EXPECT_EQ(d.pages(), 0u);
  EXPECT_TRUE(dori_ui::app::take_render_purge()) << "the caches are emptied all the same";
  d.app->apply_idle_decision(d.ui, idle::kNothing);
  EXPECT_FALSE(dori_ui::app::take_render_purge());
  // Releasing does not build anything; that waits until the window is back.
  EXPECT_EQ(d.page_builds, 0);
}

TEST(WindowActivity, MinimisingReleasesThePageAfterFourSecondsAndRestoringBringsItBackOnce) {
  Desk d;
  // Minimising also takes the focus, so two events arrive. Together they must set one deadline, 4
  // s from now, with a timer of 4005 ms.
  d.window_event(ev::kWindowMinimizedChanged, false, true);
  d.window_event(ev::kWindowFocusChanged, false, true);
  ASSERT_TRUE(d.tracker().deadline);
  EXPECT_EQ(*d.tracker().deadline - dori::clock::steady_now(), seconds(4));
  EXPECT_EQ(d.timer_ms(), 4005);

  // Halfway to the deadline. Coming back clears it and sets the delay to the 45 s of a window that
  // is not minimised.
  d.clock.advance(seconds(2));
  d.window_event(ev::kWindowMinimizedChanged, true, false);  // back before the deadline
  d.window_event(ev::kWindowFocusChanged, true, false);
  EXPECT_FALSE(d.tracker().deadline);
  EXPECT_EQ(*d.tracker().delay, seconds(45));
  EXPECT_EQ(d.page_builds, 0) << "nothing was released";

  // The same pair in the other order, as the outcome must not depend on which event comes first.
  d.window_event(ev::kWindowFocusChanged, false, true);
  d.window_event(ev::kWindowMinimizedChanged, false, true);
  dori::testsupport::capture_stdout();
  d.wait(seconds(4));
  dori_core::flush_log();  // the console copies are written
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), kIdleLine);
  EXPECT_EQ(d.pages(), 0u);
  EXPECT_TRUE(d.tracker().released);

  // Here the window is up again but not focused yet. The two events together bring the page back
  // with a single build.
  d.window_event(ev::kWindowMinimizedChanged, false, false);
  d.window_event(ev::kWindowFocusChanged, true, false);
  EXPECT_EQ(d.page_builds, 1);
  EXPECT_EQ(d.pages(), 1u);
  EXPECT_FALSE(d.tracker().released);
  d.window_event(ev::kWindowFocusChanged, true, false);
  EXPECT_EQ(d.page_builds, 1) << "restored once";
}

// A window that lost its focus before it was minimised releases its page
// four seconds after the minimise, not after the 45 s of an unfocused one.
TEST(WindowActivity, MinimisingAfterTheFocusWentStartsTheFourSecondDeadline) {
  Desk d;
  d.window_event(ev::kWindowFocusChanged, false, false);
  EXPECT_FALSE(d.tracker().deadline);
  // Time passes without a timer firing. The deadline must count from the minimise at 10 s and so
  // fall at 14 s.
  d.clock.advance(seconds(10));
  d.window_event(ev::kWindowMinimizedChanged, false, true);
  ASSERT_TRUE(d.tracker().deadline);
  EXPECT_EQ(*d.tracker().deadline - dori::clock::steady_now(), seconds(4));
  dori::testsupport::capture_stdout();
  d.wait(seconds(4));
  dori_core::flush_log();  // the console copies are written
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), kIdleLine);
  EXPECT_EQ(d.pages(), 0u);
}

TEST(WindowActivity, LosingFocusWithNoGameRunningKeepsThePage) {
  Desk d;
  d.window_event(ev::kWindowFocusChanged, false, false);
  EXPECT_FALSE(d.tracker().deadline);
  EXPECT_EQ(*d.tracker().delay, seconds(45));
  // Well past the 45 s delay: with no deadline set, the passing time alone does not release the
  // page.
  d.wait(seconds(60));
  EXPECT_EQ(d.pages(), 1u);
}

TEST(WindowActivity, InputIsTheLastInput) {
  Desk d;
  // Moves the clock off the start time, so that the last input can equal now only if the key was
  // noticed.
  d.clock.advance(seconds(3));
  EXPECT_FALSE(d.key_taken(key::kX)) << "input is never consumed";
  EXPECT_EQ(d.tracker().last_input, dori::clock::steady_now());
}

// B typed into a text field, empty or not, is a letter: it opens nothing.
TEST(HomeKeys, BOnHomeOpensTheEmoteWheelWhenNothingElseWantsIt) {
  const std::string tour_skin = dori_system::properties::env_name("dori.tourSkin");
  // The defaults describe the plain case in which B opens the wheel, and each row changes just
  // what its name says. A null field_text leaves the field unfocused, while an empty one focuses
  // it without text.
  struct Case {
    const char* name;
    std::string page = "home";
    bool signed_in = true;
    bool tour_skin = false;
    const char* field_text = nullptr;  // the search field focused with this text
    bool dialog = false;
    bool toast = false;
    ev::Modifiers modifiers{};
    bool opens = true;
  };
  const Case cases[] = {
      {.name = "on Home"},
      {.name = "an empty field focused", .field_text = "", .opens = false},
      {.name = "text in the field", .field_text = "Ste", .opens = false},
      {.name = "another page", .page = "store", .opens = false},
      {.name = "signed out", .signed_in = false, .opens = false},
      {.name = "signed out, tour skin", .signed_in = false, .tour_skin = true},
      {.name = "a dialog over the shell", .dialog = true, .opens = false},
      {.name = "a toast over the shell", .toast = true},
      {.name = "with Shift", .modifiers = {.shift = true}, .opens = false},
      {.name = "with Alt", .modifiers = {.alt = true}, .opens = false},
      {.name = "with Ctrl", .modifiers = {.control = true}, .opens = false},
      {.name = "with Super", .modifiers = {.command = true}, .opens = false},
  };
  for (const Case& c : cases) {
    // A new Desk per case, so that page, account and focus do not carry over.
    Desk d;
    {
      auto state = d.app->state().borrow_mut();
      state->page = c.page;
      if (c.signed_in) state->account = dori_net::auth::session::MinecraftSession{"uuid", "Steve", {}, 0, {}};
    }
    if (c.tour_skin) setenv(tour_skin.c_str(), "1", 1);
    if (c.field_text) {
      d.ui.set_text(d.field, c.field_text);
      d.ui.focus(d.field);
    }
    // An ordinary node above the shell is enough to count as a dialog.
    if (c.dialog) d.ui.insert_child(d.handles.window_root, Ui::kEnd, d.ui.region());
    // Built like the row that toast() makes, with the same class and ignoring the mouse; it lies
    // over the shell too but must not block the key.
    if (c.toast) {
      const NodeId toast = d.ui.hbox({}, 10);
      d.ui.add_class(toast, "toast");
      d.ui.node(toast)->mouse_transparent = true;
      d.ui.insert_child(d.handles.window_root, Ui::kEnd, toast);
    }
    // The key must be taken exactly when the wheel opens; otherwise it stays free for others, such
    // as the text field.
    EXPECT_EQ(d.key_taken(key::kB, c.modifiers), c.opens) << c.name;
    EXPECT_EQ(screens::emote_wheel::is_open(), c.opens) << c.name;
    if (c.opens) {
      EXPECT_TRUE(d.key_taken(key::kB)) << c.name << ": B again while open is taken";
    }
    // Letting go of B closes the wheel. It runs in every case because the open state is not part
    // of the Desk and would reach the next one.
    testing::key_taken(d.ui, key::kB, {}, ev::EventType::KeyReleased);
    EXPECT_FALSE(screens::emote_wheel::is_open()) << c.name;
    // The environment belongs to the whole process, so a variable left set would affect later
    // cases. The checks above do not end the test when they fail, so this line is still reached.
    unsetenv(tour_skin.c_str());
  }
}

}  // namespace
}  // namespace dori_launcher::app
