/*
 * Builds animation targets that drive one property of a node in a shared sub-scene. A target's
 * setter stores the value in a shared cell, writes the node and asks for a frame, while its getter
 * reads the cell and not the scene.
 */
#include "dori/ui/scene3d/properties.hpp"

#include <stdexcept>

namespace dori_ui::scene3d::view {

namespace {

// The node written while the state is taken, then a frame asked for.
template <class F>
void write_node(const std::shared_ptr<SubScene>& sub, ui::Ui& ui, SceneNodeId node, F write) {
  {
    // The borrow ends with this block, before invalidate is called.
    const SubScene::Borrow state = sub->borrow();
    write(state->scene.node(node));
  }
  SubScene::invalidate(sub, ui);
}

}  // namespace

anim::Target translate_y_target(std::shared_ptr<SubScene> sub, SceneNodeId node, std::shared_ptr<double> cell) {
  auto set = [sub, node, cell](ui::Ui& ui, double v) {
    *cell = v;
    write_node(sub, ui, node, [v](SceneNode& n) { n.translate[1] = v; });
  };
  auto get = [cell](ui::Ui&) { return *cell; };
  return anim::Target::custom(std::make_shared<const std::function<void(ui::Ui&, double)>>(std::move(set)),
                              std::make_shared<const std::function<double(ui::Ui&)>>(std::move(get)));
}

anim::Target scale_axis_target(std::shared_ptr<SubScene> sub, SceneNodeId node, std::shared_ptr<Vec3> scale,
                               std::uint8_t axis) {
  // Checked once here, since the setter and getter index the vector unchecked.
  if (axis > 2) throw std::out_of_range("a scale axis is 0, 1 or 2");
  auto set = [sub, node, scale, axis](ui::Ui& ui, double v) {
    (*scale)[axis] = v;
    // The whole vector is written, so targets sharing it keep each other's axes: {1, 2, 1} with
    // axis 0 set to 3 gives {3, 2, 1}.
    write_node(sub, ui, node, [&scale](SceneNode& n) { n.scale = *scale; });
  };
  auto get = [scale, axis](ui::Ui&) { return (*scale)[axis]; };
  return anim::Target::custom(std::make_shared<const std::function<void(ui::Ui&, double)>>(std::move(set)),
                              std::make_shared<const std::function<double(ui::Ui&)>>(std::move(get)));
}

}  // namespace dori_ui::scene3d::view
