/*
 * Checks that a fill node's width follows a progress value and the width of its track, whichever
 * of the two changes. Both the maximum and the preferred width are set, so the tests read both.
 */
#include "dori/launcher/widgets/progress_fill.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::widgets {
namespace {

using dori_ui::node::NodeId;
using dori_ui::ui::Ui;

struct Bar {
  Ui ui;
  NodeId track = ui.region();
  NodeId value = ui.progress_bar(0);
  NodeId fill = ui.region();

  Bar() { follow_progress(ui, track, value, fill); }
  void resize(double width) {
    ui.node(track)->width = width;
    // The width is written straight into the node, so the change has to be announced by hand for
    // the fill to follow.
    ui.fire(track, dori_ui::event::kWidthChanged);
  }
  double max_width() { return ui.node(fill)->max_width; }
  double pref_width() { return ui.node(fill)->pref_width; }
};

TEST(ProgressFill, CoversTheValuesFractionOfTheTrackClampedTo0To1) {
  const struct {
    double value;
    // On a track of 300, 0.25 gives 75 and 1.5 is cut to the full 300. NaN needs care of its own,
    // since it fails every comparison and would slip through a plain clamp.
    double width;
  } cases[] = {{0.5, 150}, {1, 300}, {1.5, 300}, {-0.2, 0}, {0.25, 75}, {std::numeric_limits<double>::quiet_NaN(), 0}};
  for (const auto& c : cases) {
    Bar bar;
    bar.resize(300);
    bar.ui.set_progress(bar.value, c.value);
    EXPECT_EQ(bar.max_width(), c.width) << c.value;
    EXPECT_EQ(bar.pref_width(), c.width) << c.value;
  }
}

TEST(ProgressFill, FollowsTheTracksWidthAndIsZeroWithoutATrackOrAProgressNode) {
  Bar bar;
  // The value comes before the width here, the other way round from the test above.
  bar.ui.set_progress(bar.value, 0.5);
  bar.resize(400);
  EXPECT_EQ(bar.max_width(), 200);
  bar.resize(100);
  EXPECT_EQ(bar.pref_width(), 50);

  EXPECT_EQ(progress_fill_width(bar.ui, bar.track, bar.fill), 0);  // the fill is no progress node
  bar.ui.remove(bar.track);
  EXPECT_EQ(progress_fill_width(bar.ui, bar.track, bar.value), 0);
  // A new value makes the fill work out its width again, and with the track gone the result is 0,
  // not the old 50.
  bar.ui.set_progress(bar.value, 0.9);
  EXPECT_EQ(bar.max_width(), 0);
}

}  // namespace
}  // namespace dori_launcher::widgets
