#pragma once
// The inline 3-D shape of a catalogue cosmetic (a shield's `model`): up to
// 512 textured boxes with an optional frame count and frame time.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "dori/core/json.hpp"

namespace dori_core::data::box_model {

using Vec3 = std::array<float, 3>;

enum class Side : std::uint8_t { South, North, East, West, Up, Down };

struct ModelFace {
  Side side = Side::South;
  std::array<float, 4> uv{};  // first corner u, v; second corner u, v
  bool operator==(const ModelFace&) const = default;
};

struct ModelBox {
  Vec3 from{};
  Vec3 to{};
  Vec3 origin{};
  Vec3 rotation{};
  std::vector<ModelFace> faces;  // in side order
  bool glow = false;
  bool operator==(const ModelBox&) const = default;
};

inline constexpr std::size_t kMaxBoxes = 512;

struct BoxModel {
  std::vector<ModelBox> boxes;  // 1 to 512
  float texture_width = 0;
  float texture_height = 0;
  std::uint32_t frames = 0;       // 0 to 256
  std::uint32_t frame_ms = 50;    // 10 to 10000
  bool smooth = false;
  bool operator==(const BoxModel&) const = default;
};

// The model of a `model` value; none unless it has a texture size above
// zero and 1 to 512 readable boxes.
std::optional<BoxModel> parse(const Json& value);
// The member when it is an array whose first three elements are numbers.
std::optional<Vec3> vec3(const Json& object, std::string_view name);

}  // namespace dori_core::data::box_model
