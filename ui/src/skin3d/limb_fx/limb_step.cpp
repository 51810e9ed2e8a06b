// The paced step that puts the worn glove and boot effects on a viewer's
// figure: one mesh of sprite quads under the model root, rebuilt every
// 25 ms at most while the viewer is on screen.

#include <algorithm>

#include "dori/core/shared/wear_tint.hpp"
#include "dori/ui/scene3d/texture.hpp"
#include "dori/ui/scene3d/view.hpp"
#include "dori/ui/skin3d/limb_fx.hpp"
#include "dori/ui/ui/ui.hpp"
#include "skin3d/in_use.hpp"

namespace dori_ui::skin3d::limb_fx {

namespace {

using scene3d::SceneNodeId;

// Just under 25 ms, since step turns away gaps up to and including this value: a gap of 25,000,000
// ns passes.
constexpr std::uint64_t kThrottleNs = 24'999'999;

// Where a side's effect frame sits on the figure: the limb's centre line
// at its shoulder or hip.
scene3d::Vec3 anchor_of(const model::PartBox& part, bool arm) { return {part.x, arm ? -6.0 : part.y, 0}; }

// The paced callback holds a shared pointer to this, which keeps the atlas and the scene ids
// together between steps. start_limb_step fills the first fields by position, so their order must
// match that list.
struct StepState {
  std::shared_ptr<scene3d::view::SubScene> sub_scene;
  EffectSource source;
  std::vector<WornEffect> effects;
  std::shared_ptr<const wings3d::Atlas> sheet;
  SpriteAtlas atlas;
  scene3d::MeshId mesh = 0;
  scene3d::SceneNodeId node = 0;
  scene3d::MaterialId material = 0;
  std::optional<std::uint64_t> first, last;
  std::uint64_t frames = 0;
  bool slim = false;
  bool busy = false;

