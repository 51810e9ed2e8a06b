#pragma once
// Glove and boot effects: flames, frost, bolts, void flames and wind
// around a figure's hands or feet. Every frame is a pure function of the
// effect, the side, the tint and the time: particles keep no state, their
// randomness is a hash of their index and time slot. The quads show tiles
// of a sprite atlas painted once per sprite, tint and intensity level.

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <span>
#include <utility>
#include <variant>
#include <vector>

#include "dori/core/env.hpp"
#include "dori/ui/node/node_id.hpp"

#include "dori/ui/scene3d/mesh.hpp"
#include "dori/ui/scene3d/scene.hpp"
#include "dori/ui/skin3d/player_model.hpp"

namespace dori_ui::ui {
class Ui;
}
namespace dori_ui::scene3d::texture {
class Texture;
}
namespace dori_ui::scene3d::view {
struct ViewerState;
}
namespace dori_ui::wings3d {
struct Atlas;
}

namespace dori_ui::skin3d {
struct PlayerModel;
}

namespace dori_ui::skin3d::limb_fx {

// One sprite quad: four corners (x, y, z) in stored units of 16 model
// units, the sprite code, the colour 0xRRGGBB and the alpha 0..1.
struct EffectQuad {
  std::array<float, 12> corners{};
  std::uint32_t sprite = 0;
  std::int32_t colour = 0;
  float alpha = 0;

  friend bool operator==(const EffectQuad&, const EffectQuad&) = default;
};

// The effect of a worn item: "fx_" and one of flamegloves, frostgloves,
// voltgloves, flameboots, voidboots, galeboots; none for any other id.
std::optional<std::string_view> kind_from_name(std::string_view item_id);
// Whether the effect plays around the hands (else the feet).
bool on_hands(std::string_view effect);

// A number in [0, 1) from a 32-bit seed.
float hash01(std::uint32_t x);

// Appends a quad of twelve corner numbers (already in stored units).
void push_sprite_quad(std::vector<EffectQuad>& out, const std::array<float, 12>& corners, std::uint32_t sprite,
                      std::int32_t colour, float alpha);

// Appends the quads of the effect on one limb (side 0 right, 1 left) at
// t seconds, in the limb's frame of model units (origin at the shoulder or
// hip, y down the limb); the axis points up the limb, w is half the limb's
// width; a negative tint keeps the effect's own colours. A name that is
// none of the others draws galeboots.
void emit(std::string_view effect, int side, std::int32_t tint, const scene3d::Vec3& axis,
          std::vector<EffectQuad>& out, float t, float w);

// 196 tiles of 38 x 38 pixels, 14 a row, in a 532 x 532 coverage picture
// (coverage in the top byte) and a colour picture (opaque), cut from a
// sprite sheet.
class SpriteAtlas {
 public:
  static constexpr std::uint32_t kSize = 532;
  static constexpr std::uint32_t kTile = 38;
  static constexpr std::uint32_t kPerRow = 14;
  static constexpr std::uint32_t kTiles = 196;

  explicit SpriteAtlas(std::shared_ptr<const wings3d::Atlas> sheet);

  // The tile of the sprite in the tint (0xRRGGBB; -1 white) at the
  // intensity's level round(10 x intensity); none at level 0 or when all
  // tiles are taken by other keys. A new key paints its tile.
  std::optional<std::uint32_t> tile(std::uint32_t sprite, std::int32_t tint, float intensity);
  // The coverage and colour pictures as textures.
  std::pair<std::shared_ptr<const scene3d::texture::Texture>, std::shared_ptr<const scene3d::texture::Texture>>
  textures() const;

  std::size_t used() const { return slots_.size(); }
  bool dirty = false;  // a tile was painted since the flag was cleared
  const std::vector<std::uint32_t>& coverage() const { return coverage_; }
  const std::vector<std::uint32_t>& colour() const { return colour_; }

 private:
  void paint(std::uint32_t slot, std::uint32_t sprite, std::uint32_t tint, int level);

