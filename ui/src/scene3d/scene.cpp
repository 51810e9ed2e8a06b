/*
 * Keeps a scene as arenas of nodes, meshes, materials and transforms addressed by index, with a
 * cache of corner frames and shared copies for the meshes. Freed node, mesh and material slots are
 * reused, so an id kept after removal may come to name a new entry. Mesh changes go through
 * mesh_mut, which empties the mesh's cache before handing it out. Each change of the cache is made
 * under a borrow that refuses to be taken twice.
 */
#include "dori/ui/scene3d/scene.hpp"

#include "dori/ui/scene3d/corner_frames.hpp"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>

namespace dori_ui::scene3d {

namespace {

[[noreturn]] void outside(const char* arena, std::uint32_t index, std::size_t size) {
  throw std::out_of_range(std::string(arena) + " " + std::to_string(index) + " is outside its arena of " +
                          std::to_string(size));
}

template <class T>
void check(const std::vector<T>& arena, std::uint32_t index, const char* name) {
  if (index >= arena.size()) outside(name, index, arena.size());
}

bool listed(const std::vector<std::uint32_t>& list, std::uint32_t index) {
  return std::find(list.begin(), list.end(), index) != list.end();
}

// Puts the entry into the slot freed last, else appends it; its index.
template <class T>
std::uint32_t put(std::vector<T>& arena, std::vector<std::uint32_t>& free, T entry) {
  // Entries never change index, so other ids stay valid. With slots 2 and 5 freed in that order, 5
  // is filled first.
  if (free.empty()) {
    arena.push_back(std::move(entry));
    return static_cast<std::uint32_t>(arena.size() - 1);
  }
  const std::uint32_t reused = free.back();
  free.pop_back();
  arena[reused] = std::move(entry);
  return reused;
}

// The frame cache taken for one change of its slots.
class CacheBorrow {
 public:
  explicit CacheBorrow(Scene3D::FrameCache& cache) : cache_(cache) {
    // Throwing here leaves the flag set for the outer borrow: this object was never constructed,
    // so its destructor does not run.
    if (cache_.borrowed) throw std::logic_error("the frame cache of a scene was taken twice");
    cache_.borrowed = true;
  }
  ~CacheBorrow() { cache_.borrowed = false; }
  CacheBorrow(const CacheBorrow&) = delete;
  CacheBorrow& operator=(const CacheBorrow&) = delete;

