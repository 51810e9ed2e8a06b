#include "dori/ui/shield3d/shield.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "dori/testsupport/temp_home.hpp"
#include "dori/ui/scene3d/view.hpp"
#include "dori/ui/skin3d/model.hpp"
#include "layout/layout_fixture.hpp"
#include "paint/paint_fixture.hpp"
#include "scene3d/scene_fixture.hpp"

namespace dori_ui::shield3d {
namespace {

using scene3d::view::SubScene;

TEST(ShieldSheet, SmallSheetsAreEnlargedOnce) {
  const struct {
    std::uint64_t w, h;
    bool keep;
    std::uint64_t out_w, out_h;
  } cases[] = {{32, 32, false, 512, 512}, {64, 64, false, 512, 512}, {600, 300, false, 600, 300},
               {20, 20, false, 320, 320}, {32, 32, true, 32, 32},     {0, 0, false, 1, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
    std::vector<std::uint32_t> argb(c.w * c.h);
    for (std::size_t i = 0; i < argb.size(); ++i) argb[i] = i % 2 ? 0xFFFF0000 : 0xFF0000FF;
    const auto t = sheet_texture(c.w, c.h, argb, c.keep);
    EXPECT_EQ(t->levels()[0].width, c.out_w);
    EXPECT_EQ(t->levels()[0].height, c.out_h);
  }
}

TEST(ShieldSheet, ReadsTheFirstFrameAndRefusesWhatIsNoPicture) {
  dori::testsupport::TempDir home;
  const std::filesystem::path png = home.path() / "sheet.png";
  const std::filesystem::path junk = home.path() / "junk.png";
  {
    const std::optional<image::Image> picture =
        image::Image::from_argb(3, 2, std::vector<std::uint32_t>{1, 2, 3, 4, 5, 0xFF102030});
    const auto bytes = picture->encode_png();
    std::ofstream(png, std::ios::binary).write(reinterpret_cast<const char*>(bytes->data()),
                                                static_cast<std::streamsize>(bytes->size()));
    std::ofstream(junk) << "not a picture";
  }
  const std::optional<SheetPixels> sheet = load_sheet(png);
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->width, 3u);
  EXPECT_EQ(sheet->height, 2u);
  EXPECT_EQ(sheet->argb.back(), 0xFF102030u);
  EXPECT_FALSE(load_sheet(junk));
  EXPECT_FALSE(load_sheet(home.path() / "missing.png"));
}

// A 12 x 20 x 2 shield on a 32 x 32 sheet: a blue face (front and back)
// with a gold rim and cross; glow frame k lights a band of the cross.
Art fixture_art(std::size_t glow_frames, std::uint64_t period) {
  Art art;
  art.mesh = skin3d::model::box_mesh(0, 0, 12, 20, 2, 32, 32);
  // The front face's texels start at x 2, the back's at 16; both at y 2,
  // 12 x 20 each. The face-local column, none outside both.
  const auto column = [](std::size_t x, std::size_t y) -> std::optional<std::size_t> {
    if (y < 2 || y >= 22) return std::nullopt;
    if (x >= 2 && x < 14) return x - 2;
    if (x >= 16 && x < 28) return x - 16;
    return std::nullopt;
  };
  std::vector<std::uint32_t> sheet(32 * 32, 0xFF23395B);
  std::vector<std::vector<std::uint32_t>> glows(glow_frames, std::vector<std::uint32_t>(32 * 32, 0));
  for (std::size_t y = 0; y < 32; ++y) {
    for (std::size_t x = 0; x < 32; ++x) {
      const std::optional<std::size_t> c = column(x, y);
      if (!c) continue;
      const std::size_t r = y - 2;
      const bool rim = *c == 0 || *c == 11 || r == 0 || r == 19;
      const bool cross = *c == 5 || *c == 6 || r == 7 || r == 8;
      if (rim || cross) sheet[y * 32 + x] = 0xFFE0B040;
      for (std::size_t k = 0; k < glow_frames; ++k) {
        if ((*c == 5 || *c == 6) && r >= 1 + 4 * k && r < 5 + 4 * k) glows[k][y * 32 + x] = 0xFF30C0A0;
      }
    }
  }
  art.sheet = sheet_texture(32, 32, sheet, false);
  for (const auto& glow : glows) art.glow_frames.push_back(sheet_texture(32, 32, glow, false));
  art.glow_period_ms = period;
  return art;
}

struct Viewer {
  testing::RenderSwitches in_place{false};
  testing::Laid t;
  node::NodeId target = t.ui.create(node::Kind::plain(node::KindTag::StackPane), "StackPane", {}, {});
  std::shared_ptr<ShieldSpin> spin;

