/*
 * Asks a fresh Ui for a canvas and checks both halves of the returned handle: the drawing context
 * is still blank, while the node already carries the requested size.
 */
#include "dori/ui/ui/canvas_handle.hpp"

#include <gtest/gtest.h>

#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_ui::ui {
namespace {

TEST(CanvasHandle, AnEmptyContextAndAParentlessCanvasNodeOfTheGivenSize) {
  Ui ui;
  CanvasHandle handle = ui.canvas(120, 48.5);
  EXPECT_EQ(handle.context.width(), 0);
  EXPECT_EQ(handle.context.height(), 0);
  EXPECT_EQ(handle.context.canvas(), nullptr);
  const node::Node* n = ui.node(handle.node);
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->kind.tag(), node::KindTag::Canvas);
  EXPECT_EQ(n->type_name, "Canvas");
  EXPECT_EQ(ui.classes(handle.node), std::vector<std::string>{"canvas"});
  EXPECT_EQ(n->parent, std::nullopt);
  const auto* data = n->kind.get<node::CanvasData>();
  // The size sits in the node's record and shows up in its local bounds without a layout pass.
  EXPECT_EQ(std::make_pair(data->width, data->height), std::make_pair(120.0, 48.5));
  EXPECT_EQ(ui.bounds_in_local(handle.node), (Bounds{0, 0, 120, 48.5}));
  // Each call makes a node of its own.
  EXPECT_NE(ui.canvas(1, 1).node, handle.node);
}

}  // namespace
}  // namespace dori_ui::ui