 private:
  Scene3D::FrameCache& cache_;
};

// Empties the mesh's cache slot and drops its shared copy; a changed mesh
// keeps it for the next copy's frames to start from.
void forget_cached(Scene3D::FrameCache& cache, MeshId id, bool changed) {
  const CacheBorrow borrow(cache);
  check(cache.slots, id, "frame cache slot");
  cache.slots[id].reset();
  // The list is grown only when needed. The check above proved id to be below the size of slots,
  // so the new size covers it.
  if (cache.replaced.size() <= id) cache.replaced.resize(cache.slots.size());
  if (!changed) {
    cache.replaced[id].reset();
  } else if (id < cache.copies.size() && cache.copies[id]) {
    // With no copy made since the last change, the earlier one kept here stays: two changes in a
    // row do not lose the starting point.
    cache.replaced[id] = std::move(cache.copies[id]);
  }
  if (id < cache.copies.size()) cache.copies[id].reset();
}

}  // namespace

SceneNode& Scene3D::node(SceneNodeId id) {
  check(nodes, id, "scene node");
  return nodes[id];
}

const SceneNode& Scene3D::node(SceneNodeId id) const {
  check(nodes, id, "scene node");
  return nodes[id];
}

const Mesh& Scene3D::mesh(MeshId id) const {
  check(meshes, id, "mesh");
  return meshes[id];
}

const NodeTransform& Scene3D::transform(TransformId id) const {
  check(transforms, id, "transform");
  return transforms[id];
}

MeshId Scene3D::add_mesh(Mesh mesh) {
  // A reused slot's cache entry was emptied when it was freed.
  const bool grows = free_meshes.empty();
  // Whether the arena grows is read before this call, since put takes the reused index off the
  // free list.
  const MeshId id = put(meshes, free_meshes, std::move(mesh));
  if (grows) {
    // Keeps one cache slot per mesh, which the checks on the slots rely on.
    const CacheBorrow borrow(frame_cache);
    frame_cache.slots.emplace_back();
  }
  return id;
}

// Call this for each round of changes rather than keeping the reference: the cache is emptied
// here, not on writing, so frames built in between would not follow later writes. Adding a mesh
// may also move the arena and end the reference.
Mesh& Scene3D::mesh_mut(MeshId id) {
  check(meshes, id, "mesh");
  forget_cached(frame_cache, id, true);
  return meshes[id];
}

// Copies on write: a material also held elsewhere is first replaced in its slot by a copy, and the
// other holders keep the old values.
PhongMaterial& Scene3D::material_mut(MaterialId id) {
  check(materials, id, "material");
  std::shared_ptr<const PhongMaterial>& slot = materials[id];
  // Nothing holds weak references to materials: sole ownership means no
  // frame or other scene sees the change. Every material is made mutable
  // (add_material), so the cast changes no const object.
  if (slot.use_count() != 1) slot = std::make_shared<PhongMaterial>(*slot);
  return const_cast<PhongMaterial&>(*slot);
}

MaterialId Scene3D::add_material(PhongMaterial material) {
  return put(materials, free_materials,
             std::shared_ptr<const PhongMaterial>(std::make_shared<PhongMaterial>(std::move(material))));
}

SceneNodeId Scene3D::add_node(NodeKind kind) {
  SceneNode fresh;
  fresh.kind = std::move(kind);
  return put(nodes, free_nodes, std::move(fresh));
}

void Scene3D::attach(SceneNodeId parent, SceneNodeId child) {
  // Both ids are checked before anything changes, so a bad one leaves the tree as it was.
  check(nodes, child, "scene node");
  check(nodes, parent, "scene node");
  // A node under itself would make every walk of the tree endless.
  for (std::optional<SceneNodeId> up = parent; up; up = nodes[*up].parent) {
    if (*up == child) {
      throw std::out_of_range("scene node " + std::to_string(child) + " cannot go below itself or its descendant " +
                              std::to_string(parent));
    }
  }
  // Attaching to the present parent again also passes here, which moves the child to the end of
  // the list and avoids listing it twice.
  if (const std::optional<SceneNodeId> old = nodes[child].parent) std::erase(node(*old).children, child);
  nodes[child].parent = parent;
  nodes[parent].children.push_back(child);
}

void Scene3D::remove_node(SceneNodeId id) {
  SceneNode& n = node(id);
  if (n.parent) {
    std::erase(node(*n.parent).children, id);
    n.parent.reset();
  }
  if (const auto* view = std::get_if<MeshView>(&n.kind)) {
    const MeshView released = *view;
    release_mesh(released.mesh);
    release_material(released.material);
  }
  nodes[id].kind = Group{};
  nodes[id].transforms.clear();
  free_nodes.push_back(id);
}

void Scene3D::release_mesh(MeshId id) {
  // An id listed twice would hand one slot to two meshes. Nodes that shared a mesh may each
  // release it, so a repeat is ignored.
  if (listed(free_meshes, id)) return;
  check(meshes, id, "mesh");
  meshes[id] = Mesh{};
  forget_cached(frame_cache, id, false);
  free_meshes.push_back(id);
}

void Scene3D::release_material(MaterialId id) {
  if (listed(free_materials, id)) return;
  check(materials, id, "material");
  // The slot gets a fresh material rather than null because material_mut reads through it
  // unchecked. Holders of the old one keep it.
  materials[id] = std::make_shared<PhongMaterial>();
  free_materials.push_back(id);
}

// The order of adding matters: local_transform multiplies them in list order, so the one added
// last acts on a point first.
TransformId Scene3D::add_transform(SceneNodeId id, NodeTransform transform) {
  SceneNode& n = node(id);
  transforms.push_back(transform);
  const auto added = static_cast<TransformId>(transforms.size() - 1);
  n.transforms.push_back(added);
  return added;
}

namespace mesh {

// Builds the frames on first use and keeps them until the mesh is changed or released. The shared
// pointer keeps a caller's frames alive after the slot is emptied.
std::shared_ptr<const CornerFrames> corner_frames(Scene3D& scene, MeshId id) {
  check(scene.meshes, id, "mesh");
  const CacheBorrow borrow(scene.frame_cache);
  check(scene.frame_cache.slots, id, "frame cache slot");
  std::shared_ptr<const CornerFrames>& slot = scene.frame_cache.slots[id];
  if (!slot) slot = std::make_shared<const CornerFrames>(build_corner_frames(scene.meshes[id]));
  return slot;
}

// Null when the frames are not built yet; unlike corner_frames it builds nothing, so a const scene
// will do.
std::shared_ptr<const CornerFrames> cached_corner_frames(const Scene3D& scene, MeshId id) {
  check(scene.frame_cache.slots, id, "frame cache slot");
  return scene.frame_cache.slots[id];
}

std::shared_ptr<const SharedMesh> shared_copy(Scene3D& scene, MeshId id) {
  check(scene.meshes, id, "mesh");
  Scene3D::FrameCache& cache = scene.frame_cache;
  const CacheBorrow borrow(cache);
  if (cache.copies.size() <= id) cache.copies.resize(scene.meshes.size());
  std::shared_ptr<const SharedMesh>& copy = cache.copies[id];
  if (!copy) {
    std::shared_ptr<const SharedMesh> before;
    // The exchange empties the slot, so a replaced copy serves as a starting point once.
    if (id < cache.replaced.size()) before = SharedMesh::start_for_next(std::exchange(cache.replaced[id], nullptr));
    copy = std::make_shared<const SharedMesh>(scene.meshes[id], std::move(before));
  }
  return copy;
}

}  // namespace mesh

}  // namespace dori_ui::scene3d
