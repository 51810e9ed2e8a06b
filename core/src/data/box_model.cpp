/*
 * Reads a textured box model from JSON, checking types as it goes so that bad input gives nothing
 * or a default. parse needs a positive texture size and at least one usable box. A box needs
 * "from" and "to", read through vec3; its faces and remaining settings are optional.
 */
#include "dori/core/data/box_model.hpp"

#include <algorithm>

namespace dori_core::data::box_model {

namespace {

// The position of a name is cast to Side in faces_of, so this order has to match the enum's.
constexpr const char* kSideNames[] = {"south", "north", "east", "west", "up", "down"};

float as_float(const Json& number) { return static_cast<float>(number.get<double>()); }

// A JSON integer of 0 or more, held within [low, high]; none otherwise.
std::optional<std::uint64_t> non_negative(const Json& object, const char* key, std::uint64_t low, std::uint64_t high) {
  auto it = object.find(key);
  if (it == object.end()) return std::nullopt;
  std::uint64_t value = 0;
  // Parsed text stores non-negative integers as unsigned; the second branch takes those that code
  // put in as signed. A float such as 3.0 is turned down.
  if (it->is_number_unsigned()) {
    value = it->get<std::uint64_t>();
  } else if (it->is_number_integer() && it->get<std::int64_t>() >= 0) {
    value = static_cast<std::uint64_t>(it->get<std::int64_t>());
  } else {
    return std::nullopt;
  }
  return std::clamp(value, low, high);
}

bool is_true(const Json& object, const char* key) {
  auto it = object.find(key);
  return it != object.end() && it->is_boolean() && it->get<bool>();
}

std::vector<ModelFace> faces_of(const Json& box) {
  std::vector<ModelFace> out;
  auto faces = box.find("faces");
  if (faces == box.end() || !faces->is_object()) return out;
  for (std::size_t side = 0; side < 6; ++side) {
    auto face = faces->find(kSideNames[side]);
    // A face without exactly four entries is dropped, while a non-number among the four just
    // becomes 0.
    if (face == faces->end() || !face->is_array() || face->size() != 4) continue;
    ModelFace f;
    f.side = static_cast<Side>(side);
    for (std::size_t i = 0; i < 4; ++i) f.uv[i] = (*face)[i].is_number() ? as_float((*face)[i]) : 0.0f;
    out.push_back(f);
  }
  return out;
}

}  // namespace

std::optional<Vec3> vec3(const Json& object, std::string_view name) {
  if (!object.is_object()) return std::nullopt;
  auto it = object.find(name);
  if (it == object.end() || !it->is_array() || it->size() < 3) return std::nullopt;
  Vec3 out{};
  for (std::size_t i = 0; i < 3; ++i) {
    // One non-number rejects the whole vector; elements after the third are ignored.
    if (!(*it)[i].is_number()) return std::nullopt;
    out[i] = as_float((*it)[i]);
  }
  return out;
}

std::optional<BoxModel> parse(const Json& value) {
  if (!value.is_object()) return std::nullopt;
  auto tex = value.find("tex");
  if (tex == value.end() || !tex->is_array() || tex->size() < 2) return std::nullopt;
  if (!(*tex)[0].is_number() || !(*tex)[1].is_number()) return std::nullopt;
  BoxModel model;
  model.texture_width = as_float((*tex)[0]);
  model.texture_height = as_float((*tex)[1]);
  // The negated comparisons make NaN fail too. They run after the narrowing to float, where a
  // value such as 1e-60 has become 0.
  if (!(model.texture_width > 0.0f) || !(model.texture_height > 0.0f)) return std::nullopt;
  auto boxes = value.find("boxes");
  if (boxes == value.end() || !boxes->is_array() || boxes->empty()) return std::nullopt;
  for (const Json& element : *boxes) {
    const auto from = vec3(element, "from");
    const auto to = vec3(element, "to");
    if (!from || !to) continue;
    // One usable box beyond kMaxBoxes refuses the whole model; boxes skipped above do not count
    // towards the limit.
    if (model.boxes.size() == kMaxBoxes) return std::nullopt;
    ModelBox box;
    box.from = *from;
    box.to = *to;
    box.faces = faces_of(element);
    box.origin = vec3(element, "origin").value_or(Vec3{});
    box.rotation = vec3(element, "rotation").value_or(Vec3{});
    box.glow = is_true(element, "glow");
    model.boxes.push_back(std::move(box));
  }
  if (model.boxes.empty()) return std::nullopt;
  model.smooth = is_true(value, "smooth");
  model.frames = static_cast<std::uint32_t>(non_negative(value, "frames", 0, 256).value_or(0));
  // A value of 5 is raised to 10 and 20000 lowered to 10000, but a negative or missing one gives
  // 50.
  model.frame_ms = static_cast<std::uint32_t>(non_negative(value, "frameMs", 10, 10000).value_or(50));
  return model;
}

}  // namespace dori_core::data::box_model
