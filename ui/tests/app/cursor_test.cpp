/*
 * Checks which cursor a window shows, how cursor kinds map to SDL's system cursors, the two drawn
 * hand images, and where the input method is told the caret is. The cursor and caret tests share
 * one laid-out window, Styled, and drive it by pointer events, focus changes and direct writes to
 * the window's cursor fields. The other two tests need no window and check plain functions.
 */
#include "app/cursor.hpp"

#include <gtest/gtest.h>

#include "dori/ui/event/routing.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_ui::app {
namespace {

using node::NodeId;

// A 400 x 300 window: a "text" pane holding a "hand" button and a plain
// region, and a text field.
struct Styled {
  ui::Ui ui;
  NodeId button = ui.button("Go");
  NodeId plain = ui.region();
  // Children are made before their parents, so the order of these members matters: each
  // initializer uses the ids declared above it.
  NodeId pane = ui.create({}, "Pane", {"texty"}, {button, plain});
  NodeId field = ui.text_field("abc", false, "text-field", "TextField");
  NodeId root = ui.create({}, "Pane", {}, {pane, field});
  std::size_t window = 0;

  Styled() {
    ui.add_stylesheet("cursors", ".texty { -fx-cursor: text; } .button { -fx-cursor: hand; } "
                                 ".hidden-pointer { -fx-cursor: none; }");
    ui::WindowSpec spec;
    spec.width = 400;
    spec.height = 300;
    window = ui.open_window(spec, root);
    ui.windows()[window].system_focus = true;
    place(pane, 0, 0, 200, 100);
    place(button, 10, 10, 80, 30);
    place(plain, 100, 10, 50, 30);
    place(field, 40, 150, 120, 30);
    ui.layout();
  }
  // Minimum and preferred size are set alike, so neither asks for another size than the one given.
  // The pane sits at 0, 0, so positions of its children are window coordinates too.
  void place(NodeId n, double x, double y, double w, double h) {
    ui.set_min_size(n, w, h);
    ui.set_pref_size(n, w, h);
    ui.relocate(n, x, y);
  }
  // Moves the pointer first, since the choice depends on what is hovered. Calling chosen_cursor
  // alone asks again with the pointer where it was.
  std::uint8_t over(double x, double y) {
    event::handle_pointer_moved(ui, window, std::make_pair(x, y));
    return chosen_cursor(ui, window);
  }
};

// Goes from the weakest source to the strongest, leaving the weaker ones set, so each step shows
// that the new one wins: window default 6, hover, pressed node, edge 13, override 7.
TEST(Cursor, OverrideThenEdgeThenPressedThenHoverThenDefault) {
  Styled s;
  EXPECT_EQ(s.over(20, 20), 1);   // the button's hand
  EXPECT_EQ(s.over(120, 20), 2);  // the pane's I-beam, from an ancestor
  EXPECT_EQ(s.over(300, 250), kCursorDefault);
  s.ui.windows()[s.window].default_cursor = 6;
  EXPECT_EQ(chosen_cursor(s.ui, s.window), 6);
  // The pressed button's hand wins over the text under the pointer.
  s.over(20, 20);
  event::handle_pointer_button(s.ui, s.window, event::MouseButton::Primary, true, {});
  EXPECT_EQ(s.over(120, 20), 1);
  event::handle_pointer_button(s.ui, s.window, event::MouseButton::Primary, false, {});
  // The release ends the button's hold, and the pointer still rests at 120, 20, so the pane's text
  // cursor is back without a move.
  EXPECT_EQ(chosen_cursor(s.ui, s.window), 2);
  s.ui.windows()[s.window].edge_cursor = 13;
  EXPECT_EQ(chosen_cursor(s.ui, s.window), 13);
  s.ui.windows()[s.window].cursor_override = 7;
  EXPECT_EQ(chosen_cursor(s.ui, s.window), 7);
  // A style of "none" asks for the hidden pointer.
  s.ui.windows()[s.window].cursor_override = kCursorUnset;
  // Override and edge must both be cleared, or they would hide the style tested next. The region's
  // own "none" then beats the "text" of its pane, while the button beside it keeps its hand.
  s.ui.windows()[s.window].edge_cursor = kCursorUnset;
  s.ui.add_class(s.plain, "hidden-pointer");
  s.ui.layout();
  EXPECT_EQ(s.over(120, 20), kCursorHidden);
  EXPECT_EQ(s.over(20, 20), 1);
}

// Several kinds share one system cursor: 10, 11 and 12 all give the north-south arrows, and 8
// gives the same plain arrow as 0.
TEST(Cursor, KindsMapToSystemCursors) {
  struct Case {
    std::uint8_t kind;
    SDL_SystemCursor expected;
  };
  const Case cases[] = {
      {0, SDL_SYSTEM_CURSOR_ARROW},      {1, SDL_SYSTEM_CURSOR_HAND},       {2, SDL_SYSTEM_CURSOR_IBEAM},
      {5, SDL_SYSTEM_CURSOR_SIZEALL},    {6, SDL_SYSTEM_CURSOR_CROSSHAIR},  {7, SDL_SYSTEM_CURSOR_WAIT},
      {8, SDL_SYSTEM_CURSOR_ARROW},      {9, SDL_SYSTEM_CURSOR_SIZEWE},     {10, SDL_SYSTEM_CURSOR_SIZENS},
      {11, SDL_SYSTEM_CURSOR_SIZENS},    {12, SDL_SYSTEM_CURSOR_SIZENS},    {13, SDL_SYSTEM_CURSOR_SIZEWE},
      {14, SDL_SYSTEM_CURSOR_SIZEWE},    {15, SDL_SYSTEM_CURSOR_SIZENESW},  {16, SDL_SYSTEM_CURSOR_SIZENWSE},
      {17, SDL_SYSTEM_CURSOR_SIZENWSE},  {18, SDL_SYSTEM_CURSOR_SIZENESW},  {19, SDL_SYSTEM_CURSOR_NO},
  };
  for (const Case& c : cases) EXPECT_EQ(system_cursor(c.kind), c.expected) << int(c.kind);
}

TEST(Cursor, TheHandsAreTwoOutlinedImagesWithAWhitePalmAtTheHotSpot) {
  const std::vector<std::uint32_t> open = hand_cursor_pixels(false);
  const std::vector<std::uint32_t> closed = hand_cursor_pixels(true);
  ASSERT_EQ(open.size(), 256u);
  ASSERT_EQ(closed.size(), 256u);
  EXPECT_NE(open, closed);
  // Pixels are stored row by row, so this is column 8 of row 8.
  const std::size_t hot = 8 * kHandCursorSize + 8;
  EXPECT_EQ(open[hot], 0xFFFFFFFFu);
  EXPECT_EQ(closed[hot], 0xFFFFFFFFu);
  // Every palm pixel is bordered: the fill never touches a clear pixel.
  for (const auto* image : {&open, &closed}) {
    for (int y = 0; y < kHandCursorSize; ++y) {
      for (int x = 0; x < kHandCursorSize; ++x) {
        if ((*image)[y * kHandCursorSize + x] != 0xFFFFFFFFu) continue;
        for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
          const int nx = x + dx;
          const int ny = y + dy;
          // Must come before the lookup below, which would otherwise read outside the row or the
          // image. It also demands that no white pixel lies on the image's border.
          ASSERT_TRUE(nx >= 0 && ny >= 0 && nx < kHandCursorSize && ny < kHandCursorSize);
          EXPECT_NE((*image)[ny * kHandCursorSize + nx], 0u) << x << "," << y << (image == &open ? " open" : " closed");
        }
      }
    }
  }
}

TEST(InputMethod, FollowsTheFocusedTextInputsCaretInWindowCoordinates) {
  Styled s;
  EXPECT_EQ(input_method_area(s.ui, s.window), std::nullopt);
  s.ui.focus(s.field);
  const std::optional<InputArea> at = input_method_area(s.ui, s.window);
  ASSERT_TRUE(at);
  EXPECT_GT(at->height, 0);
  EXPECT_GE(at->x, 40);
  EXPECT_GE(at->y, 150);
  s.ui.relocate(s.field, 70, 170);
  // No layout runs between the move and this query, so the area has to follow the field's new
  // position by itself: 30 right, 20 down, same height.
  const std::optional<InputArea> moved = input_method_area(s.ui, s.window);
  ASSERT_TRUE(moved);
  EXPECT_EQ(*moved, (InputArea{at->x + 30, at->y + 20, at->height}));
  s.ui.focus(s.button);
  EXPECT_EQ(input_method_area(s.ui, s.window), std::nullopt);
}

}  // namespace
}  // namespace dori_ui::app