  explicit Viewer(Art art) {
    t.show(target, 120, 160);
    spin = create(t.ui, target, std::move(art));
    t.ui.layout();
    t.ui.run_posted_tasks();
  }
  scene3d::MaterialId shown_material() {
    const SubScene::Borrow state = spin->sub_scene->borrow();
    return std::get<scene3d::MeshView>(state->scene.node(spin->mesh_view).kind).material;
  }
  double turn() { return spin->sub_scene->borrow()->scene.transform(spin->spin).values[0]; }
};

TEST(ShieldViewer, FramingDragAndZoom) {
  Viewer v(fixture_art(0, 0));
  EXPECT_EQ(v.t.ui.node(v.target)->children, std::vector<node::NodeId>{v.spin->sub_scene->host});
  EXPECT_EQ(v.t.ui.data_of<ShieldSpin>(v.spin->sub_scene->host), v.spin) << "the host keeps the spin";
  EXPECT_DOUBLE_EQ(v.spin->camera_z, -2.6 * 20) << "the height frames it";
  EXPECT_EQ(v.spin->sub_scene->borrow()->scene.materials[0]->diffuse_map->levels()[0].width, 512u);
  EXPECT_EQ(v.spin->materials.size(), 1u);
  EXPECT_EQ(v.turn(), 152);

  Viewer empty(Art{});
  EXPECT_DOUBLE_EQ(empty.spin->camera_z, -57.2) << "no points: 12 x 22 units";
  EXPECT_FALSE(create(empty.t.ui, node::NodeId{}, Art{})) << "no target, no viewer";

  v.spin->press(100);
  v.spin->drag(v.t.ui, 110);
  EXPECT_EQ(v.spin->angle, 157) << "10 px to the right turn it by 5 degrees";
  EXPECT_EQ(v.turn(), 157) << "at once";
  for (int i = 0; i < 100; ++i) v.spin->scroll(v.t.ui, 30);
  EXPECT_DOUBLE_EQ(v.spin->camera_z, 0.45 * v.spin->start_z);
  for (int i = 0; i < 100; ++i) v.spin->scroll(v.t.ui, -30);
  EXPECT_DOUBLE_EQ(v.spin->camera_z, 1.8 * v.spin->start_z);
  EXPECT_EQ(v.spin->sub_scene->borrow()->scene.node(v.spin->camera).translate[2], v.spin->camera_z);
}

TEST(ShieldViewer, RestsThreeSecondsAfterADragThenTurnsThirtyDegreesASecond) {
  Viewer v(fixture_art(0, 0));
  constexpr std::uint64_t kMs = 1'000'000;
  v.spin->frame(v.t.ui, 1000 * kMs);
  EXPECT_EQ(v.spin->angle, 152) << "the first frame has no time before it";
  v.spin->frame(v.t.ui, 2000 * kMs);
  EXPECT_DOUBLE_EQ(v.spin->angle, 153.5) << "a 1 s frame turns only 0.05 s worth";
  EXPECT_EQ(v.spin->frames, 2u);
  v.spin->press(0);
  v.spin->drag(v.t.ui, 0);
  for (std::uint64_t t = 2016; t <= 5016; t += 16) v.spin->frame(v.t.ui, t * kMs);
  EXPECT_DOUBLE_EQ(v.spin->angle, 153.5) << "still for 3 s after the drag";
  EXPECT_EQ(v.spin->frames, 2u) << "a shield at rest changes nothing";
  for (std::uint64_t t = 5032; t <= 6032; t += 16) v.spin->frame(v.t.ui, t * kMs);
  EXPECT_NEAR(v.spin->angle, 153.5 + 1.016 * 30, 1e-9) << "then 30 degrees a second, from the last still frame";
  EXPECT_NEAR(v.turn(), v.spin->angle, 1e-12);
}

TEST(ShieldViewer, GlowFramesFollowWallTimeAndAZeroPeriodShowsTheFirst) {
  const struct {
    std::size_t frames;
    std::uint64_t period;
    std::uint64_t t_ms;
    std::uint64_t index;
  } cases[] = {{4, 100, 250, 2}, {4, 100, 1250, 0}, {4, 100, 399, 3}, {3, 0, 250, 0}, {1, 100, 250, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.frames) + " frames of " + std::to_string(c.period) + " ms at " +
                 std::to_string(c.t_ms));
    Viewer v(fixture_art(c.frames, c.period));
    ASSERT_EQ(v.spin->materials.size(), c.frames);
    v.spin->frame(v.t.ui, c.t_ms * 1'000'000);
    EXPECT_EQ(v.spin->current_frame, c.index);
    EXPECT_EQ(v.shown_material(), v.spin->materials[c.index]);
  }
}

TEST(ShieldViewer, Golden) {
  Viewer v(fixture_art(2, 100));
  v.spin->frame(v.t.ui, 150'000'000);
  v.t.ui.run_posted_tasks();
  const auto* canvas = v.t.ui.node(v.spin->sub_scene->canvas)->kind.get<node::CanvasData>();
  ASSERT_TRUE(canvas->image);
  EXPECT_EQ(canvas->image->width(), 120);
  EXPECT_TRUE(dori_ui::testing::matches_golden(canvas->image->frames()[0].image, "shield3d_glow_120x160", 0));
}

}  // namespace
}  // namespace dori_ui::shield3d
