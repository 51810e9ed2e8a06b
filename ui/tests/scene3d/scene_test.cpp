/*
 * Checks the index arenas a Scene3D keeps for nodes, meshes, materials and transforms. An id is a
 * position in its arena, and a freed id goes on a free list from which the next add takes it, so
 * the cases compare exact ids after removals and additions. Removing a mesh view also releases its
 * mesh and material. The rest covers the parent and child links, which attach and remove_node must
 * keep in step, and the std::out_of_range thrown for a bad index or a loop.
 */
#include "dori/ui/scene3d/scene.hpp"

#include <gtest/gtest.h>

#include "ui_fixture.hpp"

namespace dori_ui::scene3d {
namespace {

// Nodes 0 to 9, all groups.
Scene3D ten_groups() {
  Scene3D scene;
  for (int i = 0; i < 10; ++i) scene.add_node(Group{});
  return scene;
}

// The free list works as a stack: removing 5 and then 7 gives back 7, then 5. One more add than
// removals shows that the arena grows, to id 10, once the list is used up.
TEST(SceneArenas, FreedNodesAreHandedOutAgainLastFreedFirst) {
  struct Case {
    std::vector<SceneNodeId> removed;
    std::vector<SceneNodeId> added;
  };
  for (const Case& c : {Case{{5}, {5, 10}}, Case{{5, 7}, {7, 5, 10}}}) {
    Scene3D scene = ten_groups();
    for (SceneNodeId n : c.removed) scene.remove_node(n);
    std::vector<SceneNodeId> added;
    for (std::size_t i = 0; i < c.added.size(); ++i) added.push_back(scene.add_node(Camera{}));
    EXPECT_EQ(added, c.added);
    EXPECT_TRUE(scene.free_nodes.empty());
  }
}

// Slot 3 is dirtied and then freed, so the first light lands in the reused slot 3 and the second
// in the new slot 10. Both must look the same, or a new node would inherit settings from the one
// before it.
TEST(SceneArenas, ANewNodeIsVisibleLitUnturnedAndUnscaled) {
  Scene3D scene = ten_groups();
  scene.node(3).visible = false;
  scene.node(3).rotation_axis = {1, 0, 0};
  scene.node(3).children = {4};
  scene.remove_node(3);
  for (const SceneNodeId id : {scene.add_node(PointLight{}), scene.add_node(PointLight{})}) {
    const SceneNode& n = scene.node(id);
    EXPECT_TRUE(n.visible);
    EXPECT_TRUE(n.light_on);
    EXPECT_EQ(n.rotation_axis, (Vec3{0, 0, 1}));
    EXPECT_EQ(n.scale, (Vec3{1, 1, 1}));
    EXPECT_EQ(n.translate, (Vec3{0, 0, 0}));
    EXPECT_EQ(n.rotate, 0);
    EXPECT_TRUE(n.children.empty()) << "also in a reused slot";
    EXPECT_FALSE(n.parent);
    EXPECT_TRUE(std::holds_alternative<PointLight>(n.kind));
  }
}

TEST(SceneArenas, ARemovedMeshViewFreesItsMeshAndMaterialForTheNextOnes) {
  Scene3D scene;
  const MeshId mesh = scene.add_mesh(box_mesh(1, 1, 1));
  PhongMaterial red;
  red.diffuse = {1, 0, 0, 1};
  red.specular = Rgba{1, 1, 1, 1};
  red.specular_power = 8;
  red.opacity = 0.5;
  const MaterialId material = scene.add_material(red);
  // A second owner, as a frame being rendered would be. Releasing the material must put a new
  // object in the slot instead of resetting this one in place.
  const std::shared_ptr<const PhongMaterial> in_flight = scene.materials[material];
  const SceneNodeId view = scene.add_node(MeshView{2, mesh, material});
  const SceneNodeId root = scene.add_node(Group{});
  scene.attach(root, view);
  scene.remove_node(view);

  EXPECT_TRUE(scene.node(root).children.empty());
  EXPECT_TRUE(std::holds_alternative<Group>(scene.node(view).kind)) << "a freed node is an empty group";
  const Mesh& freed = scene.meshes[mesh];
  EXPECT_TRUE(freed.points.empty() && freed.tex_coords.empty() && freed.faces.empty() &&
              freed.smoothing_groups.empty());
  const PhongMaterial& fresh = *scene.materials[material];
  EXPECT_FALSE(fresh.specular);
  EXPECT_EQ(fresh.diffuse, (Rgba{1, 1, 1, 1}));
  EXPECT_FALSE(fresh.diffuse_map);
  EXPECT_FALSE(fresh.self_illumination_map);
  EXPECT_EQ(fresh.specular_power, 32);
  EXPECT_EQ(fresh.opacity, 1);
  EXPECT_EQ(in_flight->opacity, 0.5) << "a frame holding the old material keeps it";

  EXPECT_EQ(scene.add_mesh(box_mesh(2, 2, 2)), mesh);
  // The points are floats, three to a corner: 8 corners make 24.
  EXPECT_EQ(scene.meshes[mesh].points.size(), 24u);
  EXPECT_EQ(scene.add_material(red), material);
  EXPECT_EQ(scene.materials[material]->opacity, 0.5);
  EXPECT_EQ(scene.frame_cache.slots.size(), scene.meshes.size()) << "one cache slot per mesh";
}

// A second entry for the same id in the free list would hand one slot to two later adds, so a
// release of a freed slot must change nothing.
TEST(SceneArenas, ReleasingTwiceFreesOnce) {
  Scene3D scene;
  const MeshId mesh = scene.add_mesh(box_mesh(1, 1, 1));
  const MaterialId material = scene.add_material({});
  for (int i = 0; i < 2; ++i) {
    scene.release_mesh(mesh);
    scene.release_material(material);
  }
  EXPECT_EQ(scene.free_meshes, std::vector<MeshId>{mesh});
  EXPECT_EQ(scene.free_materials, std::vector<MaterialId>{material});
  EXPECT_EQ(scene.add_mesh({}), mesh);
  EXPECT_EQ(scene.add_mesh({}), 1u) << "then the arena grows";
}

TEST(SceneArenas, AttachingMovesTheChildToTheEndOfItsNewParent) {
  Scene3D scene = ten_groups();
  for (SceneNodeId child : {1u, 2u, 3u}) scene.attach(0, child);
  scene.attach(4, 2);
  EXPECT_EQ(scene.node(0).children, (std::vector<SceneNodeId>{1, 3}));
  EXPECT_EQ(scene.node(4).children, std::vector<SceneNodeId>{2});
  EXPECT_EQ(scene.node(2).parent, 4u);
  // Child 1 is unlinked before it is appended, so {1, 3} becomes {3, 1} with no duplicate.
  scene.attach(0, 1);
  EXPECT_EQ(scene.node(0).children, (std::vector<SceneNodeId>{3, 1})) << "again to the same parent: moved last";
}

// Removal is not recursive: only node 1 enters the free list, while nodes 2 and 3 keep their slots
// and still name 1 as their parent.
TEST(SceneArenas, ARemovedNodesChildrenStayWithTheirLinkUnreachedAndUnfreed) {
  Scene3D scene = ten_groups();
  scene.attach(0, 1);
  scene.attach(1, 2);
  scene.attach(1, 3);
  const TransformId turn = scene.add_transform(1, NodeTransform::rotation(90, {0, 0, 0}, {0, 1, 0}));
  scene.remove_node(1);
  EXPECT_TRUE(scene.node(0).children.empty());
  EXPECT_FALSE(scene.node(1).parent);
  EXPECT_TRUE(scene.node(1).transforms.empty());
  EXPECT_EQ(scene.node(2).parent, 1u);
  EXPECT_EQ(scene.node(3).parent, 1u);
  EXPECT_EQ(scene.free_nodes, std::vector<SceneNodeId>{1});
  EXPECT_EQ(scene.transforms.size(), 1u) << "transform entries are never freed";
  EXPECT_EQ(scene.add_transform(0, NodeTransform::translation({1, 0, 0})), turn + 1) << "their ids keep counting";
}

TEST(SceneArenas, AnIndexOutsideItsArenaOrAnAttachmentBelowItselfThrows) {
  Scene3D scene = ten_groups();
  scene.attach(0, 1);
  scene.attach(1, 2);
  EXPECT_THROW(scene.node(10), std::out_of_range);
  EXPECT_THROW(scene.attach(0, 10), std::out_of_range);
  EXPECT_THROW(scene.attach(10, 0), std::out_of_range);
  EXPECT_THROW(scene.remove_node(12), std::out_of_range);
  EXPECT_THROW(scene.release_mesh(0), std::out_of_range);
  EXPECT_THROW(scene.release_material(0), std::out_of_range);
  EXPECT_THROW(scene.add_transform(10, {}), std::out_of_range);
  EXPECT_THROW(scene.attach(3, 3), std::out_of_range) << "itself";
  // With 0 above 1 above 2, hanging 0 below 2 would close a loop, and a walk up the parents would
  // never reach a root. The check has to come before any link is changed, as the next expectations
  // show.
  EXPECT_THROW(scene.attach(2, 0), std::out_of_range) << "its grandchild";
  EXPECT_EQ(scene.node(1).parent, 0u) << "a refused attachment changes nothing";
  EXPECT_EQ(scene.node(0).children, std::vector<SceneNodeId>{1});
  EXPECT_FALSE(scene.node(0).parent);
  DORI_ASSERT_ENDS_IN_TIME(20, EXPECT_EQ(scene.world_transform(2), kIdentity));  // the walk up ends
}

}  // namespace
}  // namespace dori_ui::scene3d
