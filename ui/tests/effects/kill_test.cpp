/*
 * Looks up kinds by their exact lower-case ids and writes a kind's upper-case name into the
 * caller's string, which a number beyond the kinds leaves as it was.
 */
#include "dori/ui/effects/kill.hpp"

#include <gtest/gtest.h>

namespace dori_ui::effects::kill {
namespace {

TEST(KillKinds, IdsAreTheLowerCaseNames) {
  // The misses cover wrong case, a trailing space, an empty id and a mere beginning of kind 15's
  // name.
  const struct {
    const char* id;
    std::optional<Kind> kind;
  } cases[] = {{"shatter", 0}, {"blackhole", 2}, {"gg", 18}, {"vortex", 19},       {"VORTEX", std::nullopt},
               {"Vortex", std::nullopt}, {"shatter ", std::nullopt}, {"", std::nullopt}, {"voxel", std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(kind_from_id(c.id), c.kind) << '"' << c.id << '"';
  std::string out;
  kind_name(15, out);
  kind_name(20, out);
  EXPECT_EQ(out, "VOXELBREAK") << "nothing for a number beyond the kinds";
}

}  // namespace
}  // namespace dori_ui::effects::kill
