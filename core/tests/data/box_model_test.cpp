/*
 * Checks how a JSON box model is parsed: what makes the whole model invalid, what drops a single
 * box or face, and what falls back to a default. Two helpers build a valid box and a valid model,
 * and each test overrides the keys it cares about. A texture size and one readable box are the
 * least a model needs.
 */
#include "dori/core/data/box_model.hpp"

#include <gtest/gtest.h>

namespace {

namespace box_model = dori_core::data::box_model;
using box_model::Side;
using dori_core::Json;

Json box(Json more = Json::object()) {
  Json out{{"from", {0, 0, 0}}, {"to", {1, 2, 3}}};
  // Keys in the argument replace those set above, so a test can spoil one field of an otherwise
  // valid box.
  out.update(more);
  return out;
}

Json model(Json boxes, Json more = Json::object()) {
  Json out{{"tex", {64, 32}}, {"boxes", std::move(boxes)}};
  out.update(more);
  return out;
}

TEST(BoxModel, TextureSizeAndBoxesDecide) {
  const struct {
    Json value;
    bool accepted;
  } cases[] = {
      {model(Json::array({box()})), true},
      {model(Json::array({box()}), {{"tex", {64, 0}}}), false},
      {model(Json::array({box()}), {{"tex", {64}}}), false},
      {model(Json::array({box()}), {{"tex", {64, "32"}}}), false},
      {model(Json::array({box()}), {{"tex", {1e-50, 32}}}), false},  // zero as a 32-bit float
      {model(Json::array({box()}), {{"tex", {0.5, 0.5, "x"}}}), true},
      {model(Json::array()), false},
      {model(Json::array({Json{{"from", {0, 0, 0}}}})), false},
      {model(Json::array({box(), Json{{"from", {0, 0}}, {"to", {1, 1, 1}}}})), true},
      {model(Json::array({box()}), {{"boxes", Json::object()}}), false},
      {Json::array(), false},
  };
  for (const auto& c : cases) EXPECT_EQ(box_model::parse(c.value).has_value(), c.accepted) << c.value.dump();
  const auto kept = box_model::parse(model(Json::array({box(), Json{{"from", {0, 0}}, {"to", {1, 1, 1}}}, 5})));
  ASSERT_TRUE(kept);
  // Of the three entries the second has a two-number "from" and the third is no object, so one
  // remains.
  EXPECT_EQ(kept->boxes.size(), 1u);
}

TEST(BoxModel, AtMost512Boxes) {
  Json boxes = Json::array();
  for (int i = 0; i < 512; ++i) boxes.push_back(box());
  EXPECT_TRUE(box_model::parse(model(boxes)));
  boxes.push_back(Json{{"to", {1, 1, 1}}});  // unreadable: not counted
  EXPECT_TRUE(box_model::parse(model(boxes)));
  boxes.push_back(box());
  // The 513th readable box refuses the whole model; the list is not cut down to 512.
  EXPECT_FALSE(box_model::parse(model(boxes)));
}

TEST(BoxModel, FacesInSideOrderWithTheirCoordinates) {
  // "up" has five numbers, "south" has three and "sideways" is no side, so these faces are
  // dropped. The others come out as north, west, down although "down" is written first. Inside a
  // face a text or a boolean reads as 0 and the face stays, while one text in the rotation turns
  // the whole vector into zeros.
  const auto parsed = box_model::parse(model(Json::array({box(
      {{"faces", {{"up", {1, 2, 3, 4, 5}}, {"down", {0, 0, 16, 16}}, {"north", {1, 2, "x", 4}}, {"south", {9, 9, 9}},
                  {"west", {0.5, true, 2, 3}}, {"sideways", {1, 1, 1, 1}}}},
       {"origin", {1.5, 2, 3}},
       {"rotation", {0, "90", 0}},
       {"glow", "true"}})})));
  ASSERT_TRUE(parsed);
  const box_model::ModelBox& b = parsed->boxes.front();
  ASSERT_EQ(b.faces.size(), 3u);
  EXPECT_EQ(b.faces[0].side, Side::North);
  EXPECT_EQ(b.faces[0].uv, (std::array<float, 4>{1, 2, 0, 4})) << "a text reads as 0";
  EXPECT_EQ(b.faces[1].side, Side::West);
  EXPECT_EQ(b.faces[1].uv, (std::array<float, 4>{0.5f, 0, 2, 3}));
  EXPECT_EQ(b.faces[2].side, Side::Down);
  EXPECT_EQ(b.origin, (box_model::Vec3{1.5f, 2, 3}));
  EXPECT_EQ(b.rotation, (box_model::Vec3{0, 0, 0})) << "a text in a vector spoils it";
  EXPECT_FALSE(b.glow) << "only JSON true";
  EXPECT_EQ(b.to, (box_model::Vec3{1, 2, 3}));
}

TEST(BoxModel, FramesAndFrameTimeAreHeld) {
  const struct {
    Json frames, frame_ms;
    std::uint32_t want_frames, want_ms;
  } cases[] = {
      {1000, 5, 256, 10},    {-1, 20000, 0, 10000}, {2.5, "100", 0, 50},
      {12, 250, 12, 250},    {nullptr, -3, 0, 50},  {"4", 10.0, 0, 50},
  };
  for (const auto& c : cases) {
    const auto parsed = box_model::parse(model(Json::array({box()}), {{"frames", c.frames}, {"frameMs", c.frame_ms}, {"smooth", true}}));
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->frames, c.want_frames) << c.frames.dump();
    EXPECT_EQ(parsed->frame_ms, c.want_ms) << c.frame_ms.dump();
    EXPECT_TRUE(parsed->smooth);
  }
  const auto plain = box_model::parse(model(Json::array({box()})));
  EXPECT_EQ(plain->frames, 0u);
  EXPECT_EQ(plain->frame_ms, 50u);
  EXPECT_FALSE(plain->smooth);
  EXPECT_EQ(plain->texture_width, 64.0f);
  EXPECT_EQ(plain->texture_height, 32.0f);
}

TEST(BoxModel, Vec3TakesTheFirstThreeNumbers) {
  const Json object{{"a", {1, 2, 3, "more"}}, {"b", {1, 2}}, {"c", "1,2,3"}};
  // The text in fourth place does no harm, since reading stops after three elements.
  EXPECT_EQ(box_model::vec3(object, "a"), (box_model::Vec3{1, 2, 3}));
  EXPECT_EQ(box_model::vec3(object, "b"), std::nullopt);
  EXPECT_EQ(box_model::vec3(object, "c"), std::nullopt);
  EXPECT_EQ(box_model::vec3(object, "d"), std::nullopt);
}

}  // namespace
