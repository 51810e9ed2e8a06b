// Two runs of each kind give byte-identical frames, and the frames'
// digests match the regression file (DORI_UPDATE_GOLDEN=1 writes it anew;
// DORI_KILL_FX_SHEET=<file.png> also paints a contact sheet of the kinds
// at the three moments, for reviewing a new file).

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "dori/canvas/context.hpp"
#include "dori/ui/aura_fx/render.hpp"
#include "dori/ui/effects/draw_list.hpp"
#include "dori/ui/effects/kill.hpp"
#include "dori/ui/image.hpp"
#include "effects/effect_fixture.hpp"
#include "golden_text.hpp"
#include "kill_kinds_support.hpp"

namespace dori_ui::effects::kill {
namespace {

using kill_tests::kTick;

// The order sets the order of lines in the kept file and of rows on the contact sheet.
constexpr Kind kBuilt[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
constexpr int kSteps[] = {15, 30, 60};  // 0.5, 1.0 and 2.0 s of 1/30 s steps

// FNV-1a over every field of every command, clips included.
struct Digest {
  std::uint64_t h = 14695981039346656037ULL;
  template <class T>
  void add(const T& v) {
    // Hashes the stored bytes, so even 0.0 and -0.0 give different digests. Pass single values
    // only: the padding of a whole struct has no fixed content, which is why digest() goes field
    // by field.
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, &v, sizeof(T));
    for (const unsigned char b : bytes) h = (h ^ b) * 1099511628211ULL;
  }
};

std::uint64_t digest(const std::vector<DrawCmd>& cmds) {
  Digest d;
  d.add(cmds.size());
  for (const DrawCmd& c : cmds) {
    d.add(static_cast<std::uint32_t>(c.kind));
    d.add(c.style);
    for (const double v : {c.x, c.y, c.depth, c.size, c.alpha, c.param1, c.param2}) d.add(v);
    for (const double v : c.corners) d.add(v);
    d.add(c.color);
    // Tells a command without a clip from one whose clip lists are empty.
    d.add(c.clip.has_value());
    if (c.clip) {
      for (const double v : c.clip->front_clip) d.add(v);
      // Marks where the front outline ends; without it, a point moved from the end of one list to
      // the start of the other would leave the digest unchanged.
      d.add(-1.0);
      for (const double v : c.clip->back_clip) d.add(v);
    }
  }
  return d.h;
}

struct Frame {
  Kind kind;
  int steps;
  std::vector<DrawCmd> cmds;
};

std::vector<Frame> run(double width, double height) {
  std::vector<Frame> frames;
  for (const Kind kind : kBuilt) {
    const FxRef fx = new_state(kind);
    // The facing is (sin 0.45, -cos 0.45), a unit vector matching the yaw of 0.45 given to
    // draw_frame.
    fx->face_x = 0.43496552f;
    fx->face_z = -0.90044713f;
    // Counts on across the three moments, so one state runs 15, then 15 more, then 30 steps: 60 in
    // total, with each frame continuing from the one before.
    int done = 0;
    for (const int steps : kSteps) {
      for (; done < steps; ++done) advance(*fx, kTick);
      frames.push_back({kind, steps, draw_frame(*fx, 0, width, height, 0.45)});
    }
  }
  return frames;
}

std::string digest_text(const std::vector<Frame>& frames) {
  std::ostringstream out;
  for (const Frame& f : frames) {
    std::string name;
    kind_name(f.kind, name);
    // std::dec must follow the digest, as std::hex stays set on the stream: the next line's 30
    // steps would otherwise read 1e.
    out << name << ' ' << f.steps << ' ' << std::hex << digest(f.cmds) << std::dec << ' ' << f.cmds.size() << '\n';
  }
  return out.str();
}

void paint_sheet(const char* path) {
  constexpr double kW = 210, kH = 240;
  const std::vector<Frame> frames = run(kW, kH);
  // run() gives three frames per kind in a row, so i % 3 is the column and i / 3 the row. Twenty
  // kinds make a sheet of 630 x 4800. A change in the number of kSteps entries needs the 3s here
  // changed too.
  const auto rows = static_cast<double>(frames.size() / 3);
  dori_canvas::context::Context sheet(kW * 3, kH * rows);
  auto& canvas = *sheet.canvas();
  sheet.state.fill = dori_canvas::context::Color{0.08f, 0.08f, 0.1f, 1};
  dori_canvas::context::Context::fill_rect(canvas, sheet.state, 0, 0, kW * 3, kH * rows);
  for (std::size_t i = 0; i < frames.size(); ++i) {
    // Each cell is placed from the sheet's origin; without the restore the translations would add
    // up.
    canvas.save();
    canvas.translate(kW * static_cast<double>(i % 3), kH * static_cast<double>(i / 3));
    aura_fx::render_draw_list(&effects_test::shipped_atlas(), canvas, sheet.state, frames[i].cmds, false, false);
    aura_fx::render_draw_list(&effects_test::shipped_atlas(), canvas, sheet.state, frames[i].cmds, true, false);
    canvas.restore();
  }
  const auto png = image::Image::from_raster(sheet.snapshot()).encode_png();
  // A failed ASSERT leaves only this function, before any file is opened.
  ASSERT_TRUE(png);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png->data()),
                                              static_cast<std::streamsize>(png->size()));
}

TEST(KillDeterminism, TwoRunsGiveTheSameFramesAndTheKeptDigests) {
  const std::vector<Frame> first = run(420, 480);
  const std::vector<Frame> second = run(420, 480);
  ASSERT_EQ(first.size(), second.size());
  // Compared frame by frame so that a mismatch names its kind and step count. Both runs start from
  // new states, so they agree only if new_state gives the same random start each time.
  for (std::size_t i = 0; i < first.size(); ++i)
    EXPECT_EQ(digest(first[i].cmds), digest(second[i].cmds)) << static_cast<int>(first[i].kind) << " " << first[i].steps;
  EXPECT_TRUE(dori_ui::testing::matches_kept_text(digest_text(first), "kill_fx_digests.txt"));
  // Reached even when the digests differ, since EXPECT does not stop the test; the sheet can then
  // show what changed.
  if (const char* sheet = std::getenv("DORI_KILL_FX_SHEET")) paint_sheet(sheet);
}

}  // namespace
}  // namespace dori_ui::effects::kill
