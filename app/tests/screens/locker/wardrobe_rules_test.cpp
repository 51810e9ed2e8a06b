// The Locker's small rules that need no page: the preview picks, the kill
// effects with a sound, the free colour's stored value and swatch style,
// the Community load key and the action bar's menu rows.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "dori/launcher/screens/locker/action_menu.hpp"
#include "dori/launcher/screens/locker/actions.hpp"
#include "dori/launcher/screens/locker/completions.hpp"
#include "dori/launcher/screens/locker/picks.hpp"

namespace dori_launcher::screens::locker::view {
namespace {

using Ids = std::vector<std::string>;
using Pick = std::optional<std::string>;

// An empty string is the choice of "None", while no value means that nothing was picked yet; the
// two must stay apart. The rules run in this order: an owned pick, "None" with nothing worn, the
// worn item if owned, the first owned item, and last an empty result with the pick cleared.
TEST(LockerPicks, ResolvePickTakesTheFirstRuleThatApplies) {
  struct Case {
    const char* what;
    Pick pick;
    Pick equipped;
    Ids owned;
    std::string shown;
    Pick after;
  };
  const Case cases[] = {
      {"an owned pick stays", "b", "a", {"a", "b"}, "b", "b"},
      {"\"None\" with nothing worn shows nothing", "", std::nullopt, {"a"}, "", ""},
      {"\"None\" while an owned item is worn takes the worn one", "", "b", {"a", "b"}, "b", "b"},
      {"a pick no longer owned falls back to the worn one", "gone", "b", {"a", "b"}, "b", "b"},
      {"no pick and a worn item not owned: the first owned", std::nullopt, "x", {"a", "b"}, "a", "a"},
      {"nothing owned, nothing worn: the pick is cleared", "gone", std::nullopt, {}, "", std::nullopt},
      {"nothing owned and no pick stays no pick", std::nullopt, std::nullopt, {}, "", std::nullopt},
      {"ids compare as exact bytes", "A", std::nullopt, {"a"}, "a", "a"},
  };
  for (const Case& c : cases) {
    // resolve_pick writes the outcome back through its first argument, so it gets a copy. The
    // returned id and the rewritten pick are checked apart, as a cleared pick and "None" both show
    // "".
    Pick pick = c.pick;
    EXPECT_EQ(resolve_pick(pick, c.equipped, c.owned), c.shown) << c.what;
    EXPECT_EQ(pick, c.after) << c.what;
  }
}

TEST(LockerActions, OnlyTheKillEffectsWithASoundAskForIt) {
  for (const char* id : {"shatter", "gg", "cuberocket", "voxelbreak", "lineclear", "frostbite"}) {
    EXPECT_TRUE(kill_fx_has_sound(id)) << id;
  }
  // The match is exact: another case, an empty id or a trailing space finds no sound.
  for (const char* id : {"Shatter", "GG", "", "flames", "shatter "}) EXPECT_FALSE(kill_fx_has_sound(id)) << id;
}

// The alpha byte 0xFF sets the sign bit, so each value here is negative: 0xFF0000 becomes
// 0xFFFF0000, which is -65536 when read as signed. Black becomes 0xFF000000, or -16777216, and so
// differs from a stored 0.
TEST(LockerActions, TheFreeColourIsStoredWithFullAlphaAsASignedNumber) {
  EXPECT_EQ(free_color_value(0xFFFFFF), -1);
  EXPECT_EQ(free_color_value(0xFF0000), -65536);
  EXPECT_EQ(free_color_value(0x000000), -16777216);
  EXPECT_EQ(swatch_style(0x00ff0a, true),
            "-fx-background-color: #00ff0a; -fx-background-radius: 6; -fx-border-radius: 6; -fx-border-width: 2; "
            "-fx-cursor: hand; -fx-border-color: white;");
  // The colour is padded to six hex digits; without that 0x0a would come out as "#a". A swatch
  // that isn't chosen keeps a border rule and only makes it transparent.
  EXPECT_TRUE(swatch_style(0x0a, false).starts_with("-fx-background-color: #00000a;"));
  EXPECT_TRUE(swatch_style(0x0a, false).ends_with("-fx-border-color: transparent;"));
}

TEST(LockerCommunity, TheLoadKeyIsTheSortAndTheTrimmedQuery) {
  EXPECT_EQ(community_key("new", ""), "new|");
  // Only the ends are trimmed, tabs included; the space inside "red cape" stays. Queries that
  // differ just in outer blanks share one key.
  EXPECT_EQ(community_key("popular", "  red cape \t"), "popular|red cape");
  EXPECT_EQ(community_key("new", " a "), community_key("new", "a"));
}

std::vector<std::string> texts(const std::vector<dori_ui::ui::MenuItem>& rows) {
  std::vector<std::string> out;
  // A separator is turned into "---" so that its place among the rows is compared as well.
  for (const auto& row : rows) out.push_back(row.separator ? "---" : row.text);
  return out;
}

TEST(LockerActionMenu, RowsByKindWornStateAndDelete) {
  // Actions are shared pointers, so comparing them compares identity. That lets the test tell that
  // the first row holds this very object and not another function that does the same.
  const Action act = std::make_shared<const std::function<void(dori_ui::ui::Ui&)>>([](dori_ui::ui::Ui&) {});
  struct Case {
    std::uint8_t kind;
    bool worn;
    bool deletable;
    std::vector<std::string> rows;
  };
  // Pets and the shield get no "Edit properties". In the deletable case "Rename" comes from the
  // caller's extra rows, and the separator stands just before "Delete".
  const Case cases[] = {
      {2, false, false, {"Wear Angel", "Edit properties"}},
      {3, true, false, {"Take off", "Edit properties"}},
      {6, false, false, {"Wear Angel", "Edit properties"}},
      {kHeadwear, false, false, {"Wear Angel", "Edit properties"}},
      {kBodywear, true, false, {"Take off", "Edit properties"}},
      {kPets, false, false, {"Wear Angel"}},
      {kShield, true, false, {"Take off"}},
      {1, false, true, {"Wear Angel", "Rename", "---", "Delete"}},
  };
  for (const Case& c : cases) {
    std::vector<MenuRow> extra;
    if (c.deletable) extra.push_back({"Rename", act});
    // A null delete action is how the caller says that the item can't be deleted; the name is used
    // only in the "Wear" text, not in "Take off".
    const auto rows = action_menu_rows(c.kind, "Angel", c.worn, act, c.deletable ? act : nullptr, extra);
    EXPECT_EQ(texts(rows), c.rows) << int(c.kind);
    EXPECT_EQ(rows.front().action, act) << "the first row is the bar's own action";
    if (c.deletable) {
      // "Delete" has to stay the last row, as the danger class is looked for there.
      EXPECT_EQ(rows.back().classes, std::vector<std::string>{"menu-item-danger"});
    }
  }
}

}  // namespace
}  // namespace dori_launcher::screens::locker::view
