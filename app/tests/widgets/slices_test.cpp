// Steps split over frames whose slice holds the restyle and layout of what
// they built: on a clock where each reading comes a millisecond after the
// one before, nodes that take three readings to lay out and one to build
// come a few a frame, each frame within its slice.

#include "dori/launcher/widgets/slices.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <typeindex>
#include <vector>

#include "dori/clock.hpp"
#include "dori/testsupport/stepping_clock.hpp"
#include "dori/ui/node/custom.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"
#include "layout/layout_fixture.hpp"

namespace dori_launcher::widgets {
namespace {

using dori_ui::node::NodeId;
using dori_ui::ui::Ui;

// A node whose layout takes three readings of the clock.
class Costly final : public dori_ui::node::Custom {
 public:
  std::type_index type_identity() const override { return typeid(Costly); }
  void layout_children(Ui& /*ui*/, NodeId /*node*/) override {
    for (int i = 0; i < 3; ++i) (void)dori::clock::steady_now();
  }
};

struct Frames {
  dori_ui::testing::Laid t;
  NodeId column = t.ui.vbox({}, 0);
  std::size_t window = dori_ui::testing::add_window(t.ui, column);

  // Steps that each add one costly node.
  std::shared_ptr<Slices> adding(std::size_t count, bool with_layout) {
    auto slices = std::make_shared<Slices>();
    slices->slice = std::chrono::milliseconds(12);
    slices->with_layout = with_layout;
    for (std::size_t i = 0; i < count; ++i) {
      slices->steps.push_back([this](Ui& u) {
        u.insert_child(column, Ui::kEnd, u.create(dori_ui::node::Kind(std::make_shared<Costly>()), "Costly"));
      });
    }
    return slices;
  }

  // Each frame's time on the clock (its tasks, then its layout) until
  // every node is in, the first frame's task the call.
  std::vector<double> frames(std::shared_ptr<Slices> slices) {
    const std::size_t count = slices->steps.size();
    std::vector<double> out;
    for (int guard = 0; guard < 100 && t.ui.children(column).size() < count; ++guard) {
      const dori::clock::SteadyTime began = dori::clock::steady_now();
      if (slices) {
        run_in_slices(t.ui, std::move(slices));
      } else {
        t.ui.run_posted_tasks();
      }
      t.ui.layout();
      out.push_back(std::chrono::duration<double, std::milli>(dori::clock::steady_now() - began).count());
    }
    return out;
  }
};

constexpr std::size_t kNodes = 40;

// The frames that bring in kNodes costly nodes on a clock stepping a
// millisecond a reading.
std::vector<double> frames_bringing_in(bool with_layout) {
  Frames f;
  f.t.ui.layout();
  std::vector<double> frames;
  {
    const dori::testsupport::SteppingClock slow(std::chrono::milliseconds(1));
    frames = f.frames(f.adding(kNodes, with_layout));
  }
  EXPECT_EQ(f.t.ui.children(f.column).size(), kNodes);
  return frames;
}

TEST(Slices, ASliceWithLayoutHoldsWhatItsNodesTakeToLayOut) {
  const std::vector<double> frames = frames_bringing_in(true);
  ASSERT_GT(frames.size(), 1u);
  // The first slice, unmeasured, takes a third of the slice for its steps
  // (four of them, a millisecond each, and their twelve of layout); each
  // later one holds its steps and their layout, within a step of its end.
  EXPECT_LE(frames.front(), 4 + 12 + 4);
  for (std::size_t i = 1; i < frames.size(); ++i) {
    EXPECT_LE(frames[i], 12 + 4 + 2) << "frame " << i << " of " << frames.size();
  }
  EXPECT_LE(frames.size(), kNodes / 2) << "more than one node a frame";
}

// Without it the slice counts the steps alone (the frames then lay out
// three times what the slice held).
TEST(Slices, ASliceWithoutLayoutCountsTheStepsAlone) {
  const std::vector<double> frames = frames_bringing_in(false);
  ASSERT_FALSE(frames.empty());
  EXPECT_GT(frames.front(), 12 * 3) << "twelve steps' nodes laid out in the frame after them";
}

}  // namespace
}  // namespace dori_launcher::widgets
