#pragma once
// Automatic rigs of wing parts. A part's branches (the arms of a tentacle
// wing, say) are the long, well-separated arms of its mesh measured from
// the part's origin along its surface; each branch gets its vertices
// ordered from base to tip, nine joints and constants of its own for the
// frame motion. The rigs of a wing's parts are cached per wing id for the
// last four wings.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "dori/ui/wings3d/model.hpp"

namespace dori_core {
struct Env;
}

namespace dori_ui::wings3d {

namespace rigs {

inline constexpr std::size_t kJoints = 9;

struct Rig {
  std::vector<std::int32_t> vertex_branch;  // per part vertex: its branch, -1 for none
  std::vector<float> vertex_t;              // per part vertex: 0 at its branch's base, 1 at the tip
  std::vector<float> branch_rank;           // per branch, 0 to 1: its place in angle order
  std::vector<float> branch_dir;            // per branch x, y, z: the unit vector from first to last joint
  std::vector<float> joints;                // per branch kJoints joints of x, y, z, base to tip
  std::vector<float> branch_axis;           // per branch x, y, z: at right angles to it in the x-y plane
  std::vector<float> branch_scale;
  std::vector<float> branch_phase;  // radians
  std::vector<float> branch_amp;
  std::uint32_t branch_count = 0;   // at least 2
  std::uint8_t rig_style = 0;
};

// The rig of one part (x, y, z per vertex; indices three per triangle, each
// below the vertex count); nothing for a part without two significant
// branches. Pure.
std::optional<Rig> build(std::span<const float> positions, std::span<const std::uint32_t> indices,
                         std::uint8_t style);

}  // namespace rigs

// One optional rig per model part, in part order.
using RigList = std::vector<std::optional<rigs::Rig>>;

// The rigs of a wing's parts, built on a miss and cached up to
// kRigCacheBytes, the least recently used out. The list cached for the id
// is returned whatever style is asked for, as long as it was built for
// parts of the same vertex and index counts. Any thread; a miss may take long.
inline constexpr std::uint64_t kRigCacheBytes = std::uint64_t{64} << 20;
std::shared_ptr<const RigList> load_rigs(std::string_view wing_id, std::span<const WingPart> parts,
                                         std::uint8_t style);
void clear_rig_cache();
// The bytes a rig list holds: what the caches weigh.
std::uint64_t bytes_of(const RigList& list);

// Loads what the wing's viewer will build from (`load_assets`): the model
// always; with the performance mode off, rigs for "tentacle" (style 0) and
// for ids with an effect preset (the preset's style), living textures for
// the others, the sprite atlas for presets with sprites. Run on a picture
// worker before a viewer needs them; a viewer then shows the wing at once.
void load_wing_model(const dori_core::Env& env, std::string_view wing_id);

}  // namespace dori_ui::wings3d
