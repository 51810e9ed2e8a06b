/*
 * Keeps the viewers that show worn items and puts finished pieces into their scenes. add_target
 * registers a viewer and returns the number that a build carries along; install later finds the
 * viewer by it and replaces what it wears. move_worn_item shifts items already in place without a
 * new build. The registry belongs to one thread, so a viewer can be found only from the thread
 * that added it.
 */
#include <algorithm>
#include <atomic>
#include <stdexcept>

#include "dori/ui/scene3d/texture.hpp"
#include "dori/ui/scene3d/view.hpp"
#include "dori/ui/skin3d/wear3d.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_ui::skin3d::wear3d {

namespace {

using scene3d::SceneNodeId;

// The viewers of this thread, taken by one caller at a time.
struct Registry {
  std::vector<WearTarget> targets;
  bool taken = false;
};

Registry& registry() {
  thread_local Registry r;
  return r;
}

// Shared by all threads, so numbers do not repeat between their registries. Relaxed order is
// enough, as nothing but the distinct value matters.
std::atomic<std::uint64_t> next_id{0};

// The registry for one caller; taking it while it is taken throws.
class Taken {
 public:
  Taken() : r_(registry()) {
    // Throwing before the flag is set means this object's destructor does not run, so the earlier
    // holder keeps its claim.
    if (r_.taken) throw std::logic_error("the worn-item registry is already taken");
    r_.taken = true;
  }
  ~Taken() { r_.taken = false; }
  Taken(const Taken&) = delete;
  Taken& operator=(const Taken&) = delete;
  std::vector<WearTarget>& operator*() const { return r_.targets; }

 private:
  Registry& r_;
};

SceneNodeId anchor_for(const WearTarget& target, std::string_view bone) {
  // Without limb anchors all pieces share the group. With them, a bone not named below goes to the
  // head.
  if (!target.limbs) return target.group;
  const LimbAnchors& a = *target.limbs;
  if (bone == "body" || bone == "torso") return a[kBody];
  if (bone == "rightArm") return a[kRightArm];
  if (bone == "leftArm") return a[kLeftArm];
  if (bone == "rightLeg") return a[kRightLeg];
  if (bone == "leftLeg") return a[kLeftLeg];
  return a[kHead];
}

// Quarter units: an offset moves a piece down, a depth toward the viewer.
double y_of(std::int32_t offset) { return offset * 0.25; }
double z_of(std::int32_t depth) { return depth * -0.25; }

void remove_children(scene3d::Scene3D& scene, SceneNodeId anchor) {
  // Copied first, because removing a child may change the list being walked.
  const std::vector<SceneNodeId> children = scene.node(anchor).children;
  for (SceneNodeId child : children) scene.remove_node(child);
}

std::vector<WornNode> place(scene3d::Scene3D& scene, const WearTarget& target, std::vector<WearPiece> pieces) {
  // Old pieces go first, from the group and the anchors alike, so an install replaces what was
  // worn and an empty list leaves the viewer bare. Anchors must therefore hold nothing but worn
  // pieces.
  remove_children(scene, target.group);
  if (target.limbs) {
    for (SceneNodeId anchor : *target.limbs) remove_children(scene, anchor);
  }
  std::vector<WornNode> nodes;
  nodes.reserve(pieces.size());
  for (WearPiece& piece : pieces) {
    scene3d::PhongMaterial material;
    material.diffuse = {1, 1, 1, 1};
    material.diffuse_map = std::move(piece.texture);
    material.specular = scene3d::Rgba{30.0 / 255, 30.0 / 255, 30.0 / 255, 1};
    material.specular_power = 32;
    material.opacity = 1;
    const scene3d::MeshId mesh = scene.add_mesh(std::move(piece.mesh));
    const SceneNodeId node = scene.add_node(scene3d::MeshView{2, mesh, scene.add_material(std::move(material))});
    // An offset of 4 gives y = 1 and a depth of 4 gives z = -1; move_worn_item uses the same two
    // functions, so both agree.
    scene.node(node).translate = {0, y_of(piece.offset), z_of(piece.depth)};
    scene.attach(anchor_for(target, piece.bone), node);
    nodes.push_back({std::move(piece.item), node});
  }
  return nodes;
}

}  // namespace

std::uint64_t add_target(std::shared_ptr<scene3d::view::SubScene> sub_scene, SceneNodeId group,
                         std::optional<LimbAnchors> limbs, bool slim) {
  const std::uint64_t id = next_id.fetch_add(1, std::memory_order_relaxed);
  Taken targets;
  (*targets).push_back({{}, std::move(sub_scene), id, limbs, group, slim});
  return id;
}

// The registry stays taken during the visit, so the visitor must not call add_target, install or
// visit_targets, which would throw.
void visit_targets(const std::function<void(std::vector<WearTarget>&)>& visit) {
  Taken targets;
  visit(*targets);
}

void install(ui::Ui& ui, std::uint64_t viewer, std::vector<WearPiece> pieces) {
  std::shared_ptr<scene3d::view::SubScene> sub;
  {
    Taken targets;
    const auto it = std::find_if((*targets).begin(), (*targets).end(), [&](const auto& t) { return t.id == viewer; });
    // The viewer may have gone while its pieces were being built; they are then dropped.
    if (it == (*targets).end()) return;
    // A target whose host is no longer live is forgotten here, when a build comes back for it.
    if (!ui.live(it->sub_scene->host)) {
      (*targets).erase(it);
      return;
    }
    // This copy keeps the sub-scene at hand after the block, where both the borrow and the
    // registry are given back before invalidate is called.
    sub = it->sub_scene;
    auto state = sub->borrow();
    it->nodes = place(state->scene, *it, std::move(pieces));
  }
  scene3d::view::SubScene::invalidate(sub, ui);
}

void move_worn_item(ui::Ui& ui, std::string_view item, std::int32_t offset, std::int32_t depth) {
  struct Copy {
    std::shared_ptr<scene3d::view::SubScene> sub;
    std::vector<WornNode> nodes;
  };
  std::vector<Copy> copies;
  // Targets are copied out so that the registry is free again before scenes are borrowed and
  // invalidated.
  visit_targets([&](std::vector<WearTarget>& targets) {
    for (const WearTarget& t : targets) copies.push_back({t.sub_scene, t.nodes});
  });
  for (const Copy& c : copies) {
    if (!ui.live(c.sub->host)) continue;
    {
      auto state = c.sub->borrow();
      for (const WornNode& worn : c.nodes) {
        // An item can own several nodes, so the search goes on after a match. Height and depth are
        // set outright, not added to, so repeating a call changes nothing.
        if (worn.item != item) continue;
        scene3d::Vec3& at = state->scene.node(worn.node).translate;
        at[1] = y_of(offset);
        at[2] = z_of(depth);
      }
    }
    scene3d::view::SubScene::invalidate(c.sub, ui);
  }
}

void reset_targets_for_tests() {
  Taken targets;
  (*targets).clear();
}

}  // namespace dori_ui::skin3d::wear3d