  void step(ui::Ui& ui, std::uint64_t now);
};

void StepState::step(ui::Ui& ui, std::uint64_t now) {
  const InUse guard(busy);
  if (!guard) return;
  if (last && now - *last <= kThrottleNs) return;
  last = now;
  if (!first) first = now;
  // The worn effects are read again on steps 0, 6, 12 and so on, at most about every 150 ms; in
  // between the last list is reused. An empty source means no effects.
  if (frames++ % 6 == 0) effects = source ? source() : std::vector<WornEffect>{};
  const float t = static_cast<float>(static_cast<double>(now - *first) / 1e9);
  const std::vector<EffectQuad> quads = figure_quads(effects, t, slim);
  // A quad needs at most one new tile, so a frame that might overflow starts on an empty atlas.
  // This has to precede quads_mesh, whose texture coordinates point at the tiles.
  if (atlas.used() + quads.size() >= SpriteAtlas::kTiles + 1) atlas = SpriteAtlas(sheet);
  scene3d::Mesh built = quads_mesh(quads, atlas);
  const bool shown = !built.points.empty();
  std::optional<std::pair<std::shared_ptr<const scene3d::texture::Texture>,
                          std::shared_ptr<const scene3d::texture::Texture>>>
      maps;
  // Textures are rebuilt just when a tile was painted; otherwise the material keeps its old ones,
  // which still fit because a painted tile doesn't move.
  if (shown && atlas.dirty) {
    atlas.dirty = false;
    maps = atlas.textures();
  }
  {
    // Mesh and maps change under one borrow, so texture coordinates and the tiles they refer to
    // switch together. The block ends the borrow before invalidate is called on the same
    // sub-scene.
    const scene3d::view::SubScene::Borrow state = sub_scene->borrow();
    state->scene.mesh_mut(mesh) = std::move(built);
    state->scene.node(node).visible = shown;
    if (maps) {
      scene3d::PhongMaterial& m = state->scene.material_mut(material);
      m.diffuse_map = std::move(maps->first);
      m.self_illumination_map = std::move(maps->second);
    }
  }
  scene3d::view::SubScene::invalidate(sub_scene, ui);
}

}  // namespace

// Values below 1 give -1, which selects the built-in colours. Bit 24 marks a direct RGB colour, so
// 0x01000000 is black and not "no tint". Other values are a hue counted from 1: 121 gives hue 120,
// and 360 or more gives 359.
std::int32_t tint_of_colour(std::int32_t value) {
  if (value < 1) return -1;
  if (value & 0x01000000) return value & 0xFFFFFF;
  const auto rgb = dori_core::shared::wear_tint::hue_color(static_cast<float>(value < 360 ? value - 1 : 359));
  return std::int32_t{rgb.red} << 16 | std::int32_t{rgb.green} << 8 | rgb.blue;
}

std::vector<EffectQuad> figure_quads(const std::vector<WornEffect>& effects, float t, bool slim) {
  const std::array<model::PartBox, 6> parts = model::standard_parts(slim);
  std::vector<EffectQuad> all;
  for (const WornEffect& effect : effects) {
    const bool hands = on_hands(effect.name);
    const float w = hands && slim ? 1.5f : 2.0f;
    for (int side = 0; side < 2; ++side) {
      const model::PartBox& part =
          parts[hands ? (side ? model::kLeftArm : model::kRightArm) : (side ? model::kLeftLeg : model::kRightLeg)];
      const scene3d::Vec3 anchor = anchor_of(part, hands);
      const std::size_t from = all.size();
      emit(effect.name, side, effect.tint, {0, -1, 0}, all, t, w);
      // Just the quads added since from are scaled and moved, as earlier ones are already in
      // figure space. A hand corner at height 10.4 comes out of emit as 0.65 and lands at 0.65 *
      // 16 - 6 = 4.4.
      for (std::size_t q = from; q < all.size(); ++q) {
        for (std::size_t k = 0; k < 12; ++k) {
          all[q].corners[k] = all[q].corners[k] * 16 + static_cast<float>(anchor[k % 3]);
        }
      }
    }
  }
  // Sprites up to 255 go to the end of the mesh, after the higher numbers. The partition must be
  // stable, because the layers of a flame or shard share one outline and depend on their order.
  std::stable_partition(all.begin(), all.end(), [](const EffectQuad& q) { return q.sprite > 255; });
  return all;
}

scene3d::Mesh quads_mesh(const std::vector<EffectQuad>& quads, SpriteAtlas& atlas) {
  scene3d::Mesh mesh;
  constexpr float kSize = SpriteAtlas::kSize;
  for (const EffectQuad& q : quads) {
    const std::optional<std::uint32_t> cell = atlas.tile(q.sprite, q.colour, q.alpha);
    if (!cell) continue;
    const float column = static_cast<float>(*cell % SpriteAtlas::kPerRow);
    const float row = static_cast<float>(*cell / SpriteAtlas::kPerRow);
    // A cell is 38 pixels wide with a 3 pixel border, and the coordinates span the inner 32:
    // column 0 runs from 3 to 35. The border keeps smoothing at the edge from picking up a
    // neighbouring tile.
    const float ul = (38 * column + 3) / kSize, ur = (38 * column + 35) / kSize;
    const float vt = (38 * row + 3) / kSize, vb = (38 * row + 35) / kSize;
    const auto base = static_cast<std::int32_t>(mesh.points.size() / 3);
    mesh.points.insert(mesh.points.end(), q.corners.begin(), q.corners.end());
    mesh.tex_coords.insert(mesh.tex_coords.end(), {ul, vt, ul, vb, ur, vb, ur, vt});
    for (std::int32_t k : {0, 1, 2, 0, 2, 3}) mesh.faces.insert(mesh.faces.end(), {base + k, base + k});
  }
  return mesh;
}

SceneNodeId start_limb_step(ui::Ui& ui, const scene3d::view::ViewerState& viewer,
                            std::shared_ptr<const wings3d::Atlas> sheet, EffectSource source, bool slim) {
  auto state = std::make_shared<StepState>(StepState{viewer.sub_scene, std::move(source), {}, sheet, SpriteAtlas(sheet), 0, 0, 0, std::nullopt, std::nullopt});
  state->slim = slim;
  {
    const scene3d::view::SubScene::Borrow s = viewer.sub_scene->borrow();
    state->mesh = s->scene.add_mesh({});
    scene3d::PhongMaterial material;
    state->material = s->scene.add_material(std::move(material));
    state->node = s->scene.add_node(scene3d::MeshView{2, state->mesh, state->material});
    s->scene.node(state->node).visible = false;
    s->scene.attach(viewer.model_root, state->node);
  }
  scene3d::view::SubScene::invalidate(viewer.sub_scene, ui);
  const SceneNodeId node = state->node;
  scene3d::view::while_shown_paced(
      ui, viewer.sub_scene->host, nullptr,
      [state](ui::Ui& u, std::uint64_t now) { state->step(u, now); },
      "dori_ui::skin3d::limb_fx::start_limb_step");
  return node;
}

}  // namespace dori_ui::skin3d::limb_fx