  std::shared_ptr<const wings3d::Atlas> sheet_;
  std::vector<std::uint32_t> coverage_;
  std::vector<std::uint32_t> colour_;
  std::map<std::tuple<std::uint32_t, std::uint32_t, int>, std::uint32_t> slots_;
};

// An effect worn now: its name and tint (-1 none).
struct WornEffect {
  std::string name;
  std::int32_t tint = -1;
};
// What the limb step reads every sixth run.
using EffectSource = std::function<std::vector<WornEffect>()>;

// The tint of a wear colour value: below 1 none, bit 24 set its low 24
// bits, else a hue of value - 1 degrees (359 from 360 on).
std::int32_t tint_of_colour(std::int32_t value);

// The glove and boot effects on a viewer: one hidden mesh under the model
// root, rebuilt at most every 25 ms while the viewer is on screen from the
// effects the source gives (read again every sixth run), placed on the
// hands or feet of the part table. Returns the effect node.
scene3d::SceneNodeId start_limb_step(ui::Ui& ui, const scene3d::view::ViewerState& viewer,
                                     std::shared_ptr<const wings3d::Atlas> sheet, EffectSource source, bool slim);

// The mesh of one step's quads: each quad's tile as texture coordinates,
// quads without a tile left out. What start_limb_step draws.
scene3d::Mesh quads_mesh(const std::vector<EffectQuad>& quads, SpriteAtlas& atlas);
// Every worn effect's quads for both limbs at t, moved onto the figure
// (corners times 16 plus the limb's anchor), sprites above 255 first.
std::vector<EffectQuad> figure_quads(const std::vector<WornEffect>& effects, float t, bool slim);

// The pages that show the effects on a player viewer, each with the
// source its effects come from.
// The store's wear item: the item's effect (none: the viewer alone) in the
// item's colour, seen from behind for back items.
struct StorePage {
  std::string item_id;
  std::optional<std::string> effect;
  bool from_behind = false;
};
// The locker's skin viewer: what the player wears on wrist and ankle.
struct SkinPage {
  double start_angle = 25;
};
// The locker's outfit viewer: what the outfit's data folder wears.
struct OutfitPage {
  double start_angle = 25;
  std::filesystem::path data_dir;
};
using Page = std::variant<StorePage, SkinPage, OutfitPage>;

// The effects of the items in the "wrist" and "ankle" slots, in that
// order, with their colours. Reads the wear settings: not on the UI thread.
std::vector<WornEffect> equipped_effects(const std::filesystem::path& data_dir);
// The page's effect list as its source gives it now (the player's data
// folder for the store and skin pages). Reads files: not on the UI thread.
std::vector<WornEffect> page_effects(const Page& page, const std::filesystem::path& data_dir);
// How many effect lists this process has read.
std::uint64_t effect_list_reads();

// What attach settled for a viewer, on its node: whether the settings were
// read, the effect node when effects play, the reads the limb step asked
// for and the lists that reached it (the first one's included).
struct Attached {
  bool decided = false;
  std::optional<scene3d::SceneNodeId> effect_node;
  std::uint64_t requests = 0;
  std::uint64_t lists = 0;
};

// The effects of the page on a viewer made elsewhere: as `attach` does
// for its own viewer (a store page without an effect adds nothing).
void attach_effects(ui::Ui& ui, node::NodeId viewer, bool slim, const dori_core::Env& env, Page page);
// A player viewer for the page in the target (its only child), none for a
// gone target or a skin that does not read. Unless the store page has no
// effect, a worker reads the launcher settings and the first effect list;
// back on the UI thread the effects start unless `performanceMode` is on.
// Later lists are read behind the limb step on workers, so the UI thread
// never waits for a file.
std::optional<node::NodeId> attach(ui::Ui& ui, node::NodeId target, std::optional<std::span<const std::uint8_t>> skin,
                                   bool slim, const dori_core::Env& env, Page page);
// As above for a model built before (say on a worker).
std::optional<node::NodeId> attach(ui::Ui& ui, node::NodeId target, PlayerModel model, const dori_core::Env& env,
                                   Page page);

}  // namespace dori_ui::skin3d::limb_fx
