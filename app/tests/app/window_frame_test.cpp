#include "dori/launcher/app/window_frame.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <variant>
#include <vector>

#include "dori/ui/event/event.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/event/routing.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::app {
namespace {

namespace ev = dori_ui::event;
namespace request = dori_ui::ui::request;
using dori_ui::node::NodeId;
using dori_ui::ui::Ui;

// A 1500 x 940 window whose root holds a 56 px top bar with a title label
// and a "no-drag" box, framed.
struct Framed {
  Ui ui;
  NodeId root;
  NodeId topbar;
  NodeId title;
  NodeId no_drag;
  std::size_t window = 0;
  WindowFrame frame;
  std::vector<NodeId> root_presses;

  explicit Framed(bool maximized = false) {
    title = ui.label(dori_ui::node::kLabel, "Label", {"label"}, "Dori");
    no_drag = ui.region();
    ui.add_class(no_drag, "no-drag");
    ui.set_pref_size(no_drag, 80, 30);
    const NodeId grow = ui.region();
    ui.set_hgrow(grow, 2);
    topbar = ui.hbox({title, no_drag, grow}, 8);
    ui.add_class(topbar, "topbar");
    ui.set_min_height(topbar, 56);
    ui.set_max_height(topbar, 56);
    const NodeId column = ui.vbox({topbar}, 0);
    root = ui.create(dori_ui::node::Kind::plain(dori_ui::node::KindTag::StackPane), "StackPane", {"root"}, {column});
    dori_ui::ui::Window w;
    w.root = root;
    w.width = 1500;
    w.height = 940;
    w.maximized = maximized;
    ui.windows().push_back(std::move(w));
    frame = install_window_frame(ui, window, root, topbar);
    ui.add_event_handler(root, ev::EventType::Pressed,
                         [this](Ui&, ev::InputEvent& e) { root_presses.push_back(e.target); });
    ui.layout();
  }

