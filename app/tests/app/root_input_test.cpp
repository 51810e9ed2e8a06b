/*
 * Drives the shell's input handling with synthetic pointer and key events and checks who gets
 * them: the focused text field, the arcade on Home, or nobody. Whether a field's focus counts as
 * the user's own depends on the time since the last press, so that test moves a fake clock between
 * press and focus. The arcade tests build on that rule, since a field the user chose keeps its
 * keys. The glass test stands apart, with a bare Ui and a counter of refreshes.
 */
#include "dori/launcher/app/root_input.hpp"

#include <gtest/gtest.h>

#include <chrono>

#include "dori/testsupport/fake_clock.hpp"
#include "dori/ui/css/sheets.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/event/keyboard.hpp"
#include "dori/ui/event/routing.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/textinput/dispatch.hpp"
#include "dori/ui/ui/ui.hpp"
#include "app/shell_desk.hpp"
#include "app/key_press.hpp"
#include "ui_fixture.hpp"

namespace dori_launcher::app {
namespace {

namespace ev = dori_ui::event;
namespace key = dori_ui::event::key;
using dori_ui::node::Kind;
using dori_ui::node::KindTag;
using dori_ui::ui::Ui;
using std::chrono::milliseconds;

using testing::ShellDesk;

TEST(TextFocus, ATextInputFocusedWithin400MsOfAPressOrTabIsTheUsers) {
  struct Case {
    const char* name;
    bool click;
    bool tab;
    int ms;           // from the press to the focus change
    bool text_input;  // the focus goes to the field, else to the stage
    bool user_focused;
  };
  const Case cases[] = {
      {"click, 100 ms", true, false, 100, true, true},   {"click, 399 ms", true, false, 399, true, true},
      {"click, 400 ms", true, false, 400, true, false},  {"Tab, 50 ms", false, true, 50, true, true},
      {"nothing before", false, false, 0, true, false}, {"not a text input", true, false, 10, false, false},
  };
  for (const Case& c : cases) {
    // A fresh desk for each case, so no press or focus from the case before counts; its destructor
    // stops the arcade and forgets the App.
    ShellDesk d;
    if (c.click) d.click_beside();
    if (c.tab) d.tab();
    // The clock moves after the press and before the focus change, as the gap between the two
    // decides. The bound is exclusive: 399 ms still counts as the user's, 400 ms doesn't.
    d.clock.advance(milliseconds(c.ms));
    d.ui.focus(c.text_input ? d.field : d.stage);
    EXPECT_EQ(user_focused(), c.user_focused) << c.name;
    EXPECT_EQ(typing_in_field(d.ui, 0), c.user_focused) << c.name << ": an empty field types only when the user chose it";
  }
}

TEST(ArcadeKeys, AMovementKeyOnHomeOpensTheArcadeUnlessSomethingElseWantsIt) {
  enum Setting { Plain, ProgramFocus, ProgramFocusWithText, UserFocus, Dialog, DialogBehind, OtherPage, NoHome };
  struct Case {
    const char* name;
    ev::Key key;
    ev::Modifiers modifiers;
    ev::EventType type;
    Setting setting;
    bool opens;
  };
  const ev::EventType press = ev::EventType::KeyPressed;
  const Case cases[] = {
      {"W", key::letter('w'), {}, press, Plain, true},
      {"Shift+W", key::letter('w'), {.shift = true}, press, Plain, true},
      {"Left", key::kLeft, {}, press, Plain, true},
      {"Down", key::kDown, {}, press, Plain, true},
      {"S", key::letter('s'), {}, press, Plain, true},
      {"Ctrl+W", key::letter('w'), {.control = true}, press, Plain, false},
      {"Alt+W", key::letter('w'), {.alt = true}, press, Plain, false},
      {"Super+W", key::letter('w'), {.command = true}, press, Plain, false},
      {"W released", key::letter('w'), {}, ev::EventType::KeyReleased, Plain, false},
      {"G", key::letter('g'), {}, press, Plain, false},
      {"K", key::letter('k'), {}, press, Plain, false},
      {"F", key::letter('f'), {}, press, Plain, false},
      {"a field the launcher focused, empty", key::letter('w'), {}, press, ProgramFocus, true},
      {"a field with text types", key::letter('w'), {}, press, ProgramFocusWithText, false},
      {"a field the user clicked into types", key::letter('w'), {}, press, UserFocus, false},
      {"a dialog over the shell", key::kUp, {}, press, Dialog, false},
      {"a dialog shown but not in front", key::kUp, {}, press, DialogBehind, true},
      {"another page", key::letter('w'), {}, press, OtherPage, false},
      {"Home not built", key::letter('w'), {}, press, NoHome, false},
  };
  for (const Case& c : cases) {
    ShellDesk d;
    // No press comes before this focus, so it counts as the program's; only text in the field then
    // makes it keep the key.
    if (c.setting == ProgramFocus || c.setting == ProgramFocusWithText) d.ui.focus(d.field);
    if (c.setting == ProgramFocusWithText) d.ui.set_text(d.field, "Steve");
    if (c.setting == UserFocus) {
      // The click lands on no control, so the field gets its focus from the next call, 0 ms later
      // on the fake clock and so within the 400 ms.
      d.click_beside();
      d.ui.focus(d.field);
    }
    if (c.setting == Dialog || c.setting == DialogBehind) {
      const NodeId dialog = d.ui.region();
      d.ui.set_max_size(dialog, 400, 300);
      d.ui.set_style(dialog, "-fx-background-color: #101014;");
      // Added last to the window's stack, the dialog lies over the whole shell.
      d.ui.insert_child(d.handles.window_root, Ui::kEnd, dialog);
      // Both dialog cases add the same node; this flag alone decides whether it holds the key
      // back.
      d.ui.node(dialog)->mouse_transparent = c.setting == DialogBehind;
      d.ui.layout();
    }
    if (c.setting == OtherPage) d.app->state().borrow_mut()->page = "store";
    if (c.setting == NoHome) d.app->state().borrow_mut()->home_parts.reset();
    // The key is taken exactly when the arcade opens; in the other cases it is left for the
    // focused node.
    EXPECT_EQ(d.taken(c.key, c.modifiers, c.type), c.opens) << c.name;
    EXPECT_EQ(screens::home::arcade::is_active(), c.opens) << c.name;
    if (!c.opens) continue;
    ASSERT_NE(d.arcades.made, nullptr) << c.name;
    const auto& keys = d.arcades.made->keys;
    // The opening press is also handed to the new arcade, once: W both opens the game and is its
    // first key, with phase 0 for a press.
    ASSERT_EQ(keys.size(), 1u) << c.name;
    EXPECT_EQ(keys[0].first, screens::home::arcade::arcade_key(c.key)) << c.name << ": the opening key reaches the game";
    EXPECT_EQ(keys[0].second, 0) << c.name;
    // The flag stands for Ctrl alone, so Shift+W, which also opens the arcade, leaves it false.
    EXPECT_FALSE(d.arcades.made->key_modifiers[0]) << c.name << ": with no modifier";
  }
}

TEST(ArcadeKeys, NoArcadeYetLeavesTheKeyAlone) {
  ShellDesk d;
  // Has to follow the desk's construction, as the desk sets up the fake arcades that W would
  // otherwise open.
  screens::home::arcade::set_factory(nullptr);
  EXPECT_FALSE(d.taken(key::letter('w')));
  EXPECT_FALSE(screens::home::arcade::current());
}

TEST(ArcadeKeys, AnOpenArcadeGetsEveryKeyWithItsPhaseAndCtrlButNotWhileTheUserTypes) {
  ShellDesk d;
  // This W opens the arcade and is recorded as keys[0], so the four events below land at 1 to 4:
  // the release, Ctrl+Q, Super+Q and G. Ctrl and Super keep a closed arcade from opening, but an
  // open one takes those keys too.
  ASSERT_TRUE(d.taken(key::letter('w')));
  testing::FakeArcade& arcade = *d.arcades.made;
  EXPECT_TRUE(d.taken(key::letter('w'), {}, ev::EventType::KeyReleased));
  EXPECT_TRUE(d.taken(key::letter('q'), {.control = true}));
  EXPECT_TRUE(d.taken(key::letter('q'), {.command = true}));
  EXPECT_TRUE(d.taken(key::letter('g')));
  ASSERT_EQ(arcade.keys.size(), 5u);
  EXPECT_EQ(arcade.keys[1].second, 1) << "a release";
  EXPECT_TRUE(arcade.key_modifiers[2]) << "Ctrl goes with the key";
  EXPECT_FALSE(arcade.key_modifiers[3]) << "Super does not";
  EXPECT_EQ(arcade.keys[4].first.key, screens::home::arcade::ArcadeKey::Other);
  d.ui.focus(d.field);  // by program, empty: the arcade keeps the keys
  EXPECT_TRUE(d.taken(key::letter('a')));
  d.click_beside();
  // The field already holds the program's focus, so the focus moves away first; the later call is
  // then a real focus change right after a press.
  d.ui.focus(d.handles.root);
  d.click_beside();
  d.ui.focus(d.field);
  EXPECT_FALSE(d.taken(key::letter('a'))) << "the user clicked into the field";
  // The five from before and the A pressed under the program's focus; the last A went to the field
  // and isn't recorded.
  EXPECT_EQ(arcade.keys.size(), 6u);
}

TEST(GlassRefresh, AfterEveryLayoutThatFollowsATreeEditAndNoOther) {
  Ui ui;
  const NodeId root = ui.create(Kind::plain(KindTag::StackPane), "StackPane", {"root"});
  dori_ui::testing::add_window(ui, root);
  int refreshed = 0;
  install_glass_refresh(ui, root, [&](Ui& u, NodeId at) {
    EXPECT_EQ(at, root);
    ++refreshed;
    // What the refresh adds itself asks for no second one.
    u.add_class(root, "glass-walked");
  });
  // Requests the layout explicitly, so a pass also runs when the tree has not been edited; without
  // that the unchanged cases would prove nothing.
  const auto lay_out = [&] {
    ui.request_layout(root);
    ui.layout();
  };
  lay_out();
  EXPECT_EQ(refreshed, 1) << "the first layout";
  // Two passes, because the class the callback added during the first refresh is itself an edit
  // and could show up as a late second refresh.
  lay_out();
  lay_out();
  EXPECT_EQ(refreshed, 1) << "nothing changed";
  const NodeId card = ui.create(Kind::vbox(true), "VBox", {});
  ui.insert_child(root, Ui::kEnd, card);
  lay_out();
  EXPECT_EQ(refreshed, 2) << "a node joined";
  // A pass with no edit between the two changes: had it refreshed, the count below would be 4, not
  // 3.
  lay_out();
  ui.add_class(card, "card");
  lay_out();
  EXPECT_EQ(refreshed, 3) << "a class changed";
  ui.toggle_class(card, "card", true);  // already there: no edit
  lay_out();
  EXPECT_EQ(refreshed, 3);
  ui.detach(card);
  lay_out();
  EXPECT_EQ(refreshed, 4) << "a node left";
  // Detaching only takes the card out of the tree, so it is freed separately, after the last
  // count.
  ui.destroy(card);
}

}  // namespace
}  // namespace dori_launcher::app
