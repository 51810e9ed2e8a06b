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

// A 1500 x 940 window with the shell's layers around a page that holds a
// text field and Home's player stage; the App reachable, Home built.
struct Desk {
  dori::testsupport::FakeClock clock;
  Ui ui;
  shell::Shell handles;
  NodeId field;
  NodeId stage;
  AppPtr app;

  Desk() {
    ui.set_base_sheet(dori_ui::css::default_stylesheet());
    field = ui.text_field("", false, "text-field", "TextField");
    ui.set_max_size(field, 200, 30);
    stage = ui.region();
    ui.set_pref_size(stage, 300, 300);
    handles.content_host = ui.vbox({field, stage}, 8);
    handles.main_column = ui.create(Kind(dori_ui::node::BorderPaneData{}), "BorderPane", {});
    ui.set_center(handles.main_column, handles.content_host);
    handles.root = ui.create(Kind(dori_ui::node::BorderPaneData{}), "BorderPane", {"root"});
    ui.set_center(handles.root, handles.main_column);
    handles.backdrop = std::make_shared<shell::Backdrop>();
    handles.backdrop->layer = ui.region();
    handles.window_root = ui.create(Kind::plain(KindTag::StackPane), "StackPane", {"root"},
                                    {handles.backdrop->layer, handles.root});
    handles.window = dori_ui::testing::add_window(ui, handles.window_root);
    ui.windows()[handles.window].width = 1500;
    ui.windows()[handles.window].height = 940;
    app = std::make_shared<App>(AppParts{});
    app->set_shell(handles);
    detail::install_app(app);
    app->state().borrow_mut()->home_parts = HomeParts{stage, {}, {}, {}, false};
    install_arcade_keys(app, ui);
    ui.layout();
  }
  ~Desk() { detail::forget_app(); }
  Desk(const Desk&) = delete;
  Desk& operator=(const Desk&) = delete;

  // A pointer press and release at the window's top-left corner, on no control.
  void click_beside() {
    ev::handle_pointer_moved(ui, 0, std::make_pair(1490.0, 930.0));
    ev::handle_pointer_button(ui, 0, ev::MouseButton::Primary, true, {});
    ev::handle_pointer_button(ui, 0, ev::MouseButton::Primary, false, {});
  }
  void tab() {
    ev::InputEvent e;
    e.type = ev::EventType::KeyPressed;
    e.key = key::kTab;
    dori_ui::textinput::handle_input(ui, handles.window_root, e);
  }
  // Whether a pressed key was taken before it reached the focused node.
  bool taken(ev::Key k, ev::Modifiers modifiers = {}) { return testing::key_taken(ui, k, modifiers); }
};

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
    Desk d;
    if (c.click) d.click_beside();
    if (c.tab) d.tab();
    d.clock.advance(milliseconds(c.ms));
    d.ui.focus(c.text_input ? d.field : d.stage);
    EXPECT_EQ(user_focused(), c.user_focused) << c.name;
    EXPECT_EQ(typing_in_field(d.ui, 0), c.user_focused) << c.name << ": an empty field types only when the user chose it";
  }
}

TEST(ArcadeKeys, AMovementKeyOnHomeGoesToTheArcadeUnlessSomethingElseWantsIt) {
  {
    Desk d;
    EXPECT_TRUE(d.taken(key::letter('w')));
    EXPECT_TRUE(d.taken(key::kLeft));
    EXPECT_FALSE(d.taken(key::letter('k'))) << "not a movement key";
    EXPECT_FALSE(d.taken(key::letter('w'), {.control = true}));
    EXPECT_FALSE(d.taken(key::letter('w'), {.alt = true}));
    EXPECT_FALSE(d.taken(key::letter('w'), {.command = true}));
  }
  {
    Desk d;  // a field the launcher focused, empty: keys still move
    d.ui.focus(d.field);
    EXPECT_TRUE(d.taken(key::letter('w')));
    d.ui.set_text(d.field, "Steve");
    EXPECT_FALSE(d.taken(key::letter('w'))) << "a field with text types";
  }
  {
    Desk d;  // a field the user clicked into types
    d.click_beside();
    d.ui.focus(d.field);
    EXPECT_FALSE(d.taken(key::letter('w')));
  }
  {
    Desk d;  // a dialog over the shell
    const NodeId dialog = d.ui.region();
    d.ui.set_max_size(dialog, 400, 300);
    d.ui.set_style(dialog, "-fx-background-color: #101014;");
    d.ui.insert_child(d.handles.window_root, Ui::kEnd, dialog);
    d.ui.layout();
    EXPECT_FALSE(d.taken(key::letter('w')));
    d.ui.node(dialog)->mouse_transparent = true;  // shown but not in front: no longer over it
    EXPECT_TRUE(d.taken(key::letter('w')));
  }
  {
    Desk d;  // another page
    d.app->state().borrow_mut()->page = "store";
    EXPECT_FALSE(d.taken(key::letter('w')));
  }
  {
    Desk d;  // Home's parts not built yet
    d.app->state().borrow_mut()->home_parts.reset();
    EXPECT_FALSE(d.taken(key::letter('w')));
  }
}

TEST(GlassRefresh, AtMostOnceIn120Ms) {
  dori::testsupport::FakeClock clock;
  Ui ui;
  const NodeId root = ui.create(Kind::plain(KindTag::StackPane), "StackPane", {"root"});
  dori_ui::testing::add_window(ui, root);
  int refreshed = 0;
  install_glass_refresh(ui, root, [&](Ui&, NodeId at) {
    EXPECT_EQ(at, root);
    ++refreshed;
  });
  for (const int ms : {0, 50, 69, 1, 119, 120}) {
    clock.advance(milliseconds(ms));
    ui.request_layout(root);
    ui.layout();
  }
  // Laid out at 0, 50, 119, 120, 239 and 359 ms: refreshed at 0, 120 and 359.
  EXPECT_EQ(refreshed, 3);
}

}  // namespace
}  // namespace dori_launcher::app
