// The project page's versions list: the type dot, the detail line, the
// rows with their install buttons and tooltips, and the 60-row limit.

#include "dori/launcher/screens/profile/project_detail/versions.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "dori/testsupport/fake_clock.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/node/node.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::instance::project_detail {
namespace {

using dori_core::modrinth::ProjectVersion;
using dori_ui::ui::Ui;

// Checks the versions list from its text helpers up to whole rows: the dot for a release type, the
// detail line with its age, and the column with its install buttons. The helpers are compared
// against tables, the age under a fake clock so that it does not drift. The column tests build
// nodes in a bare Ui without a server or window, read them back by child position, and collect the
// ids passed to the install callback.
ProjectVersion version(std::string id, std::optional<std::string> type = std::nullopt) {
  ProjectVersion v;
  v.id = std::move(id);
  // Reads v.id because the parameter has been moved from by now. The number differs from the id,
  // so a test can tell which one is shown: id "a" gives "v-a".
  v.version_number = "v-" + v.id;
  v.version_type = std::move(type);
  return v;
}

// The match is exact and case-sensitive. "Beta", an unknown type such as "snapshot" and a missing
// type all fall back to the release dot.
TEST(VersionDot, AlphaBetaElseRelease) {
  const struct {
    std::optional<std::string> type;
    VersionDot dot;
  } cases[] = {
      {"alpha", {"A", "version-dot-alpha"}},   {"beta", {"B", "version-dot-beta"}},
      {"release", {"R", "version-dot-release"}}, {std::nullopt, {"R", "version-dot-release"}},
      {"snapshot", {"R", "version-dot-release"}}, {"Beta", {"R", "version-dot-release"}},
  };
  for (const auto& c : cases) EXPECT_EQ(version_dot(c.type), c.dot) << c.type.value_or("(none)");
}

TEST(VersionDetail, CompatibilityLoadersAndAge) {
  // Must be in place before detail_text is called, since the age is measured against the current
  // time.
  dori::testsupport::FakeClock clock;
  clock.set_wall(dori::clock::WallTime{std::chrono::milliseconds(1'719'792'000'000)});  // 2024-07-01
  using Games = std::optional<std::vector<std::string>>;
  const struct {
    Games games;
    std::string text;
  } compat[] = {
      {std::nullopt, ""},
      {Games{std::vector<std::string>{}}, ""},
      {Games{{"1.20"}}, "1.20"},
      {Games{{"1.20", "1.20.1", "1.20.2"}}, "1.20, 1.20.1, 1.20.2"},
      {Games{{"1.19", "1.19.1", "1.19.2", "1.19.3"}}, "1.19 - 1.19.3"},
      {Games{{"1.21", "1.19", "1.20", "1.18"}}, "1.21 - 1.18"},  // list order, no sorting
  };
  // Up to three game versions are listed in full; from four on only the first and last appear, as
  // in "1.19 - 1.19.3". A missing list and an empty one both give an empty text.
  for (const auto& c : compat) EXPECT_EQ(compatibility_text(c.games), c.text) << c.text;

  ProjectVersion v = version("a");
  // The separators stay even when all three parts are empty, so the line has the same shape for
  // every version.
  EXPECT_EQ(detail_text(v), "  ·    ·  ");
  v.game_versions = {{"1.21.1"}};
  v.loaders = {{"fabric", "quilt"}};
  v.date_published = "2024-06-21T10:00:00.123Z";
  // From 21 June 10:00 to 1 July 00:00 is 9 days and 14 hours; only the full days count.
  EXPECT_EQ(detail_text(v), "1.21.1  ·  fabric, quilt  ·  9 days ago");
  v.date_published = "not a date at all, really";
  // A date that cannot be parsed leaves the age empty and keeps the rest of the line.
  EXPECT_EQ(detail_text(v), "1.21.1  ·  fabric, quilt  ·  ");
}

class VersionsColumn : public ::testing::Test {
 protected:
  // The callback captures the fixture and records only the id, which is enough to show which row
  // asked.
  NodeId build(const std::vector<ProjectVersion>& versions, const std::vector<std::string>& installed) {
    return versions_column(ui, versions, installed,
                           std::make_shared<const std::function<void(Ui&, ProjectVersion)>>(
                               [this](Ui&, ProjectVersion v) { asked.push_back(v.id); }));
  }
  // A row's children are the dot, the text box and the button, in that order.
  NodeId button_of(NodeId row) const { return ui.children(row).at(2); }

