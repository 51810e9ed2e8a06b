/*
 * Sends synthetic input events into a small node tree and checks which sound requests come out.
 * The fixture connects its own channel in place of a sound thread, installs the filters on the
 * window root and adds test nodes beneath it. An event passes the root's filters on its way to the
 * target, and a filter that decides on a sound puts a message in the channel, which sent() drains
 * into names. Time comes from a fake clock, so debounce limits can be met to the millisecond. The
 * channel, the on/off switch and the warm flag are shared beyond a single Ui, so tests have to set
 * or reset them.
 */
#include "ui_sounds/filters.hpp"

#include <gtest/gtest.h>

#include "dori/guards.hpp"
#include "dori/refuse_allowances.hpp"
#include "dori/testsupport/fake_clock.hpp"
#include "dori/testsupport/scoped_env.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/pickers/combo_base.hpp"
#include "dori/ui/textinput/dispatch.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/ui/ui_sounds/sounds.hpp"
#include "ui_fixture.hpp"
#include "ui_sounds/channel.hpp"

namespace dori_ui::ui_sounds {
namespace {

using namespace std::chrono_literals;
using event::EventType;
using event::MouseButton;
using node::NodeId;
using Sent = std::vector<std::string>;

// A window whose root carries the sound filters, with the sound channel
// connected to the test instead of a sound thread.
class SoundFilters : public ::testing::Test {
 protected:
  SoundFilters() {
    // The channel goes in before the filters, so that requests have somewhere to go and the test
    // can read them.
    connect(channel_);
    set_enabled(true);
    root_ = ui_.create({}, "Pane");
    testing::add_window(ui_, root_);
    install(ui_, root_);
  }
  // The connection outlives the fixture unless it is dropped here, and a later test's requests
  // would then go to this test's channel.
  ~SoundFilters() override { connect(nullptr); }

  // Returns the id it was given, so that creating, attaching and naming a node fit in one
  // expression.
  NodeId add(NodeId node) {
    ui_.insert_child(root_, ui::Ui::kEnd, node);
    return node;
  }
  // Names the target directly, with no pointer position or hit test, so nodes need no layout to
  // receive events.
  void dispatch(NodeId target, EventType type, MouseButton button = MouseButton::Primary) {
    event::InputEvent e;
    e.type = type;
    e.button = button;
    e.target = target;
    textinput::handle_input(ui_, target, e);
  }
  void press(NodeId target, MouseButton button = MouseButton::Primary) { dispatch(target, EventType::Pressed, button); }
  void hover(NodeId target) { dispatch(target, EventType::EnteredTarget); }
  // The handler does nothing; having one at all is what the filters look for.
  void clicked_handler(NodeId node) {
    ui_.set_event_handler(node, EventType::Clicked, [](ui::Ui&, event::InputEvent&) {});
  }
  // What reached the channel since the last call.
  Sent sent() {
    Sent out;
    for (;;) {
      const Channel::Received r = channel_->receive(0ms);
      const Message* m = std::get_if<Message>(&r);
      if (!m) return out;
      // Warm-ups and launcher starts are told apart by kind, not by family, so they get names of
      // their own here.
      out.emplace_back(m->kind == Message::Kind::WarmUp          ? "warm-up"
                       : m->kind == Message::Kind::LauncherStart ? "launcher start"
                                                                 : std::string(m->family));
    }
  }

