// The shared pieces of installed-content rows and cards.

#include "dori/launcher/screens/profile/packs/row_pieces.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "dori/launcher/widgets/background.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/ui/node/node.hpp"
#include "dori/ui/ui/ui.hpp"
#include "settle.hpp"

namespace dori_launcher::screens::instance::packs {
namespace {

namespace fs = std::filesystem;
using dori_ui::ui::Ui;

// Checks the small building blocks shared by content rows and cards: badges, counts, sizes,
// tooltips, the enable box, the card layout and the author label. Most tests build one piece in a
// bare Ui and read back its text, classes or children. The enable box and the author label also
// work on real files in a temporary folder and finish in the background, so those tests wait with
// settle before they check the outcome. Tooltips are read through one helper that gives null when
// a node has none.
const dori_ui::ui::Tooltip* tip_of(Ui& ui, NodeId node) { return ui.node(node)->tooltip.get(); }

using test_ui::settle;

TEST(BuiltinFeature, ExactSlugElseFirstNamePattern) {
  const struct {
    std::optional<std::string> slug;
    const char* name;
    std::optional<std::string_view> want;
  } cases[] = {
      {"xaeros-world-map", "Anything", "World Map & Minimap"},
      {"XAEROS-MINIMAP", "", "World Map & Minimap"},            // the slug is lower-cased
      {"xaeros-world-map-fabric", "Plain", std::nullopt},       // slugs match exactly
      {"xaeros-world-map-fabric", "Xaero's World Map", "World Map & Minimap"},
      {std::nullopt, "Chat Heads Plus", "Chat Heads"},
      {std::nullopt, "Keystrokes with FPS Display", "Keystrokes & CPS"},  // earlier row wins
      {std::nullopt, "FPS Display", "FPS Counter"},
      {std::nullopt, "Replay Mod", "Dori Rewind (replays)"},
      {"sodium", "Sodium", std::nullopt},
      {std::nullopt, "ÜBER CHAT HEADS", "Chat Heads"},
      {"animatium", "x", "Old Animations"},
      {std::nullopt, "", std::nullopt},
  };
  // The slug is tried first and must match as a whole; only then is the name searched for
  // patterns, in table order. So "xaeros-world-map-fabric" finds nothing by itself but matches
  // through the name "Xaero's World Map". "Keystrokes with FPS Display" fits two patterns and
  // takes the earlier one. Letters outside ASCII, as in "ÜBER CHAT HEADS", must not disturb the
  // caseless search.
  for (const auto& c : cases) EXPECT_EQ(builtin_feature(c.slug, c.name), c.want) << c.slug.value_or("-") << " " << c.name;
}

TEST(BuiltinBadge, TextClassAndTooltip) {
  Ui ui;
  // A mod without a built-in counterpart gets no node at all, so callers have to test the result
  // before adding it.
  EXPECT_FALSE(builtin_badge(ui, std::nullopt, "Sodium"));
  const std::optional<NodeId> badge = builtin_badge(ui, std::nullopt, "Replay Mod");
  ASSERT_TRUE(badge);
  EXPECT_EQ(ui.text(*badge), "BUILT IN");
  EXPECT_TRUE(ui.has_class(*badge, "builtin-badge"));
  const auto* tip = tip_of(ui, *badge);
  ASSERT_NE(tip, nullptr);
  EXPECT_EQ(*tip->text,
            "Dori already has Dori Rewind (replays) - turn it on in game with Right Shift, no extra mod needed.");
  // Shows sooner than the description tooltip, which waits 350 ms.
  EXPECT_EQ(tip->show_delay_ms, 150u);
  EXPECT_EQ(tip->hide_delay_ms, 200u);
}

TEST(StatLabel, ShortCountWithItsIcon) {
  Ui ui;
  const struct {
    const char* icon;
    std::uint64_t count;
    const char* want;
  } cases[] = {{"download", 999, "999"}, {"download", 12'345, "12.3K"}, {"heart", 1'500'000, "1.5M"},
               {"heart", UINT64_MAX, "9223372036854.8M"}};
  // The last row shows the count being capped at the largest signed 64-bit value:
  // 9223372036854775807 / 1,000,000 rounds to 9223372036854.8M. Uncapped it would read
  // 18446744073709.6M.
  for (const auto& c : cases) {
    const NodeId label = stat_label(ui, c.icon, c.count);
    const auto* data = ui.node(label)->kind.get<dori_ui::node::LabelData>();
    ASSERT_TRUE(data);
    EXPECT_EQ(*data->text, c.want) << c.count;
    EXPECT_TRUE(ui.has_class(label, "mod-stat"));
    EXPECT_TRUE(data->graphic.has_value());
  }
}

TEST(SizeText, MegabytesWithOneDecimal) {
  dori::testsupport::TempDir dir;
  const struct {
    const char* name;
    std::uintmax_t size;
    const char* want;
  } cases[] = {
      {"empty.jar", 0, "0.0 MB"},         {"half.jar", 1'572'864, "1.5 MB"},
      {"round-up.jar", 104'858, "0.1 MB"},  // 0.10000038 MB
      {"round-down.jar", 52'428, "0.0 MB"},  // 0.04999 MB
      {"ten.jar", 10 * 1'048'576, "10.0 MB"},
  };
  // A megabyte is 1,048,576 bytes here, so 1,572,864 bytes give exactly 1.5. The two rounding rows
  // lie on either side of 0.05 and 0.1 to pin down the single decimal.
  for (const auto& c : cases) {
    const fs::path file = dir / c.name;
    std::ofstream(file).close();
    // Resizing sets the length without writing any content, which is all that the size text
    // depends on.
    fs::resize_file(file, c.size);
    EXPECT_EQ(size_text(file_facts(file)), c.want) << c.name;
  }
  // A missing file gives an empty text, which keeps it distinct from an empty file's "0.0 MB".
  EXPECT_EQ(size_text(file_facts(dir / "missing.jar")), "");
}

TEST(DescriptionTooltip, TrimmedWrappingOrNone) {
  Ui ui;
  const NodeId blank = ui.region();
  description_tooltip(ui, blank, "   \n ");
  description_tooltip(ui, blank, std::nullopt);
  // Neither whitespace nor an absent description may attach a tooltip, as it would pop up blank.
  EXPECT_EQ(tip_of(ui, blank), nullptr);

  const NodeId row = ui.region();
  description_tooltip(ui, row, "  Faster chunks.\n");
  const auto* tip = tip_of(ui, row);
  ASSERT_NE(tip, nullptr);
  EXPECT_EQ(*tip->text, "Faster chunks.");
  EXPECT_EQ(tip->show_delay_ms, 350u);
  EXPECT_TRUE(tip->wrap_text);
  ASSERT_TRUE(tip->style);
  // Wrapping needs a width to wrap at, so the two settings belong together.
  EXPECT_EQ(*tip->style, "-fx-max-width: 320px;");
}

TEST(SwapStack, ShowingTheSecondHidesTheFirstKeepingItsPlace) {
  Ui ui;
  const NodeId chip = ui.button("1.2.0");
  const NodeId bar = ui.progress_bar(0);
  // The bar has to be hidden before it is stacked, so that the chip is the one showing at the
  // start.
  ui.set_visible(bar, false);
  const NodeId stack = swap_stack(ui, chip, bar);
  EXPECT_EQ(ui.children(stack), (std::vector<NodeId>{chip, bar}));
  // Equal minimum and maximum widths keep the row from shifting when the two are swapped.
  EXPECT_EQ(ui.node(stack)->min_width, 132);
  EXPECT_EQ(ui.node(stack)->max_width, 132);

  ui.set_visible(bar, true);
  EXPECT_FALSE(ui.node(chip)->visible);
  // The chip is hidden but stays managed, so it keeps its place in the layout. Only the bar's
  // visibility is set here; the chip follows it both ways.
  EXPECT_TRUE(ui.node(chip)->managed);
  ui.set_visible(bar, false);
  EXPECT_TRUE(ui.node(chip)->visible);
}

TEST(EnabledCheckBox, StateTooltipAndClickRefreshes) {
  Ui ui;
  auto tab = std::make_shared<PackTab>();
  int refreshed = 0;
  // The callback holds the counter by reference, so each case must wait for its refresh before the
  // test ends.
  const ListRefresh refresh = std::make_shared<const std::function<void(Ui&)>>([&](Ui&) { ++refreshed; });
  const dori::testsupport::TempDir dir;
  const struct {
    bool disabled;
    const char* name;
    const char* switched;
    const char* tip;
  } cases[] = {{true, "x.jar.disabled", "x.jar", "Disabled - click to enable"},
               {false, "y.jar", "y.jar.disabled", "Enabled - click to disable without removing it"}};
  for (const auto& c : cases) {
    // Each case gets its own folder, so the renamed file of one can never meet that of another.
    const fs::path folder = dir / c.name / "mods";
    dori::testsupport::write_file(folder / c.name, "jar");
    const NodeId box = enabled_check_box(ui, tab, folder / c.name, c.disabled, refresh);
    EXPECT_EQ(ui.node(box)->type_name, "CheckBox");
    // Selected means enabled, the opposite of the flag that is passed in.
    EXPECT_EQ(ui.node(box)->kind.get<dori_ui::node::LabelData>()->selected, !c.disabled);
    EXPECT_EQ(*tip_of(ui, box)->text, c.tip);
    const int before = refreshed;
    // As a click does: the box flips, then its action runs.
    ui.set_selected(box, c.disabled);
    // Starts the rename: "x.jar.disabled" becomes "x.jar", and "y.jar" becomes "y.jar.disabled".
    // The suffix alone carries the state.
    ui.fire_action(box);
    EXPECT_TRUE(ui.node(box)->disabled) << "the rename runs on a worker, the box waiting for it";
    // The refresh has to come exactly once per click, and the checks below rely on the rename
    // being over by then.
    EXPECT_TRUE(settle(ui, [&] { return refreshed == before + 1; })) << c.tip;
    EXPECT_FALSE(ui.node(box)->disabled);
    EXPECT_TRUE(fs::exists(folder / c.switched)) << c.tip;
  }
}

TEST(Card, HeaderMiddleFooterInOrder) {
  Ui ui;
  CardParts parts;
  parts.icon = ui.region();
  parts.title = ui.label(dori_ui::node::kLabel, "Label", {"label"}, "Sodium");
  parts.subtitle = ui.label(dori_ui::node::kLabel, "Label", {"label"}, "by jellysquid");
  parts.middle = ui.hbox({}, 0);
  parts.left = {ui.region(), ui.region()};
  parts.right = {ui.region()};
  parts.trailing = ui.button("⋯");
  const auto [root, footer] = card(ui, parts);
  EXPECT_TRUE(ui.has_class(root, "mod-card"));
  // The label was created without this class, so card itself must add it to the node it is given.
  EXPECT_TRUE(ui.has_class(parts.title, "mod-card-title"));
  const auto body = ui.children(root);
  ASSERT_EQ(body.size(), 1u);
  const auto sections = ui.children(body[0]);
  ASSERT_EQ(sections.size(), 3u);
  const auto header = ui.children(sections[0]);
  ASSERT_EQ(header.size(), 3u);
  EXPECT_EQ(header[0], parts.icon);
  EXPECT_EQ(ui.children(header[1]), (std::vector<NodeId>{parts.title, parts.subtitle}));
  EXPECT_EQ(header[2], *parts.trailing);
  EXPECT_EQ(sections[1], parts.middle);
  EXPECT_EQ(sections[2], footer);
  const auto row = ui.children(footer);
  // Two left parts, one right part and one extra child between them at index 2, which separates
  // the groups; that is why the right part is expected at index 3.
  ASSERT_EQ(row.size(), 4u);
  EXPECT_EQ(row[0], parts.left[0]);
  EXPECT_EQ(row[1], parts.left[1]);
  EXPECT_EQ(row[3], parts.right[0]);
}

TEST(AuthorLabel, CachedPerFileAndModificationTime) {
  Ui ui;
  dori::testsupport::TempDir dir;
  const fs::path jar = dir / "a.jar";
  std::ofstream(jar) << "jar";

  const auto tasks_before = widgets::completions::last_id();
  const NodeId first = author_label(ui, jar, file_facts(jar), std::nullopt);
  EXPECT_TRUE(ui.has_class(first, "mod-author"));
  // The label is returned empty at once, and the author is looked up by a background task.
  EXPECT_EQ(ui.text(first), "");
  EXPECT_EQ(widgets::completions::last_id(), tasks_before + 1);
  // The first lookup must finish before the next call, or there would be no cached answer to find.
  ASSERT_TRUE(settle(ui, [&] { return widgets::completions::waiting_after(tasks_before) == 0; }));

  author_label(ui, jar, file_facts(jar), std::nullopt);  // unchanged: answered from the cache
  // An unchanged last id shows that no new task was started.
  EXPECT_EQ(widgets::completions::last_id(), tasks_before + 1);

  // The modification time is part of the cache key. Five seconds is enough of a step to survive a
  // file system with coarse timestamps.
  fs::last_write_time(jar, fs::last_write_time(jar) + std::chrono::seconds(5));
  author_label(ui, jar, file_facts(jar), std::nullopt);  // changed on disk: asked again
  EXPECT_EQ(widgets::completions::last_id(), tasks_before + 2);
  ASSERT_TRUE(settle(ui, [&] { return widgets::completions::waiting_after(tasks_before) == 0; }));

  author_label(ui, dir / "missing.jar", file_facts(dir / "missing.jar"), std::nullopt);  // unreadable: no lookup
  EXPECT_EQ(widgets::completions::last_id(), tasks_before + 2);
}

TEST(AuthorKey, PathAtMillisecondsNeverNegative) {
  // The time is appended in milliseconds, so two edits within the same second still get different
  // keys.
  EXPECT_EQ(author_key("/p/mods/a.jar", 1'700'000'000'123), "/p/mods/a.jar@1700000000123");
  // A time before the epoch is clamped, so -5 gives "@0".
  EXPECT_EQ(author_key("/p/mods/a.jar", -5), "/p/mods/a.jar@0");
}

}  // namespace
}  // namespace dori_launcher::screens::instance::packs
