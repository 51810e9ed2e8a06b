// A window's changed area as a few boxes: which boxes become one, how many
// are kept, and that every box added stays covered.

#include "dori/ui/ui/damage.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace dori_ui::ui {
namespace damage_test {
namespace {

using Rect = Damage::Rect;

bool inside(const Rect& outer, const Rect& inner) {
  return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right &&
         outer.bottom >= inner.bottom;
}

// Every box added lies inside one of the boxes kept.
::testing::AssertionResult covers_all(const Damage& damage, const std::vector<Rect>& added) {
  for (const Rect& box : added) {
    bool found = false;
    for (const Rect& kept : damage.boxes()) found = found || inside(kept, box);
    if (!found) {
      return ::testing::AssertionFailure() << "(" << box.left << ", " << box.top << ", " << box.right << ", "
                                           << box.bottom << ") is in no box";
    }
  }
  return ::testing::AssertionSuccess();
}

TEST(Damage, MergesOnlyWhereOneBoxCostsLessThanTwo) {
  struct Case {
    const char* name;
    std::vector<Rect> added;
    std::vector<Rect> kept;  // in the order the damage keeps them
  };
  const Case cases[] = {
      {"far apart", {{0, 0, 40, 40}, {300, 200, 340, 240}}, {{0, 0, 40, 40}, {300, 200, 340, 240}}},
      {"tiles of a row, a small gap between them", {{0, 0, 210, 288}, {219, 0, 429, 288}}, {{0, 0, 429, 288}}},
      {"mostly overlapping", {{0, 0, 100, 100}, {20, 20, 120, 120}}, {{0, 0, 120, 120}}},
      // The box around both would add a quarter of the whole.
      {"overlapping at a corner", {{0, 0, 100, 100}, {50, 50, 150, 150}}, {{0, 0, 100, 100}, {50, 50, 150, 150}}},
      {"one inside another", {{0, 0, 100, 100}, {10, 10, 20, 20}}, {{0, 0, 100, 100}}},
      {"one around another", {{10, 10, 20, 20}, {0, 0, 100, 100}}, {{0, 0, 100, 100}}},
      // The last joins the first, and the box around both then reaches
      // over the second.
      {"a box that brings two together",
       {{0, 0, 100, 100}, {200, 0, 300, 100}, {90, 0, 210, 100}},
       {{0, 0, 300, 100}}},
      {"the end of a row and the start of the next",
       {{800, 0, 1000, 300}, {0, 310, 200, 610}},
       {{800, 0, 1000, 300}, {0, 310, 200, 610}}},
      {"empty and endless boxes add nothing",
       {{5, 5, 5, 50}, {0, 0, -10, 10}, {0, 0, std::numeric_limits<double>::infinity(), 10}},
       {}},
  };
  for (const Case& c : cases) {
    Damage damage;
    for (const Rect& box : c.added) damage.add(box);
    ASSERT_EQ(damage.boxes().size(), c.kept.size()) << c.name;
    for (std::size_t i = 0; i < c.kept.size(); ++i) {
      const Rect& got = damage.boxes()[i];
      EXPECT_TRUE(got.left == c.kept[i].left && got.top == c.kept[i].top && got.right == c.kept[i].right &&
                  got.bottom == c.kept[i].bottom)
          << c.name << ": box " << i << " is (" << got.left << ", " << got.top << ", " << got.right << ", "
          << got.bottom << ")";
    }
    EXPECT_EQ(static_cast<bool>(damage), !c.kept.empty()) << c.name;
  }
}

TEST(Damage, KeepsAtMostItsBoxesAndCoversEveryOneAdded) {
  // A scatter of small boxes far from each other, more than it keeps.
  Damage damage;
  std::vector<Rect> added;
  for (int i = 0; i < 40; ++i) {
    const double x = (i * 397) % 1200, y = (i * 211) % 780;
    added.push_back(Rect::xywh(x, y, 12, 12));
    damage.add(added.back());
    ASSERT_LE(damage.boxes().size(), Damage::kMostBoxes) << i;
    ASSERT_TRUE(covers_all(damage, added)) << i;
  }
  // None inside another, and the bounds hold them all.
  for (std::size_t i = 0; i < damage.boxes().size(); ++i) {
    EXPECT_TRUE(inside(damage.bounds(), damage.boxes()[i]));
    for (std::size_t j = 0; j < damage.boxes().size(); ++j) {
      if (i != j) {
        EXPECT_FALSE(inside(damage.boxes()[i], damage.boxes()[j])) << i << " holds " << j;
      }
    }
  }
  damage.reset();
  EXPECT_FALSE(damage);
  EXPECT_TRUE(damage.boxes().empty());
}

}  // namespace
}  // namespace damage_test
}  // namespace dori_ui::ui