  // Declared first and so destroyed last, which keeps the fake clock in place while the channel
  // and the Ui are torn down.
  dori::testsupport::FakeClock clock_;
  std::shared_ptr<Channel> channel_ = std::make_shared<Channel>();
  ui::Ui ui_;
  NodeId root_;
};

TEST_F(SoundFilters, InstallRegistersFourFiltersInOrder) {
  std::vector<std::pair<std::uint8_t, bool>> handlers;
  for (const node::InputHandler& h : ui_.node(root_)->input_handlers) handlers.emplace_back(h.code, h.capture);
  // Each pair is an event code and the capture flag. The flag is what makes these filters, run at
  // the root before the event reaches its target.
  const std::vector<std::pair<std::uint8_t, bool>> expected = {{7, true}, {5, true}, {14, true}, {0, true}};
  EXPECT_EQ(handlers, expected) << "moved, entered target, action, pressed";
}

TEST_F(SoundFilters, PressesClickOnSourcesAndLeaveButtonsToTheirAction) {
  const NodeId combo = add(ui_.combo_box({"a", "b"}));
  const NodeId menu = add(ui_.menu_button("More", {}));
  const NodeId button = add(ui_.button("OK"));
  const NodeId check = add(ui_.check_box("Sound"));
  const NodeId base_inner = ui_.region();
  // There are two ways to make a pane a combo base, by style class here and by mark_combo_base
  // below. In both the press lands on a child, so the filter has to look at ancestors.
  add(ui_.create({}, "Pane", {"dori.comboBase"}, {base_inner}));
  const NodeId marked_inner = ui_.region();
  pickers::mark_combo_base(ui_, add(ui_.create({}, "Pane", {}, {marked_inner})));
  const NodeId caption = ui_.label(node::kLabel, "Label", {}, "caption");
  const NodeId card = add(ui_.create({}, "Pane", {}, {caption}));
  // The press lands on the caption, which has no handler; the click comes from the panel around
  // it.
  clicked_handler(card);
  const NodeId plain = add(ui_.region());
  const NodeId off_inner = ui_.region();
  const NodeId off = add(ui_.create({}, "Pane", {}, {off_inner}));
  // The same set-up as the card, except that the panel is disabled, so its silence is due to that
  // alone.
  clicked_handler(off);
  ui_.set_disable(off, true);
  const NodeId off_button = add(ui_.button("Off"));
  ui_.set_disable(off_button, true);
  struct Case {
    const char* what;
    NodeId target;
    MouseButton button;
    Sent sounds;
  };
  // Buttons and check boxes stay silent on a press because their action makes the sound; otherwise
  // one click would be heard at both. The combo box sounds on the press and stays silent on an
  // action.
  const Case cases[] = {
      {"combo box", combo, MouseButton::Primary, {"click"}},
      {"menu button", menu, MouseButton::Primary, {"click"}},
      {"button", button, MouseButton::Primary, {}},
      {"check box", check, MouseButton::Primary, {}},
      {"inside a comboBase", base_inner, MouseButton::Primary, {"click"}},
      {"inside a marked picker", marked_inner, MouseButton::Primary, {"click"}},
      {"label in a panel with a clicked handler", caption, MouseButton::Primary, {"click"}},
      {"plain region", plain, MouseButton::Primary, {}},
      {"inside a disabled panel", off_inner, MouseButton::Primary, {}},
      {"disabled button", off_button, MouseButton::Primary, {}},
      {"secondary button", combo, MouseButton::Secondary, {}},
      {"stale node", NodeId{}, MouseButton::Primary, {}},
  };
  for (const Case& c : cases) {
    // Well past the 40 ms debounce, so a silent case is silent because of its target or button,
    // not because of the case before it.
    clock_.advance(100ms);
    press(c.target, c.button);
    EXPECT_EQ(sent(), c.sounds) << c.what;
  }
}

TEST_F(SoundFilters, ActionsPlayByKindStateAndClass) {
  // Sets the list of classes the case names, since the sound of a button's action is chosen from
  // them.
  const auto button_with = [&](std::vector<std::string> classes) {
    const NodeId b = add(ui_.button("B"));
    ui_.set_classes(b, std::move(classes));
    return b;
  };
  const NodeId check = add(ui_.check_box("Sound"));
  const NodeId radio = add(ui_.radio_button("One"));
  const NodeId menu = add(ui_.menu_button("More", {}));
  ui_.add_class(menu, "topnav-tab");
  const NodeId combo = add(ui_.combo_box({"a"}));
  const NodeId plain = add(ui_.label(node::kLabel, "Label", {}, "caption"));
  const NodeId region = add(ui_.region());
  struct Case {
    const char* what;
    NodeId target;
    Sent sounds;
  };
  // The order of the first two rows matters: they share one check box, which goes on in the first
  // and off in the second. In the sidebar row both classes match, and "sidebar-nav" wins over
  // "nav-item", giving "page" rather than "tab".
  const Case cases[] = {
      {"check box on", check, {"toggle_on"}},
      {"check box off", check, {"toggle_off"}},
      {"radio button", radio, {"toggle_on"}},
      {"button without classes", button_with({}), {"click"}},
      {"sidebar", button_with({"nav-item", "sidebar-nav"}), {"page"}},
      {"nav item", button_with({"button", "nav-item"}), {"tab"}},
      {"segmented", button_with({"segmented-button"}), {"tab"}},
      {"tw nav item", button_with({"tw-nav-item"}), {"tab"}},
      {"other class", button_with({"primary"}), {"click"}},
      {"menu button", menu, {"tab"}},
      {"combo box", combo, {}},
      {"plain label", plain, {}},
      {"region", region, {}},
  };
  for (const Case& c : cases) {
    clock_.advance(100ms);
    // Label-like nodes go through activate, which flips the check box before the sound is chosen,
    // so turning it on is heard as "toggle_on". Other kinds get a bare Action event.
    if (ui_.node(c.target)->kind.get<node::LabelData>()) {
      ui_.activate(c.target);
    } else {
      dispatch(c.target, EventType::Action);
    }
    EXPECT_EQ(sent(), c.sounds) << c.what;
  }
}

TEST_F(SoundFilters, PressAndActionShareA40MsDebounceThatActionsAlwaysRestart) {
  const NodeId combo = add(ui_.combo_box({"a"}));
  const NodeId button = add(ui_.button("OK"));
  const NodeId region = add(ui_.region());
  struct Step {
    std::chrono::milliseconds after;
    NodeId target;
    bool action;
    Sent sounds;
  };
  // Added up, the steps fall at 0, 30, 40, 79, 80, 119 and 159 ms. The refused press at 30 does
  // not restart the time, or the one at 40 would be silent. The silent region action at 80 does:
  // counted from the action at 79, the one at 119 would be 40 ms later and would play. The last
  // step is 40 ms after 119 and clicks.
  const Step steps[] = {
      {0ms, combo, false, {"click"}},
      {30ms, combo, false, {}},           // 30 ms after the first
      {10ms, combo, false, {"click"}},    // 40 ms after the first
      {39ms, button, true, {}},           // shared with the press
      {1ms, region, true, {}},            // no sound, yet the time is taken
      {39ms, button, true, {}},
      {40ms, button, true, {"click"}},
  };
  for (const Step& s : steps) {
    clock_.advance(s.after);
    if (s.action) {
      dispatch(s.target, EventType::Action);
    } else {
      press(s.target);
    }
    EXPECT_EQ(sent(), s.sounds) << s.after.count();
  }
  // A clock that went back plays nothing.
  clock_.set_wall(clock_.wall_now() - 1s);
  press(combo);
  EXPECT_EQ(sent(), Sent{});
}

TEST_F(SoundFilters, HoversPlayOnClickableTargetsAtMostEvery71Ms) {
  const NodeId button = add(ui_.button("OK"));
  const NodeId hand = add(ui_.region());
  clicked_handler(hand);
  ui_.set_style(hand, "-fx-cursor: hand;");
  // Differs from the region above only in lacking the cursor style, and gets the same CSS pass
  // below.
  const NodeId arrow = add(ui_.region());
  clicked_handler(arrow);
  const NodeId base = add(ui_.create({}, "Pane", {"dori.comboBase"}));
  const NodeId off = add(ui_.button("Off"));
  ui_.set_disable(off, true);
  const NodeId inner = ui_.region();
  add(ui_.create({}, "Pane", {}, {inner}));
  // The cursor given in the style has to be applied to the node before the hover filter can see
  // it.
  ui_.apply_css(hand);
  ui_.apply_css(arrow);
  struct Step {
    std::chrono::milliseconds after;
    NodeId target;
    Sent sounds;
  };
  // The hover at 70 ms is refused and the one at 71 ms plays, so the limit is 71 ms and a refused
  // hover does not restart it. The later steps are 100 ms apart, which leaves the target as the
  // reason for their silence.
  const Step steps[] = {
      {0ms, button, {"hover"}},
      {70ms, base, {}},
      {1ms, base, {"hover"}},
      {100ms, hand, {"hover"}},
      {100ms, arrow, {}},  // a clicked handler without the hand cursor
      {100ms, off, {}},
      {100ms, inner, {}},
      {100ms, NodeId{}, {}},
  };
  for (const Step& s : steps) {
    clock_.advance(s.after);
    hover(s.target);
    EXPECT_EQ(sent(), s.sounds) << s.after.count();
  }
}

TEST_F(SoundFilters, MovesSendOneWarmUpPerOpening) {
  dispatch(root_, EventType::Moved);
  dispatch(root_, EventType::Moved);
  // Shares the warm flag with the filter on moves, so three requests in a row still send one
  // message.
  warm_up();
  EXPECT_EQ(sent(), Sent{"warm-up"});
  // Clearing the flag is what allows the next warm-up; without this the second move would send
  // nothing.
  warm_flag().store(false);  // the sound thread closed the output
  dispatch(root_, EventType::Moved);
  EXPECT_EQ(sent(), Sent{"warm-up"});
}

// The switch is kept in memory: hovers and requests on the UI thread, with
// every allowance refused, read no file (the guard fails the test at one),
// however long the pointer moves, and follow each change at once.
TEST_F(SoundFilters, TheSwitchSilencesEverythingAndNoRequestReadsAFile) {
  const NodeId button = add(ui_.button("OK"));
  const auto mark = dori::thread::mark_ui_thread();
  const dori::thread::RefuseAllowances every_file;
  // The second row gets its warm-up although warm_up was also called in the first, so a request
  // made while switched off does not set the warm flag. The last row gets none, so switching off
  // does not clear it either.
  const struct {
    bool on;
    Sent requests;
  } cases[] = {{false, {}},
               {true, {"notify", "click", "launcher start", "warm-up"}},
               {false, {}},
               {true, {"notify", "click", "launcher start"}}};  // one warm-up per opening
  for (const auto& c : cases) {
    SCOPED_TRACE(c.on);
    set_enabled(c.on);
    EXPECT_EQ(enabled(), c.on);
    for (int i = 0; i < 30; ++i) {
      // Past the 71 ms hover limit, so with the switch on each of the 30 hovers has to sound.
      clock_.advance(100ms);
      hover(button);
      EXPECT_EQ(sent(), c.on ? Sent{"hover"} : Sent{}) << i;
    }
    // The clock stands still through these four calls, and each one still goes out; direct
    // requests are not held back by the debounce of the filters.
    play("notify");
    play_click();
    play_launcher_start();
    warm_up();
    EXPECT_EQ(sent(), c.requests);
  }
}

TEST(SoundRequests, WithoutTheSoundThreadNothingIsSentAndHeadlessStartsNone) {
  // Set before install, so that the filters are put in with headless mode already on.
  dori::testsupport::ScopedEnv headless("DORI_UI_HEADLESS", "1");
  connect(nullptr);
  ui::Ui ui;
  const NodeId root = ui.create({}, "Pane");
  install(ui, root);
  EXPECT_FALSE(connected());
  play("click");
  warm_up();
  // A warm-up that could not be sent leaves the flag clear, so a later one, with a channel
  // connected, is not taken for a repeat.
  EXPECT_FALSE(warm_flag().load());
  EXPECT_EQ(ui.node(root)->input_handlers.size(), 4u) << "the filters are there, with no channel to send to";
}

}  // namespace
}  // namespace dori_ui::ui_sounds
