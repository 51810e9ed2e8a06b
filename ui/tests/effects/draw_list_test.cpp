/*
 * Checks how scene elements become screen commands and in what order those are painted. DrawList
 * projects a pushed glow, line, sprite or quad into a DrawCmd or drops it, and cap_and_sort and
 * sort_by_depth then order such commands with the farthest first. The kill helpers write through
 * the DrawSink interface, so the box tests put a FaceRecorder in the list's place and read the
 * corners before projection. The last test runs the whole path, from a kill state through one
 * particle to a finished command.
 */
#include "dori/ui/effects/draw_list.hpp"

#include <gtest/gtest.h>

#include "dori/ui/effects/kill.hpp"

namespace dori_ui::effects {
namespace {

// Records what the box operations hand to the face push.
struct FaceRecorder final : DrawSink {
  struct Face {
    std::uint32_t flags;
    std::uint32_t color;
    // x, y, z of P0 to P3 in turn, so P1 starts at index 3 and P2 at index 6.
    std::array<float, 12> corners;
  };
  std::vector<Face> faces;
  void push_glow(std::uint32_t, std::uint32_t, float, float, float, float, float) override {}
  void push_line(std::uint32_t, float, float, float, float, float, float, float, float) override {}
  void push_glyph(std::int32_t, std::uint32_t, float, float, float, float, float, float, float, float) override {}
  void push_sprite(std::uint32_t, std::uint32_t, float, float, float, float, float, float) override {}
  void push_quad(const java::FloatArray& c, std::uint32_t flags, std::uint32_t color, float) override {
    Face f{flags, color, {}};
    // A copied FloatArray shares its buffer, so the twelve values are taken out singly; a later
    // write to the caller's array cannot change a recorded face.
    for (int i = 0; i < 12; ++i) f.corners[static_cast<std::size_t>(i)] = c[i];
    faces.push_back(f);
  }
};

TEST(DrawList, PushesDropFaintAndTooNearElements) {
  DrawList list;
  list.push_glow(0xFFFFFF, 0, 0, 1, 0, 0.1f, 0.02f);
  EXPECT_TRUE(list.cmds.empty()) << "alpha 0.02 is not drawn";
  list.push_glow(0xFFFFFF, 0, 0, 1, 0, 0.1f, 0.0201f);
  EXPECT_EQ(list.cmds.size(), 1u) << "0.0201 is";
  // 16 x -11.6 puts the far end 4.4 pixel units from the camera.
  list.push_line(0xFFFFFF, 0, 1, 0, 0, 1, -11.6f, 0.1f, 1);
  EXPECT_EQ(list.cmds.size(), 1u) << "a segment with one unusable end is not drawn";
  // -185.6 leaving 4.4 puts the camera 190 units off; 16 x -11.5 = -184 leaves 6, so the near
  // limit lies between 4.4 and 6.
  list.push_line(0xFFFFFF, 0, 1, 0, 0, 1, -11.5f, 0.1f, 1);
  EXPECT_EQ(list.cmds.size(), 2u);
  EXPECT_EQ(list.cmds[1].kind, DrawKind::Line);
}

// Larger depths are farther away and painted earlier. At t = -10 the flat glow's sort depth turns
// to 10 while its projected place and size stay those of the round glow; at -20, beyond 14.4, the
// depth is left alone.
TEST(DrawList, FlatGlowNearThePlaneLiesBehindIt) {
  DrawList list;
  list.push_glow(0xFFFFFF, kGlowFlat, 0, 1, -0.625f, 1, 0.5f);  // t = -10, inside 0.9 x 16
  list.push_glow(0xFFFFFF, kGlowRound, 0, 1, -0.625f, 1, 0.5f);
  list.push_glow(0xFFFFFF, kGlowFlat, 0, 1, -1.25f, 1, 0.5f);  // t = -20, outside
  ASSERT_EQ(list.cmds.size(), 3u);
  EXPECT_EQ(list.cmds[0].depth, 10);
  EXPECT_EQ(list.cmds[0].x, list.cmds[1].x) << "its position keeps the real depth";
  EXPECT_EQ(list.cmds[0].size, list.cmds[1].size);
  EXPECT_EQ(list.cmds[1].depth, -10);
  EXPECT_EQ(list.cmds[2].depth, -20);
}

TEST(DrawList, GlowsAndSpritesHandOverByStyle) {
  DrawList list;
  list.centre_y = 240;
  list.focal = 900;
  // The style decides the command's kind, not the method called: 0x105 pushed as a glow comes out
  // as a Sprite, and 2 pushed as a sprite comes out as a Glow.
  list.push_glow(1, 0x105, 0, 0, 0, 1, 1);
  list.push_sprite(2, 2, 0, 0, 0, 1, 1, 0.5f);
  ASSERT_EQ(list.cmds.size(), 2u);
  EXPECT_EQ(list.cmds[0].kind, DrawKind::Sprite);
  EXPECT_EQ(list.cmds[0].style, 0x105u);
  EXPECT_EQ(list.cmds[1].kind, DrawKind::Glow);
  EXPECT_EQ(list.cmds[1].param1, 0) << "the rotation is dropped";
  EXPECT_DOUBLE_EQ(list.top_reach, 10 * 900.0 / 240) << "the sprite raises it, the glow does not";
}

TEST(DrawList, FaceCrossingThePlaneIsSplit) {
  DrawList list;
  // z is -1 at P0 and P1 and +1 at P2 and P3, equally far from the plane, so both crossings fall
  // halfway along their edges. The second quad has z = -1 throughout and never meets the plane.
  auto corners = java::FloatArray::of({-1, 2, -1, -1, 0, -1, 1, 0, 1, 1, 2, 1});
  list.push_quad(corners, 7, 0xFF0000, 1);
  auto ahead = java::FloatArray::of({-1, 2, -1, -1, 0, -1, 1, 0, -1, 1, 2, -1});
  list.push_quad(ahead, 7, 0xFF0000, 1);
  ASSERT_EQ(list.cmds.size(), 2u);
  const DrawCmd& c = list.cmds[0];
  EXPECT_EQ(c.param2, 7);
  ASSERT_TRUE(c.clip);
  // Eight numbers are four x, y pairs; index 4 is the x of the third point. Each half of the face
  // keeps two corners and gains the two crossings, which both halves must share or a gap would
  // show.
  ASSERT_EQ(c.clip->front_clip.size(), 8u);
  ASSERT_EQ(c.clip->back_clip.size(), 8u);
  // Front: P0, P1, the middle of P1-P2, the middle of P3-P0.
  EXPECT_EQ(c.clip->front_clip[0], c.corners[0]);
  EXPECT_EQ(c.clip->front_clip[3], c.corners[3]);
  EXPECT_DOUBLE_EQ(c.clip->front_clip[4], (c.corners[2] + c.corners[4]) / 2);
  EXPECT_DOUBLE_EQ(c.clip->front_clip[6], (c.corners[6] + c.corners[0]) / 2);
  // Back: the middle of P1-P2, P2, P3, the middle of P3-P0.
  EXPECT_EQ(c.clip->back_clip[0], c.clip->front_clip[4]);
  EXPECT_EQ(c.clip->back_clip[2], c.corners[4]);
  EXPECT_EQ(c.clip->back_clip[6], c.clip->front_clip[6]);
  EXPECT_FALSE(list.cmds[1].clip) << "wholly in front: no split";
}

TEST(DrawList, CapKeepsTheHeaviestThenSortsFarthestFirst) {
  // color carries the push index, so an element can still be recognised after sorting. With alpha
  // 1 the sizes alone set the weights, and depth i % 7 gives many ties.
  auto make = [](std::size_t n) {
    std::vector<DrawCmd> cmds(n);
    for (std::size_t i = 0; i < n; ++i) {
      cmds[i].size = 1.0 + static_cast<double>(i);
      cmds[i].alpha = 1;
      cmds[i].depth = static_cast<double>(i % 7);
      cmds[i].color = static_cast<std::uint32_t>(i);
    }
    return cmds;
  };
  std::vector<DrawCmd> full = make(700);
  // Exactly at the cap nothing is dropped and no weight order is applied, so ties in depth stay as
  // pushed.
  cap_and_sort(full, 700);
  ASSERT_EQ(full.size(), 700u);
  for (std::size_t i = 1; i < full.size(); ++i)
    if (full[i - 1].depth == full[i].depth) {
      EXPECT_LT(full[i - 1].color, full[i].color) << "push order on ties";
    }
  std::vector<DrawCmd> over = make(701);
  // One over the cap drops one command. 100 and 200 tie for lightest at 0.5, and the one pushed
  // later goes.
  over[100].size = 0.5;
  over[200].size = 0.5;  // tied at the smallest weight, pushed later
  cap_and_sort(over, 700);
  ASSERT_EQ(over.size(), 700u);
  bool kept100 = false;
  for (std::size_t i = 0; i < over.size(); ++i) {
    EXPECT_NE(over[i].color, 200u);
    kept100 = kept100 || over[i].color == 100u;
    if (i > 0) {
      EXPECT_GE(over[i - 1].depth, over[i].depth);
      // The depth sort is stable over the weight order: heavier first.
      if (over[i - 1].depth == over[i].depth) {
        EXPECT_GT(over[i - 1].size, over[i].size) << "stable";
      }
    }
  }
  EXPECT_TRUE(kept100);
}

TEST(DrawList, DepthSortUsesTheTotalOrder) {
  std::vector<DrawCmd> cmds(4);
  // Both zeros compare equal under a plain >, which would leave -0 ahead as pushed; the total
  // order separates them and also gives NaN a fixed place.
  cmds[0].depth = -0.0;
  cmds[1].depth = 0.0;
  cmds[2].depth = std::nan("");
  cmds[3].depth = 5;
  for (std::size_t i = 0; i < 4; ++i) cmds[i].color = static_cast<std::uint32_t>(i);
  sort_by_depth(cmds);
  EXPECT_EQ(cmds[0].color, 2u) << "NaN first";
  EXPECT_EQ(cmds[1].color, 3u);
  EXPECT_EQ(cmds[2].color, 1u) << "+0 before -0";
  EXPECT_EQ(cmds[3].color, 0u);
}

TEST(KillBoxes, FacesAreLitAndStyledByTheirDirection) {
  FaceRecorder sink;
  kill::push_box(sink, 51, 0x646464, 0, 1, 0, 0.5f, 0.5f, 0.5f, 0, 0, 1);
  ASSERT_EQ(sink.faces.size(), 6u);
  // +Z, +X, -Z, -X, +Y, -Y.
  const std::uint32_t lit[] = {72, 84, 72, 60, 100, 45};
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(sink.faces[i].color, lit[i] * 0x010101u) << i;
    EXPECT_EQ(sink.faces[i].flags, 463u | kCullBackFace) << i;
  }
  sink.faces.clear();
  kill::push_box(sink, 52, 0x646464, 0, 1, 0, 0.5f, 0.5f, 0, 0, 0, 1);
  ASSERT_EQ(sink.faces.size(), 4u) << "a flat box has no faces along its flat side";
  EXPECT_EQ(sink.faces[0].flags, 468u | kCullBackFace);
  sink.faces.clear();
  kill::push_box(sink, 52, 0x646464, 0, 1, 0, 0.5f, 0.5f, 0.5f, 0, 0, 0.01f);
  EXPECT_TRUE(sink.faces.empty()) << "alpha 0.01 draws no box";
}

TEST(KillBoxes, UprightQuadFacesTheViewer) {
  FaceRecorder sink;
  kill::KillFx fx;  // facing (0, 1)
  // The width of 2 and height of 4 are halved into U and V around Q = (0, 1, 0), so the top edge
  // is at 1 + 2 = 3 and the bottom at 1 - 2 = -1.
  kill::push_quad(fx, sink, 24, 0xFFFFFF, false, 0, 1, 0, 2, 4, 0, 1);
  ASSERT_EQ(sink.faces.size(), 1u);
  const auto& c = sink.faces[0].corners;
  EXPECT_EQ(sink.faces[0].flags, 24u) << "no culling";
  // U = (1, 0, 0), V = (0, 2, 0): P0 = Q - U + V.
  EXPECT_EQ(c[0], -1.0f);
  EXPECT_EQ(c[1], 3.0f);
  EXPECT_EQ(c[3], -1.0f) << "P1 = Q - U - V";
  EXPECT_EQ(c[4], -1.0f);
  EXPECT_EQ(c[6], 1.0f);
}

TEST(KillFrames, FocusHeightIsTheScreenCentre) {
  EXPECT_EQ(kill::framing(3)[0], 2.7f);
  EXPECT_EQ(kill::framing(3)[1], 1.55f);
  EXPECT_EQ(kill::framing(17)[1], 1.3f);
  EXPECT_EQ(kill::framing(42)[0], 1.6f);
  for (const kill::Kind kind : {kill::Kind{3}, kill::Kind{14}, kill::Kind{0}}) {
    const kill::FxRef fx = kill::new_state(kind);
    fx->time = -1;  // before the kind draws anything of its own
    // The particle stands on the vertical axis at the framing's focus height, so the yaw cannot
    // move it sideways and it must land at half of 420 and half of 480.
    const kill::ParticleRef p = kill::spawn(*fx, 9, 0, kill::framing(kind)[0], 0, 1, 0.1f);
    p->age = 0.5f;
    const auto cmds = kill::draw_frame(*fx, 0, 420, 480, 0.45);
    ASSERT_EQ(cmds.size(), 1u);
    EXPECT_DOUBLE_EQ(cmds[0].x, 210);
    EXPECT_DOUBLE_EQ(cmds[0].y, 240) << static_cast<int>(kind);
  }
}

}  // namespace
}  // namespace dori_ui::effects