  void move(double x, double y) { ev::handle_pointer_moved(ui, window, std::make_pair(x, y)); }
  void button(bool down) { ev::handle_pointer_button(ui, window, ev::MouseButton::Primary, down, {}); }
  std::vector<dori_ui::ui::WindowRequest> take_requests() { return std::exchange(ui.windows()[window].requests, {}); }
  bool pseudo_maximized() {
    const auto& names = ui.node(root)->pseudo_names;
    return std::find(names.begin(), names.end(), "maximized") != names.end();
  }
  // The centre of a node in window coordinates.
  std::pair<double, double> centre(NodeId n) {
    const dori_ui::ui::Bounds b = ui.bounds_in_window(n);
    return {b.x + b.width / 2, b.y + b.height / 2};
  }
};

template <class R>
bool has(const std::vector<dori_ui::ui::WindowRequest>& requests) {
  return std::any_of(requests.begin(), requests.end(),
                     [](const dori_ui::ui::WindowRequest& r) { return std::holds_alternative<R>(r); });
}

TEST(WindowFrame, TheTopBarEndsWithTheSeparatorAndTheThreeButtons) {
  Framed f;
  const std::vector<NodeId> bar = f.ui.children(f.topbar);
  ASSERT_GE(bar.size(), 2u);
  EXPECT_EQ(bar[bar.size() - 2], f.frame.separator);
  EXPECT_EQ(bar.back(), f.frame.buttons);
  EXPECT_EQ(f.ui.children(f.frame.buttons), (std::vector<NodeId>{f.frame.minimize, f.frame.maximize, f.frame.close}));
  EXPECT_TRUE(f.ui.has_class(f.frame.separator, "hairline-v"));
  EXPECT_EQ(*f.ui.node(f.frame.separator)->margin, (dori_ui::css::Insets{0, 4, 0, 6}));
  for (const NodeId b : {f.frame.minimize, f.frame.maximize, f.frame.close}) {
    EXPECT_TRUE(f.ui.has_class(b, "window-button"));
    EXPECT_TRUE(f.ui.has_class(b, "no-motion"));
  }
  EXPECT_TRUE(f.ui.has_class(f.frame.close, "window-button-close"));
  EXPECT_TRUE(f.ui.has_class(f.root, "window-frame"));
  EXPECT_FALSE(f.pseudo_maximized());
  // The buttons sit at the bar's right end, inside the window.
  const dori_ui::ui::Bounds close = f.ui.bounds_in_window(f.frame.close);
  EXPECT_GT(close.x, 1300);
  EXPECT_LE(close.x + close.width, 1500);
}

TEST(WindowFrame, DraggingTheTopBarFiveUnitsMovesTheWindow) {
  struct Case {
    const char* name;
    double dx, dy;
    bool maximized;
    bool moves;
  };
  const Case cases[] = {
      {"4 px", 4, 0, false, false},
      {"5 px", 5, 0, false, true},
      {"3-4-5", 3, 4, false, true},
      {"4.9 px", 3.4, 3.5, false, false},
      {"maximized, 5 px", 0, 5, true, true},
  };
  for (const Case& c : cases) {
    Framed f(c.maximized);
    f.move(600, 28);
    f.button(true);
    f.move(600 + c.dx, 28 + c.dy);
    const auto requests = f.take_requests();
    EXPECT_EQ(has<request::DragWindow>(requests), c.moves) << c.name;
    // A maximized window is first restored, then moved.
    const bool restores = !requests.empty() && std::holds_alternative<request::SetMaximized>(requests.front()) &&
                          !std::get<request::SetMaximized>(requests.front()).maximized;
    EXPECT_EQ(restores, c.maximized && c.moves) << c.name;
    f.button(false);
  }
}

TEST(WindowFrame, ButtonsAndNoDragNodesNeverMoveOrMaximize) {
  Framed f;
  for (const NodeId n : {f.frame.close, f.no_drag}) {
    const auto [x, y] = f.centre(n);
    f.move(x, y);
    f.button(true);
    f.move(x + 20, y);
    f.button(false);
    EXPECT_FALSE(has<request::DragWindow>(f.take_requests()));
    // A double click there does not maximize either.
    f.move(x, y);
    for (int i = 0; i < 2; ++i) {
      f.button(true);
      f.button(false);
    }
    EXPECT_FALSE(has<request::SetMaximized>(f.take_requests()));
  }
  // On the bar itself a double click toggles.
  f.move(600, 28);
  for (int i = 0; i < 2; ++i) {
    f.button(true);
    f.button(false);
  }
  const auto requests = f.take_requests();
  ASSERT_TRUE(has<request::SetMaximized>(requests));
}

TEST(WindowFrame, TheBorderResizesFromItsEdgeAndKeepsThePress) {
  struct Case {
    double x, y;
    std::uint8_t edge;
  };
  const Case cases[] = {{3, 3, 16}, {750, 2, 11}, {750, 937, 12}, {1497, 400, 13}, {2, 400, 14},
                        {1497, 3, 15}, {1497, 937, 17}, {2, 937, 18}, {750, 6, 255}, {6, 400, 255}};
  for (const Case& c : cases) {
    Framed f;
    f.move(c.x, c.y);
    EXPECT_EQ(f.ui.windows()[0].edge_cursor, c.edge) << c.x << "," << c.y;
    f.button(true);
    const auto requests = f.take_requests();
    const bool resizes = !requests.empty() && std::holds_alternative<request::DragResize>(requests.front()) &&
                         std::get<request::DragResize>(requests.front()).edge == c.edge;
    EXPECT_EQ(resizes, c.edge != 255) << c.x << "," << c.y;
    EXPECT_EQ(f.root_presses.empty(), c.edge != 255) << c.x << "," << c.y;  // consumed on the border
    f.button(false);
  }
  Framed maximized(true);
  maximized.move(3, 3);
  EXPECT_EQ(maximized.ui.windows()[0].edge_cursor, 255);
  maximized.button(true);
  EXPECT_FALSE(has<request::DragResize>(maximized.take_requests()));
}

TEST(WindowFrame, ButtonsSendTheirRequestsAndFollowTheMaximizedState) {
  Framed f;
  f.ui.fire_action(f.frame.minimize);
  EXPECT_TRUE(has<request::Minimize>(f.take_requests()));
  f.ui.fire_action(f.frame.maximize);
  auto requests = f.take_requests();
  ASSERT_TRUE(has<request::SetMaximized>(requests));
  EXPECT_TRUE(std::get<request::SetMaximized>(requests.back()).maximized);

  f.ui.set_window_maximized(0, true);
  EXPECT_TRUE(f.pseudo_maximized());
  const std::vector<NodeId> glyph = f.ui.children(f.frame.glyph_holder);
  ASSERT_EQ(glyph.size(), 1u);
  EXPECT_EQ(f.ui.children(glyph[0]).size(), 2u);  // the two offset squares
  EXPECT_EQ(*f.ui.node(f.frame.maximize)->tooltip->text, "Restore");
  f.ui.fire_action(f.frame.maximize);
  requests = f.take_requests();
  ASSERT_TRUE(has<request::SetMaximized>(requests));
  EXPECT_FALSE(std::get<request::SetMaximized>(requests.back()).maximized);

  f.ui.set_window_maximized(0, false);
  EXPECT_FALSE(f.pseudo_maximized());
  EXPECT_EQ(f.ui.node(f.ui.children(f.frame.glyph_holder)[0])->type_name, "Rectangle");
  EXPECT_EQ(*f.ui.node(f.frame.maximize)->tooltip->text, "Maximize");

  // Close asks the window's close hook; a refusal keeps the window.
  bool asked = false;
  f.ui.windows()[0].close_handler = std::make_shared<const std::function<bool(Ui&, std::size_t)>>(
      [&asked](Ui&, std::size_t) { return !(asked = true); });
  f.ui.fire_action(f.frame.close);
  EXPECT_TRUE(asked);
  EXPECT_TRUE(f.ui.windows()[0].open);
  f.ui.windows()[0].close_handler = nullptr;
  f.ui.fire_action(f.frame.close);
  EXPECT_FALSE(f.ui.windows()[0].open);
}

TEST(WindowFrame, AWindowAlreadyMaximizedStartsWithTheRestoreGlyph) {
  Framed f(true);
  EXPECT_TRUE(f.pseudo_maximized());
  EXPECT_EQ(*f.ui.node(f.frame.maximize)->tooltip->text, "Restore");
  EXPECT_EQ(f.ui.children(f.ui.children(f.frame.glyph_holder)[0]).size(), 2u);
}

}  // namespace
}  // namespace dori_launcher::app