  Ui ui;
  std::vector<std::string> asked;
};

TEST_F(VersionsColumn, NoVersionsShowOneMutedLine) {
  const NodeId column = build({}, {});
  EXPECT_EQ(ui.node(column)->style.get().spacing, 6);
  const auto children = ui.children(column);
  ASSERT_EQ(children.size(), 1u);
  EXPECT_EQ(ui.text(children[0]), "No compatible versions published.");
  EXPECT_EQ(ui.classes(children[0]), (std::vector<std::string>{"label", "t-muted"}));
}

TEST_F(VersionsColumn, OneRowPerVersionUpToSixty) {
  std::vector<ProjectVersion> versions;
  for (int i = 0; i < 75; ++i) versions.push_back(version("v" + std::to_string(i)));
  const auto rows = ui.children(build(versions, {}));
  ASSERT_EQ(rows.size(), kVersionRows);
  // The first 60 are kept in the order given, so the last row is index 59; its id "v59" becomes
  // the number "v-v59".
  EXPECT_EQ(ui.text(ui.children(ui.children(rows.back()).at(1)).at(0)), "v-v59");
}

TEST_F(VersionsColumn, ARowsDotTextsButtonAndTooltip) {
  ProjectVersion beta = version("b1", "beta");
  beta.game_versions = {{"1.21.1"}};
  beta.loaders = {{"fabric"}};
  beta.changelog = "## Fixes\n- A crash on start\n";
  ProjectVersion plain = version("r1");
  // Without a number the title must be empty and not fall back to the id.
  plain.version_number.reset();
  plain.changelog = "";
  // "r1" marks the second row as installed, while "other" matches no row and must have no effect.
  const auto rows = ui.children(build({beta, plain}, {"r1", "other"}));
  ASSERT_EQ(rows.size(), 2u);

  const auto parts = ui.children(rows[0]);
  ASSERT_EQ(parts.size(), 3u);
  EXPECT_EQ(ui.classes(rows[0]), (std::vector<std::string>{"mod-card"}));
  EXPECT_EQ(ui.node(rows[0])->style.get().spacing, 12);
  EXPECT_EQ(ui.text(parts[0]), "B");
  EXPECT_EQ(ui.classes(parts[0]), (std::vector<std::string>{"label", "version-dot", "version-dot-beta"}));
  const auto text = ui.children(parts[1]);
  EXPECT_EQ(ui.text(text.at(0)), "v-b1");
  EXPECT_EQ(ui.classes(text.at(0)), (std::vector<std::string>{"label", "ps-label"}));
  // No date was set, so the line ends with its last separator.
  EXPECT_EQ(ui.text(text.at(1)), "1.21.1  ·  fabric  ·  ");
  EXPECT_EQ(ui.classes(text.at(1)), (std::vector<std::string>{"label", "mod-stat"}));
  ASSERT_TRUE(ui.node(parts[1])->tooltip);
  // The changelog's markdown is reduced to plain text: the heading marks go, "- " becomes a bullet
  // and the trailing newline is trimmed.
  EXPECT_EQ(*ui.node(parts[1])->tooltip->text, "Fixes\n• A crash on start");
  EXPECT_EQ(ui.node(parts[1])->tooltip->show_delay_ms, 350u);
  EXPECT_EQ(ui.text(parts[2]), "Install");
  EXPECT_EQ(ui.classes(parts[2]), (std::vector<std::string>{"button", "glass-button", "button-sm"}));
  EXPECT_EQ(ui.node(parts[2])->min_width, 92);
  EXPECT_FALSE(ui.node(parts[2])->disabled);

  // Installed: a disabled "Installed"; no changelog, no tooltip; no number, an empty title.
  const auto second = ui.children(rows[1]);
  EXPECT_EQ(ui.text(second[0]), "R");
  EXPECT_EQ(ui.text(ui.children(second[1]).at(0)), "");
  // The changelog is an empty string here, not absent, and still must not produce a tooltip.
  EXPECT_FALSE(ui.node(second[1])->tooltip);
  EXPECT_EQ(ui.text(second[2]), "Installed");
  EXPECT_TRUE(ui.node(second[2])->disabled);
}

TEST_F(VersionsColumn, AnInstallClickDisablesTheButtonAndHandsOverItsVersion) {
  const auto rows = ui.children(build({version("a"), version("b")}, {}));
  ui.fire_action(button_of(rows[1]));
  // The second row is clicked so that a callback tied to the wrong version would show up as "a".
  EXPECT_EQ(asked, std::vector<std::string>{"b"});
  EXPECT_EQ(ui.text(button_of(rows[1])), "Installing...");
  // The button is disabled during the click itself, before any install could finish, so a second
  // click cannot ask again.
  EXPECT_TRUE(ui.node(button_of(rows[1]))->disabled);
  EXPECT_EQ(ui.text(button_of(rows[0])), "Install");
  ui.fire_action(button_of(rows[1]));  // disabled: ignored
  EXPECT_EQ(asked.size(), 1u);
}

}  // namespace
}  // namespace dori_launcher::screens::instance::project_detail
