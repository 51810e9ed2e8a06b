#pragma once
// A 1500 x 940 window with the shell's layers around a page that holds a
// text field, Home's player stage and a side column; the App reachable
// (scripted unless asked: a scripted arcade reads no save), Home built, the
// arcade keys installed and fake arcades made on W. Given a data folder
// whose config/network.json names a service, the App has the service
// client over it.

#include <filesystem>
#include <memory>
#include <optional>
#include <utility>

#include "dori/launcher/app/app.hpp"
#include "dori/launcher/app/root_input.hpp"
#include "dori/launcher/common/services.hpp"
#include "dori/launcher/common/ui_hooks.hpp"
#include "dori/launcher/screens/home/arcade/card.hpp"
#include "dori/testsupport/fake_clock.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/ui/css/sheets.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/event/keyboard.hpp"
#include "dori/ui/event/routing.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/textinput/dispatch.hpp"
#include "dori/ui/ui/ui.hpp"
#include "app/key_press.hpp"
#include "screens/home/fake_arcade.hpp"
#include "ui_fixture.hpp"

namespace dori_launcher::testing {

struct ShellDesk {
  dori::testsupport::FakeClock clock;
  dori::testsupport::TempDir data;
  FakeArcadeFactory arcades;
  dori_ui::ui::Ui ui;
  shell::Shell handles;
  app::NodeId field;
  app::NodeId stage;
  app::NodeId side;
  app::AppPtr app;

  explicit ShellDesk(bool scripted = true, std::optional<std::filesystem::path> service_data = std::nullopt,
                     ServiceOptions service_options = {}) {
    namespace node = dori_ui::node;
    ui.set_base_sheet(dori_ui::css::default_stylesheet());
    field = ui.text_field("", false, "text-field", "TextField");
    ui.set_max_size(field, 200, 30);
    stage = ui.region();
    ui.set_pref_size(stage, 300, 300);
    side = ui.region();
    ui.set_pref_size(side, 200, 100);
    handles.content_host = ui.vbox({field, stage, side}, 8);
    handles.main_column = ui.create(node::Kind(node::BorderPaneData{}), "BorderPane", {});
    ui.set_center(handles.main_column, handles.content_host);
    handles.root = ui.create(node::Kind(node::BorderPaneData{}), "BorderPane", {"root"});
    ui.set_center(handles.root, handles.main_column);
    handles.backdrop = dori_ui::glass::backdrop::Backdrop::create(ui);
    handles.window_root = ui.create(node::Kind::plain(node::KindTag::StackPane), "StackPane", {"root"},
                                    {handles.backdrop->root(), handles.root});
    handles.window = dori_ui::testing::add_window(ui, handles.window_root);
    ui.windows()[handles.window].width = 1500;
    ui.windows()[handles.window].height = 940;
    app::AppParts parts;
    parts.env.data_dir = service_data.value_or(data.path());
    parts.scripted = scripted;
    if (service_data) {
      parts.net = make_service_context(parts.env, std::make_shared<UiHooks>(ui.waker()), std::move(service_options));
    }
    app = std::make_shared<app::App>(std::move(parts));
    app->set_shell(handles);
    app::detail::install_app(app);
    {
      auto state = app->state().borrow_mut();
      state->home_parts = app::HomeParts{stage, {}, {}, {}, false};
      app::HomeHandles home{};
      home.root = handles.content_host;
      home.left_column = handles.content_host;
      home.centre = stage;
      home.right_column = side;
      state->home = home;
    }
    app::install_arcade_keys(app, ui);
    ui.layout();
  }
  ~ShellDesk() {
    screens::home::arcade::stop_for_launch(ui);
    app::detail::forget_app();
  }
  ShellDesk(const ShellDesk&) = delete;
  ShellDesk& operator=(const ShellDesk&) = delete;

  // A pointer press and release at the window's bottom-right corner, on no control.
  void click_beside() {
    dori_ui::event::handle_pointer_moved(ui, 0, std::make_pair(1490.0, 930.0));
    dori_ui::event::handle_pointer_button(ui, 0, dori_ui::event::MouseButton::Primary, true, {});
    dori_ui::event::handle_pointer_button(ui, 0, dori_ui::event::MouseButton::Primary, false, {});
  }
  void tab() {
    dori_ui::event::InputEvent e;
    e.type = dori_ui::event::EventType::KeyPressed;
    e.key = dori_ui::event::key::kTab;
    dori_ui::textinput::handle_input(ui, handles.window_root, e);
  }
  // Whether a key event was taken before it reached the focused node.
  bool taken(dori_ui::event::Key k, dori_ui::event::Modifiers modifiers = {},
             dori_ui::event::EventType type = dori_ui::event::EventType::KeyPressed) {
    return key_taken(ui, k, modifiers, type);
  }
};

}  // namespace dori_launcher::testing
