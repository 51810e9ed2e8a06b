#include "dori/launcher/app/auto_launch.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dori_launcher::app {
namespace {

dori_core::instance::Instance profile(const char* id, const char* name) {
  dori_core::instance::Instance p;
  p.id = id;
  p.name = name;
  return p;
}

TEST(AutoLaunch, TheFirstProfileWithThatIdOrNameIgnoringCase) {
  const std::vector<dori_core::instance::Instance> profiles = {
      profile("Survival", "Other"), profile("pvp", "Survival"), profile("a", " Spaced"), profile("b", "Pvp"),
      profile("c", "Ünïcode")};
  const struct {
    const char* name;
    const char* want;  // the id, "" for none
  } cases[] = {
      {"survival", "pvp"},  // the capitalised id differs; the name matches
      {"Survival", "Survival"},
      {"pvp", "pvp"},  // an id and a later name: the first in the list
      {"PVP", "b"},  // ids compare exactly
      {" Spaced", "a"},
      {"Spaced", ""},  // the leading space counts
      {"ünïcode", ""},  // only ASCII letters ignore case
      {"Ünïcode", "c"},
      {"missing", ""},
  };
  for (const auto& c : cases) {
    const auto found = auto_launch_match(profiles, c.name);
    EXPECT_EQ(found ? found->id.value_or("") : "", c.want) << c.name;
  }
}

}  // namespace
}  // namespace dori_launcher::app
