/*
 * Pins the text forms of repair actions. action_key tells one action from another, action_target
 * names the thing it acts on, and fix_key joins the keys of a whole fix into one string. The
 * expected strings are written out in full, so a change to the format of a key shows up here.
 */
#include "dori/doctor/action.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

namespace action = dori_doctor::action;
using dori_doctor::Action;
using dori_doctor::action_key;
using dori_doctor::action_target;
using dori_doctor::fix_key;

// Disable and Enable drop the .disabled ending from the key, while Remove keeps it, since its key
// carries the name as it is on disk. The target drops it for all of them, so actions on one mod
// share "file:sodium.jar".
TEST(ActionKeys, EveryVariantWithItsKeyAndTarget) {
  // The turned-off name shows which keys strip the ending. In the Update rows a version enters the
  // key when it starts with "id:", so "0.6.0" and "id" leave no trace there.
  const std::filesystem::path off = "/data/instances/p/mods/sodium.jar.disabled";
  struct Case {
    Action action;
    std::string key;
    std::string target;
  } cases[] = {
      {action::Disable{off, "Sodium"}, "disable:sodium.jar", "file:sodium.jar"},
      {action::Enable{off, "Sodium"}, "enable:sodium.jar", "file:sodium.jar"},
      {action::Remove{off, "Sodium"}, "remove:sodium.jar.disabled", "file:sodium.jar"},
      {action::Update{off, "Sodium", std::nullopt, std::nullopt, false}, "update:null", "file:sodium.jar"},
      {action::Update{off, "Sodium", "sodium", "0.6.0", true}, "update:sodium", "file:sodium.jar"},
      {action::Update{off, "Sodium", "sodium", "id:AbC123", false}, "update:sodium:id:AbC123", "file:sodium.jar"},
      {action::Update{off, "Sodium", std::nullopt, "id:", false}, "update:null:id:", "file:sodium.jar"},
      {action::Update{off, "Sodium", "sodium", "id", false}, "update:sodium", "file:sodium.jar"},
      {action::Install{"P7dR8mSH", "Fabric API", "fabric-api", ">=0.92"}, "install:P7dR8mSH", "install:fabric-api"},
      {action::Graphics{"opengl"}, "graphics:opengl", "graphics"},
      {action::Memory{4096}, "memory:4096", "memory"},
      {action::Memory{-1}, "memory:-1", "memory"},
      {action::RenderDistance{8}, "render-distance:8", "render-distance"},
      {action::Option{"narrator", "0"}, "option:narrator=0", "option:narrator"},
      {action::Loader{std::nullopt}, "loader:null", "loader"},
      {action::Loader{"0.19.5"}, "loader:0.19.5", "loader"},
      {action::ClearFabricCache{}, "fabric-cache:clear", "fabric-cache"},
      {action::ClearEssentialCache{}, "essential-cache:clear", "essential-cache"},
      {action::ClearCds{}, "cds:clear", "cds"},
      {action::UseG1{}, "gc:g1", "gc"},
      {action::ShadersOff{}, "shaders:off", "shaders"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(action_key(c.action), c.key);
    // The key is printed on failure because the rows have no names of their own.
    EXPECT_EQ(action_target(c.action), c.target) << c.key;
  }
}

TEST(ActionKeys, DisabledIsRemovedEverywhereInTheNameAndNamesAreLossy) {
  const Action a = action::Disable{"/m/a.disabled.jar.disabled", "A"};
  EXPECT_EQ(action_key(a), "disable:a.jar");
  // The byte FF is not valid UTF-8. It becomes EF BF BD, the replacement character, so the target
  // stays printable text.
  EXPECT_EQ(action_target(action::Enable{"/m/bad\xFF.jar", "B"}), "file:bad\xEF\xBF\xBD.jar");
  // A path that ends in a parent component has no file name.
  EXPECT_EQ(action_key(action::Disable{"/m/..", "x"}), "disable:");
}

// Keys are sorted before they are joined with "+", so the same set of actions gives the same fix
// key in whatever order a check lists them.
TEST(FixKeys, SortedJoinedAndIndependentOfOrder) {
  const std::vector<Action> one = {action::UseG1{}, action::ClearCds{}};
  const std::vector<Action> other = {action::ClearCds{}, action::UseG1{}};
  EXPECT_EQ(fix_key(one), "cds:clear+gc:g1");
  EXPECT_EQ(fix_key(other), "cds:clear+gc:g1");
  EXPECT_EQ(fix_key(std::vector<Action>{action::Memory{0}}), "memory:0");
  EXPECT_EQ(fix_key(std::vector<Action>{}), "");
  // A key that is a prefix of another sorts first; duplicates stay.
  const std::vector<Action> prefixed = {action::Update{"/m/a.jar", "A", "a", "id:x", false},
                                        action::Update{"/m/a.jar", "A", "a", std::nullopt, false}, action::Memory{0},
                                        action::Memory{0}};
  EXPECT_EQ(fix_key(prefixed), "memory:0+memory:0+update:a+update:a:id:x");
}

}  // namespace
