// The entries of the installed lists: recorded files and files without a
// record, as rows and as cards, against a temp profile and the loopback
// catalogue.
#include "dori/launcher/screens/profile/packs/rows.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dori/core/instance/installed_assets.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/screens/profile/packs/row_pieces.hpp"
#include "dori/launcher/screens/profile/packs/server_rules.hpp"
#include "dori/launcher/screens/profile/packs/update_check.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/event/routing.hpp"
#include "dori/ui/image.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/node/node.hpp"
#include "dori/ui/ui/ui.hpp"
#include "packs_fixture.hpp"

namespace dori_launcher::screens::instance::packs {
namespace {

namespace fs = std::filesystem;
using dori_core::instance::ContentKind;
using dori_core::instance::InstalledAsset;
using dori_ui::ui::Ui;
using packs_test::jar;
using packs_test::pump_until;
using packs_test::Reply;
using packs_test::version_json;

// The table fixes the order of the cuts. "1.20.1-fabric+build.4" loses everything from the "+",
// then "-fabric", and gets its "v" last. The "v" goes only before a digit, so "fabric-1.2" stays
// as it is. The limit of fourteen counts what stands before the "v" is added: twenty digits become
// "v" plus fourteen digits, fifteen characters in all.
TEST(ChipText, CutsBuildLoaderAndGamePrefixKeepsFourteenCharacters) {
  const struct {
    // No number and an empty number are separate cases with the same result: an empty chip without
    // a "v".
    std::optional<std::string> number;
    const char* want;
  } cases[] = {
      {"0.5.8+mc1.21.1", "v0.5.8"},
      {"mc1.20.1-0.5.3", "v0.5.3"},
      {"2.1.0-neoforge", "v2.1.0"},
      {"fabric-1.2", "fabric-1.2"},
      {"1.20.1-fabric+build.4", "v1.20.1"},
      {"mc1.19.2", "mc1.19.2"},                // no "-" after "mc"
      {"12345678901234567890", "v12345678901234"},
      {"abcdefghijklmnopqrst", "abcdefghijklmn"},
      {"3.0-forge-fabric", "v3.0"},            // each suffix once, in order
      {"1.0-quilt-quilt", "v1.0-quilt"},
      {"-fabric", ""},
      {"+build", ""},
      {"ééééééééééééééééé", "éééééééééééééé"},  // characters, not bytes
      {"", ""},
      {std::nullopt, ""},
  };
  // The input is printed on a failure because the loop runs all cases through one expectation.
  // "(none)" marks the case without a number.
  for (const auto& c : cases) EXPECT_EQ(chip_text(c.number), c.want) << c.number.value_or("(none)");
}

// A server profile forbidding mods by rules of (match, value).
ServerProfile forbidding(std::string id, std::string name, const std::vector<std::pair<std::string, std::string>>& rules) {
  ServerProfile profile;
  profile.id = std::move(id);
  profile.name = std::move(name);
  // The rules keep the order they are given in. The count of evaluated rules in the next test
  // depends on that.
  for (const auto& [match, value] : rules) profile.forbid.push_back({match, value, value});
  return profile;
}

// Two servers naming one profile, a dismissed one, a port of its own.
TEST(ForbiddingProfiles, OneBadgePerProfileFirstMatchingRuleDismissedNone) {
  // Collects each address in the order it is looked up, so that the test can check the sequence
  // and the form of the address as well as the result.
  std::vector<std::string> asked;
  ServerRuleSource source;
  source.profile_for = [&](const std::string& address) -> std::optional<ServerProfile> {
    asked.push_back(address);
    if (address == "play.example.net" || address == "alias.example.net") {
      // The first rule misses because the stub below only accepts "name" rules, the second names
      // sodium.jar, and the third would match too ("sod" is part of "sodium") but must not be
      // reached.
      return forbidding("strict", "Strict SMP", {{"id", "other"}, {"name", "sodium"}, {"name", "sod"}});
    }
    // This profile would forbid sodium.jar as well. It is kept out of the result only by its
    // dismissed warning, so a missing check for that would show up as a second badge.
    if (address == "quiet.example.net:25570") return forbidding("quiet", "Quiet", {{"name", "sodium"}});
    return std::nullopt;
  };
  // Dismissal goes by the id of the profile, not by the address of the server or the name shown on
  // the badge.
  source.warnings_hidden = [](const std::string& id) { return id == "quiet"; };
  int evaluated = 0;
  // Stands in for the real rule matching: a plain search in the file name. The folder of the path
  // plays no part, so the random name of the temp folder can't cause a match.
  source.names_file = [&](const ModRule& rule, const fs::path& path, const InstalledAsset&,
                          const dori_core::modinfo::QuickModIds&) {
    ++evaluated;
    return rule.match == "name" && path.filename().string().find(rule.value) != std::string::npos;
  };
  // The host and the port are set apart from each other. The address asked for joins them only
  // when the port isn't 25565: port 25570 gives "quiet.example.net:25570", port 25565 gives the
  // bare host.
  const auto server = [](std::string host, std::int32_t port) {
    dori_core::settings::SavedServer s;
    s.host = std::move(host);
    s.port = port;
    return s;
  };
  const std::vector<dori_core::settings::SavedServer> servers = {
      server("play.example.net", 25565), server("alias.example.net", 25565), server("quiet.example.net", 25570),
      server("none.example.net", 25565)};
  const dori::testsupport::TempDir dir;
  // The path is never created on disk; the stub needs only its name. Both play and alias lead to
  // the profile "strict", yet its name appears once.
  EXPECT_EQ(forbidding_profiles(servers, source, dir / "sodium.jar", {}), std::vector<std::string>{"Strict SMP"});
  // All four servers are looked up, the alias too: that two servers share a profile is known only
  // once both have answered. These checks of the log and the counter have to come before the calls
  // below, which add to both.
  EXPECT_EQ(asked, (std::vector<std::string>{"play.example.net", "alias.example.net", "quiet.example.net:25570",
                                             "none.example.net"}));
  // The two are "other" and "sodium" of the strict profile. The alias adds none because its
  // profile was already handled, and the dismissed profile adds none because its rules aren't
  // tried.
  EXPECT_EQ(evaluated, 2);  // stops at the first rule that names the file

  // Neither "sodium" nor "sod" is part of "lithium.jar", so a profile whose rules all miss gives
  // no badge.
  EXPECT_TRUE(forbidding_profiles(servers, source, dir / "lithium.jar", {}).empty());
  EXPECT_TRUE(forbidding_profiles({}, source, dir / "sodium.jar", {}).empty());
}

// A temp profile "rows" with a mods and a resourcepacks folder, an App on
// its data folder (without a Dori server) and the loopback catalogue.
class Rows : public packs_test::CatalogueTest {
 protected:
  // Prepares what the rows reach through the App. The settings file has to be on disk before the
  // App is made on that data folder, and the App has to be installed before a test builds its
  // first row.
  Rows() {
    // No Dori server: a row that looks up the server profiles starts no
    // refresh of them from outside.
    dori::testsupport::write_file(data / "config/network.json", R"({"serverUrl": ""})");
    app::AppParts parts;
    parts.env.data_dir = data;
    app::detail::install_app(std::make_shared<app::App>(std::move(parts)));
    // The refresh only counts and rebuilds nothing. Nodes that a test has looked up therefore stay
    // in place after a removal, and the number of refreshes can be compared exactly.
    refresh = std::make_shared<const std::function<void(Ui&)>>([this](Ui&) { ++refreshes; });
  }
  // The order matters: first wait for the lookups, then put back the rule source, then drop the
  // App. A lookup that landed later would meet a Ui and an App that are gone.
  ~Rows() override {
    // Lookups still out land before the App goes.
    launcher_test::pump_until(ui, [this] { return settled(); });
    // The source is reached through a free function and outlives the fixture. Without this, a stub
    // set by one test would answer in the next.
    server_rule_source() = saved_source;
    app::detail::forget_app();
  }

  // No lookup this test started is still out.
  bool settled() const { return widgets::completions::waiting_after(first_job) == 0; }

  // Builds the tab's data only and creates no folder. Tests pass their own profile id so that
  // their files and records stay apart. Any kind other than Mod gets the resourcepacks folder.
  PackTabPtr tab(ContentKind kind, const std::string& profile_id = "rows") {
    auto t = std::make_shared<PackTab>();
    t->profile.id = profile_id;
    t->profile.mc_version = "1.21.1";
    t->kind = kind;
    t->folder = data / "instances" / profile_id / (kind == ContentKind::Mod ? "mods" : "resourcepacks");
    return t;
  }

  // The version id is always "v1", which the update test relies on: its catalogue offers "v2" as
  // the newer one. The description is padded with spaces on purpose, so that the card's tooltip
  // shows whether it is trimmed.
  static InstalledAsset record(std::optional<std::string> project, std::string title, std::string number,
                               std::string file) {
    InstalledAsset r;
    r.project_id = std::move(project);
    r.version_id = "v1";
    r.title = std::move(title);
    r.version_number = std::move(number);
    r.filename = std::move(file);
    r.description = "  Faster chunks. ";
    return r;
  }

  std::string text(NodeId node) const { return ui.text(node); }
  // Null when the node has no tooltip. Tests that read the text through it expect one to be there;
  // the test of the empty record checks for null itself.
  const dori_ui::ui::Tooltip* tip(NodeId node) { return ui.node(node)->tooltip.get(); }
  // The texts of every label under the node, in document order.
  std::vector<std::string> texts(NodeId root) {
    std::vector<std::string> out;
    for (const NodeId n : ui.lookup_all(root, "Label")) {
      // Empty labels are left out, so positions in the result don't match positions among the
      // nodes.
      if (const std::string t = ui.text(n); !t.empty()) out.push_back(t);
    }
    return out;
  }
  // Compares whole texts, not parts: a label "v1.8.1  ·  0.0 MB" doesn't count as "v1.8.1".
  bool any_with_text(NodeId root, const std::string& wanted) {
    const auto all = texts(root);
    return std::find(all.begin(), all.end(), wanted) != all.end();
  }
  // The node of the subtree carrying the class; none when there is none.
  std::optional<NodeId> find(NodeId root, const std::string& cls) {
    const auto all = ui.lookup_all(root, "." + cls);
    if (all.empty()) return std::nullopt;
    return all.front();
  }

  fs::path data = home.data_dir();
  Ui ui;
  int refreshes = 0;
  ListRefresh refresh;
  // A copy, taken while the members are set up and so before a test body can replace the source.
  // The destructor assigns it back.
  ServerRuleSource saved_source = server_rule_source();
  // The last job id from before this test. settled() counts only jobs after it, so work left over
  // from elsewhere can't hold up the test.
  std::uint64_t first_job = widgets::completions::last_id();
};

// The list form of a recorded entry, checked child by child. The row comes straight from asset_row
// here, so it has no selection check box yet; add_asset_row puts that in front and moves the
// positions below up by one.
TEST_F(Rows, RecordedRowHoldsIconTextVersionUpdateRemoveAndSwitchInOrder) {
  const auto t = tab(ContentKind::Mod, "rows-list");
  const fs::path file = jar(t->folder, "replay.jar", R"({"id":"replay"})");
  // The two flags are "disabled" before the record and "grid" at the end. The pair holds the root
  // of the entry and a second node: in the list both are the row, in the grid the second is the
  // card's footer.
  const auto [row, second] = asset_row(ui, t, file, file_facts(file), false, record(std::nullopt, "Replay Mod", "2.6.1+mc1.21", "replay.jar"),
                                       refresh, std::make_shared<PendingUpdates>(), false);
  EXPECT_EQ(row, second);
  EXPECT_TRUE(ui.has_class(row, "mod-row"));
  EXPECT_EQ(ui.node(row)->opacity, 1.0);
  const auto parts = ui.children(row);
  // In order: icon, text column, version slot, update slot, remove button, switch.
  ASSERT_EQ(parts.size(), 6u);
  EXPECT_TRUE(ui.has_class(parts[0], "instance-icon-custom"));

  const auto column = ui.children(parts[1]);
  ASSERT_EQ(column.size(), 2u);
  EXPECT_EQ(text(column[0]), "Replay Mod");
  EXPECT_EQ(ui.node(parts[1])->hgrow, static_cast<std::uint8_t>(dori_ui::css::Priority::Always));
  const auto info = ui.children(column[1]);
  ASSERT_EQ(info.size(), 3u);  // author, size, BUILT IN
  EXPECT_TRUE(ui.has_class(info[0], "mod-author"));
  EXPECT_TRUE(ui.has_class(info[1], "mod-stat"));
  // The test jar is so small that its size rounds down to zero at one decimal. A file that can't
  // be read gives an empty text instead, as the test of the missing file shows.
  EXPECT_EQ(text(info[1]), "0.0 MB");
  EXPECT_EQ(text(info[2]), "BUILT IN");

  const auto version = ui.children(parts[2]);
  ASSERT_EQ(version.size(), 2u);
  const NodeId chip = version[0];
  // The chip has room for the short form only: "+mc1.21" is cut and "v" put in front. The tooltip
  // keeps the number as recorded.
  EXPECT_EQ(text(chip), "v2.6.1");
  EXPECT_TRUE(ui.has_class(chip, "version-chip"));
  EXPECT_EQ(*tip(chip)->text, "2.6.1+mc1.21");
  EXPECT_EQ(ui.node(parts[2])->max_width, 132);
  EXPECT_FALSE(ui.node(version[1])->visible);  // the progress bar

  // Least and greatest width are both 34, so the slot takes the same room whether or not the
  // button in it is visible, and the controls after it don't move when an update turns up.
  EXPECT_EQ(ui.node(parts[3])->min_width, 34);
  EXPECT_EQ(ui.node(parts[3])->max_width, 34);
  const NodeId update = ui.children(parts[3]).at(0);
  EXPECT_EQ(ui.classes(update), (std::vector<std::string>{"button", "row-update-button", "update-icon"}));
  // Hidden until a check finds a newer version. Without a project there is nothing to check, so it
  // stays hidden here.
  EXPECT_FALSE(ui.node(update)->visible);

  EXPECT_EQ(ui.classes(parts[4]), (std::vector<std::string>{"button", "icon-button", "icon-button-flat", "row-remove"}));
  EXPECT_EQ(*tip(parts[4])->text, "Remove");
  EXPECT_EQ(ui.node(parts[5])->type_name, "CheckBox");
  // No project: nothing asked of the catalogue, no statistics wanted (the
  // service's own refreshes may share the loopback server meanwhile).
  for (const auto& request : server.requests()) EXPECT_FALSE(request.path.starts_with("/v2/")) << request.path;
}

// The grid form of a recorded entry. The root's first child holds three parts in order: the header
// with the switch at its end, the line of statistics, and the footer.
TEST_F(Rows, RecordedCardHasChipLeftButtonsRightAndStatisticsFromTheCacheOrPending) {
  const auto t = tab(ContentKind::Mod, "rows-card");
  const fs::path file = jar(t->folder, "sodium.jar", R"({"id":"sodium","authors":["jelly"]})");
  // Filling the cache lets the card write its numbers at once: 12,345 becomes "12.3K" and
  // 1,500,000 becomes "1.5M". The waiting list is emptied first because it outlives a single test
  // and its size is checked below.
  stats_cache().insert_or_assign("P-known", ProjectStats{12'345, 1'500'000});
  pending_stats().clear();

  const auto known = record("P-known", "Sodium", "0.5.8+mc1.21.1", "sodium.jar");
  const auto [root, footer] =
      asset_row(ui, t, file, file_facts(file), false, known, refresh, std::make_shared<PendingUpdates>(), true);
  EXPECT_TRUE(ui.has_class(root, "mod-card"));
  // The record says "  Faster chunks. "; the blanks at both ends are gone.
  EXPECT_EQ(*tip(root)->text, "Faster chunks.");
  const auto line = ui.children(ui.children(ui.children(root).at(0)).at(1));
  ASSERT_EQ(line.size(), 3u);
  EXPECT_EQ(text(line[0]), "12.3K");
  EXPECT_EQ(text(line[1]), "1.5M");
  EXPECT_EQ(text(line[2]), "0.0 MB");
  // Statistics found in the cache must not be asked for again.
  EXPECT_TRUE(pending_stats().empty());

  const auto foot = ui.children(footer);
  ASSERT_EQ(foot.size(), 4u);  // version slot, gap, update, remove
  const auto slot = ui.children(foot[0]);
  EXPECT_EQ(text(slot.at(0)), "v0.5.8");
  EXPECT_EQ(ui.node(slot.at(0))->own_alignment, static_cast<std::uint8_t>(dori_ui::css::Pos::CenterLeft));
  EXPECT_TRUE(ui.has_class(foot[2], "row-update-button"));
  EXPECT_TRUE(ui.has_class(foot[3], "row-remove"));
  const auto header = ui.children(ui.children(ui.children(root).at(0)).at(0));
  EXPECT_EQ(ui.node(header.back())->type_name, "CheckBox");

  // Unknown statistics: the card waits for the fetch; a card without a
  // project waits for nothing.
  const auto [waiting, unused] = asset_row(ui, t, file, file_facts(file), false, record("P-unknown", "Sodium", "1", "sodium.jar"),
                                           refresh, std::make_shared<PendingUpdates>(), true);
  // Each entry pairs the project id with the node that will take the labels. That node holds only
  // the size for now; compare the three labels of the card with cached statistics.
  ASSERT_EQ(pending_stats().size(), 1u);
  EXPECT_EQ(pending_stats()[0].first, "P-unknown");
  EXPECT_EQ(ui.children(pending_stats()[0].second).size(), 1u);  // the size label only
  EXPECT_TRUE(ui.live(waiting));
  asset_row(ui, t, file, file_facts(file), false, record(std::nullopt, "Sodium", "1", "sodium.jar"), refresh,
            std::make_shared<PendingUpdates>(), true);
  // Still the one entry from the card before: a record without a project adds none.
  EXPECT_EQ(pending_stats().size(), 1u);
  // The entries name nodes of this test's Ui, which goes away with the fixture, so they must not
  // stay for the next test.
  pending_stats().clear();
}

// Uses a record with nothing set and a path that was never created. The row still has to be built,
// with its labels present but empty.
TEST_F(Rows, AMissingRecordFieldGivesEmptyTextsAndNoTooltip) {
  const auto t = tab(ContentKind::ResourcePack, "rows-empty");
  const auto [card_root, footer] = asset_row(ui, t, t->folder / "gone.zip", file_facts(t->folder / "gone.zip"), false, InstalledAsset{}, refresh,
                                             std::make_shared<PendingUpdates>(), true);
  // An empty description gives the card no tooltip at all, while the chip below has one with an
  // empty text.
  EXPECT_EQ(tip(card_root), nullptr);
  const NodeId chip = ui.children(ui.children(footer).at(0)).at(0);
  EXPECT_EQ(text(chip), "");
  EXPECT_EQ(*tip(chip)->text, "");
  EXPECT_TRUE(ui.has_class(ui.lookup_all(card_root, ".mod-card-title").at(0), "mod-card-title"));
  EXPECT_EQ(text(ui.lookup_all(card_root, ".mod-card-title").at(0)), "");
  EXPECT_EQ(text(ui.lookup_all(card_root, ".mod-stat").at(0)), "");  // no size for a missing file
}

// The catalogue has a newer version for both; only the enabled one asks.
TEST_F(Rows, ADisabledEntryIsHalfSeeThroughAndNeverChecksForUpdates) {
  // The record holds "v1" with number 0.5.0; "v2" with 0.6.0 carries the later date and is the
  // update to be found.
  server.route("GET", "/v2/project/P-up/version",
               Reply::json("[" + version_json("v2", "P-up", "0.6.0", "2024-05-01T00:00:00Z") + "," +
                           version_json("v1", "P-up", "0.5.0", "2024-01-01T00:00:00Z") + "]"));
  // The order of the cases matters. "asked" is compared with all requests the route has had so far
  // in the test, so the disabled entry with its 0 must come before the enabled one with its 1.
  const struct {
    const char* name;
    bool disabled;
    double opacity;
    bool shown;
    std::size_t asked;
  } cases[] = {{"off.jar.disabled", true, 0.5, false, 0}, {"on.jar", false, 1.0, true, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto t = tab(ContentKind::Mod, std::string("rows-update-") + c.name);
    const fs::path file = jar(t->folder, c.name, R"({"id":"x","authors":["a"]})");
    // Shared by the list row and the card of one file. The check after the inner loop wants a
    // single entry, so showing the same file twice must not count as two updates.
    const auto pending = std::make_shared<PendingUpdates>();
    for (const bool grid : {false, true}) {
      const auto [root, second] =
          asset_row(ui, t, file, file_facts(file), c.disabled, record("P-up", "Up", "0.5.0", "x.jar"), refresh, pending, grid);
      EXPECT_EQ(ui.node(root)->opacity, c.opacity);
      const NodeId update = ui.lookup_all(root, ".row-update-button").at(0);
      // Waits for the lookups to end, not for the button to appear: for the disabled entry the
      // button never appears, and with nothing started the wait is over at once.
      pump_until(ui, [&] { return settled(); });
      EXPECT_EQ(ui.node(update)->visible, c.shown);
    }
    EXPECT_EQ(pending->entries.size(), c.shown ? 1u : 0u);
    EXPECT_EQ(server.count("GET", "/v2/project/P-up/version"), c.asked);  // the second row answers from the cache
  }
  pending_stats().clear();
}

// The file on disk is "sodium.jar.disabled" while its record says "sodium.jar", so the removal has
// to find the record without the suffix. The lithium entry is there to show that the other records
// survive.
TEST_F(Rows, RemoveDeletesTheFileForgetsItsRecordAndRefreshesEvenWhenTheFileIsGone) {
  const auto t = tab(ContentKind::Mod, "rows-remove");
  const fs::path file = jar(t->folder, "sodium.jar.disabled", R"({"id":"sodium"})");
  jar(t->folder, "lithium.jar", R"({"id":"lithium"})");
  for (const auto& name : {"sodium.jar", "lithium.jar"}) {
    ASSERT_TRUE(dori_core::instance::record_installed_asset(data, "rows-remove", ContentKind::Mod,
                                                            record("P", "T", "1", name)));
  }
  // The names in the record file itself (reading records skips files that are gone).
  const auto filenames = [&] {
    // Reads the JSON file directly. This way a leftover record shows up even though its file has
    // been deleted.
    std::vector<std::string> out;
    const auto list = dori_core::Json::parse(dori::testsupport::read_file(dori_core::instance::installed_assets_file(
        data, "rows-remove", ContentKind::Mod)));
    for (const auto& r : list) out.push_back(r.value("filename", ""));
    return out;
  };
  ASSERT_EQ(filenames().size(), 2u);

  for (const int round : {1, 2}) {  // the second time the file is already gone
    SCOPED_TRACE(round);
    const auto [row, unused] = asset_row(ui, t, file, file_facts(file), true, record("P", "T", "1", "sodium.jar"), refresh,
                                         std::make_shared<PendingUpdates>(), false);
    if (round == 2) {
      // Round 1 has removed the record, so it is written again. Otherwise round 2 couldn't tell
      // whether a removal without a file still forgets the record.
      ASSERT_TRUE(dori_core::instance::record_installed_asset(data, "rows-remove", ContentKind::Mod,
                                                              record("P", "T", "1", "sodium.jar")));
    }
    const int before = refreshes;
    ui.fire_action(ui.lookup_all(row, ".row-remove").at(0));
    // The removal finishes while the Ui is pumped, not inside fire_action. File and record are
    // checked straight after the refresh, so both must be dealt with before the refresh is called.
    pump_until(ui, [&] { return refreshes == before + 1; });
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(filenames(), std::vector<std::string>{"lithium.jar"});
  }
}

// The names of the forbidding servers are worked out beforehand by forbidden_files and handed to
// asset_row, which turns them into badges. For the resource pack tab the map has to be empty even
// though the same record and rule are used.
TEST_F(Rows, ServerRuleBadgesOnlyInTheModsTab) {
  // Both servers lead to the profile "strict" below, so a badge per server would give two where
  // one is expected.
  dori::testsupport::write_file(data / "config/servers.json",
                                R"([{"name":"A","host":"play.example.net","port":25565},)"
                                R"({"name":"B","host":"alias.example.net","port":25565}])");
  server_rule_source().profile_for = [](const std::string& address) -> std::optional<ServerProfile> {
    if (address == "play.example.net" || address == "alias.example.net") {
      return forbidding("strict", "Strict SMP", {{"modrinth", "p-rule"}});
    }
    return std::nullopt;
  };
  // Matches on the recorded project alone. A record without a project never equals the rule's
  // value.
  server_rule_source().names_file = [](const ModRule& rule, const fs::path&, const InstalledAsset& r,
                                       const dori_core::modinfo::QuickModIds&) { return r.project_id == rule.value; };
  for (const ContentKind kind : {ContentKind::Mod, ContentKind::ResourcePack}) {
    const auto t = tab(kind, "rows-rules");
    const fs::path file = jar(t->folder, "x.jar", R"({"id":"x"})");
    const InstalledAsset ruled = record("p-rule", "Ruled", "1", "x.jar");
    const auto forbidden = forbidden_files(kind, data, server_rule_source(), {{file, &ruled}});
    if (kind != ContentKind::Mod) {
      EXPECT_TRUE(forbidden.empty());
    }
    for (const bool grid : {false, true}) {
      // The entry is passed as disabled, which keeps it from looking for updates of the project
      // "p-rule"; this test is about badges only.
      const auto [root, unused] = asset_row(ui, t, file, file_facts(file), true, ruled, refresh,
                                            std::make_shared<PendingUpdates>(), grid,
                                            forbidden.contains(file) ? forbidden.at(file) : std::vector<std::string>{});
      const auto badges = ui.lookup_all(root, ".server-rule-badge");
      if (kind == ContentKind::Mod) {
        ASSERT_EQ(badges.size(), 1u) << grid;
        EXPECT_EQ(text(badges[0]), "Not allowed on Strict SMP");
        EXPECT_TRUE(ui.has_class(badges[0], "label"));
      } else {
        EXPECT_TRUE(badges.empty()) << grid;
      }
    }
  }
  pending_stats().clear();
}

// The files' source: the server profiles cached in the data folder (fresh,
// so no refresh starts), the hidden warnings and the rules.
TEST_F(Rows, TheFilesSourceReadsTheServerProfiles) {
  // The profiles are also kept in memory. They are dropped here so that the file written below is
  // the one that gets read, and again at the end so that later tests don't see these profiles.
  dori_core::data::server_profiles::detail::forget_cache_for_tests();
  // The host is written with capitals and the rule below as "P-RULE", while the pattern and the
  // record use small letters. The expected match therefore also shows that case is ignored in
  // both.
  dori::testsupport::write_file(data / "config/servers.json",
                                R"([{"name":"A","host":"Play.Strict.test","port":25565},)"
                                R"({"name":"B","host":"quiet.test","port":25570}])");
  // "*.strict.test" covers the first server by wildcard. The second profile names its server with
  // the port, as that one isn't on 25565.
  dori::testsupport::write_file(
      data / "cache/server-profiles.json",
      R"({"profiles": [{"id": "strict", "name": "Strict SMP", "addresses": ["*.strict.test"],
                        "forbid": [{"match": "modrinth", "value": "P-RULE"}]},
                       {"id": "quiet", "name": "Quiet", "addresses": ["quiet.test:25570"],
                        "forbid": [{"match": "name", "value": "x"}]}]})");
  dori::testsupport::write_file(data / "config/server-warnings-hidden.json", R"(["quiet"])");
  const auto t = tab(ContentKind::Mod, "rows-real-rules");
  const fs::path file = jar(t->folder, "x.jar", R"({"id":"x"})");
  const InstalledAsset ruled = record("p-rule", "Ruled", "1", "x.jar");
  const auto forbidden = forbidden_files(ContentKind::Mod, data, profiles_source(app::app()->env()), {{file, &ruled}});
  // Only the strict profile is left; "quiet" is in the list of hidden warnings.
  EXPECT_EQ(forbidden, (std::map<fs::path, std::vector<std::string>>{{file, {"Strict SMP"}}}));
  dori_core::data::server_profiles::detail::forget_cache_for_tests();
  pending_stats().clear();
}

// add_asset_row builds the entry, puts it into the container that matches the view and registers
// it with the selection. The other container has to stay empty.
TEST_F(Rows, AddAssetRowRegistersSelectableAndAppendsToTheShownContainer) {
  const auto t = tab(ContentKind::Mod, "rows-place");
  const fs::path file = jar(t->folder, "a.jar.disabled", R"({"id":"a"})");
  for (const bool grid : {false, true}) {
    SCOPED_TRACE(grid);
    // A fresh place for each view, so that one view's entry and selection can't be counted in the
    // other.
    RowPlace place{ui.vbox({}, 0), grid, ui.flow_pane({}, 0, 0), std::make_shared<selection::SelectionState>(), nullptr, {}};
    add_asset_row(ui, t, place, file, file_facts(file), true, record(std::nullopt, "A", "1", "a.jar"), refresh,
                  std::make_shared<PendingUpdates>());
    const NodeId shown = grid ? place.grid_box : place.list;
    const NodeId other = grid ? place.list : place.grid_box;
    ASSERT_EQ(ui.children(shown).size(), 1u);
    EXPECT_TRUE(ui.children(other).empty());
    ASSERT_EQ(place.selection->rows.size(), 1u);
    // The key leaves out ".disabled", so switching an entry on or off doesn't change what the
    // selection knows it by.
    EXPECT_EQ(place.selection->rows[0].key, "a.jar");
    EXPECT_EQ(place.selection->rows[0].row, ui.children(shown)[0]);
    EXPECT_TRUE(ui.has_class(place.selection->rows[0].check, "select-check"));
    // A row takes the check box first; a card in its footer.
    const NodeId check = place.selection->rows[0].check;
    if (grid) {
      // The footer is the third part inside the card, after the header and the line of statistics.
      const NodeId footer = ui.children(ui.children(place.selection->rows[0].row).at(0)).at(2);
      EXPECT_EQ(ui.node(check)->parent, footer);
    } else {
      EXPECT_EQ(ui.children(shown).at(0), place.selection->rows[0].row);
      EXPECT_EQ(ui.children(place.selection->rows[0].row).at(0), check);
    }
  }
}

// A click with nothing picked: a record with a project opens the project's
// page over the list; one without a project is picked instead.
TEST_F(Rows, AClickOpensTheProjectPageOrPicksTheEntry) {
  // Works on a copy so that the host for the page can be filled in before the tab is handed on as
  // a PackTabPtr.
  auto t = std::make_shared<PackTab>(*tab(ContentKind::Mod, "rows-click"));
  const fs::path file = jar(t->folder, "a.jar", R"({"id":"a","authors":["x"]})");
  t->body_host = ui.stack_pane({});
  // Stands for the list as the tab shows it. It goes into the host and is also stored with the
  // refresh in the tab, so that the project page can hide it when it opens.
  const NodeId list_root = ui.vbox({}, 0);
  ui.insert_child(t->body_host, Ui::kEnd, list_root);
  *t->list = std::pair(list_root, refresh);
  const PackTabPtr shared = t;
  // The entry without a project must come first. Opening the page hides the list and adds a second
  // child to the host, and nothing here undoes that.
  for (const bool with_project : {false, true}) {
    SCOPED_TRACE(with_project);
    RowPlace place{ui.vbox({}, 0), false, ui.flow_pane({}, 0, 0), std::make_shared<selection::SelectionState>(), nullptr, {}};
    auto asset = record(std::nullopt, "A", "1", "a.jar");
    if (with_project) asset.project_id = "P-click";
    // Passed as disabled although the file name isn't, so that no update check runs for "P-click".
    add_asset_row(ui, shared, place, file, file_facts(file), true, asset, refresh, std::make_shared<PendingUpdates>());
    const NodeId row = ui.children(place.list).at(0);
    dori_ui::event::InputEvent click;
    click.type = dori_ui::event::EventType::Clicked;
    click.target = row;
    // Delivered straight to the row, without a pointer position or a layout pass.
    dori_ui::event::deliver_direct(ui, row, click);
    EXPECT_EQ(place.selection->selected.size(), with_project ? 0u : 1u);
    EXPECT_EQ(ui.node(list_root)->visible, !with_project);
    // One child is the list alone; two are the list, now hidden, and the page over it.
    EXPECT_EQ(ui.children(t->body_host).size(), with_project ? 2u : 1u);
  }
  pending_stats().clear();
}

// An entry counts as managed when it is in the Mods tab and its name has a known beginning in
// small letters. "Fabric-API-0.92.jar" misses by its capitals. The resource pack
// "fabric-api-x.zip" still gets the longer title but is not managed, so it can be removed and
// switched.
TEST_F(Rows, UnrecordedRowsNameManagedJarsOnlyInTheModsTab) {
  const struct {
    ContentKind kind;
    const char* file;
    const char* title;
    bool managed;
    double opacity;
    const char* tag;  // "{size}" stands for the size text
  } cases[] = {
      {ContentKind::Mod, "dado-divovu-1.2.jar", "dado-divovu-1.2.jar  (Dori Client)", true, 1.0, "{size}"},
      {ContentKind::Mod, "fabric-api-0.92.jar.disabled", "fabric-api-0.92.jar  (Fabric API - required)", true, 0.5,
       "{size}"},
      {ContentKind::Mod, "Fabric-API-0.92.jar", "Fabric-API-0.92.jar", false, 1.0, "{size}  ·  not on Modrinth"},
      {ContentKind::ResourcePack, "fabric-api-x.zip", "fabric-api-x.zip  (Fabric API - required)", false, 1.0,
       "{size}  ·  not on Modrinth"},
      {ContentKind::Mod, "plain.jar.disabled", "plain.jar", false, 0.5, "{size}  ·  not on Modrinth"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const auto t = tab(c.kind, "rows-unknown");
    const fs::path file = jar(t->folder, c.file, R"({"id":"u"})");
    // Taken from the same function as the row uses, so the expected tag doesn't depend on how
    // large the test jar turns out.
    const std::string size = size_text(file_facts(file));
    RowPlace place{ui.vbox({}, 0), false, ui.flow_pane({}, 0, 0), std::make_shared<selection::SelectionState>(), nullptr, {}};
    // The table has no column for "disabled"; an opacity below 1.0 stands for it.
    unknown_row(ui, t, place, file, file_facts(file), c.opacity < 1.0, refresh);
    ASSERT_EQ(ui.children(place.list).size(), 1u);
    const NodeId row = ui.children(place.list)[0];
    EXPECT_TRUE(ui.has_class(row, "mod-row"));
    EXPECT_EQ(ui.node(row)->opacity, c.opacity);
    const auto parts = ui.children(row);
    // The selection's check box or its 22 px spacer comes first.
    ASSERT_EQ(parts.size(), c.managed ? 5u : 7u);
    EXPECT_EQ(place.selection->rows.size(), c.managed ? 0u : 1u);
    const auto column = ui.children(parts[2]);
    EXPECT_EQ(text(column.at(0)), c.title);
    const auto info = ui.children(column.at(1));
    std::string tag = c.tag;
    // Every tag in the table must contain "{size}": without it find gives npos and replace throws.
    tag.replace(tag.find("{size}"), 6, size);
    EXPECT_EQ(text(info.at(0)), tag);
    EXPECT_TRUE(ui.has_class(info.at(0), "version-tag"));
    EXPECT_EQ(info.size(), c.kind == ContentKind::Mod ? 2u : 1u);  // the author line in Mods only
    const auto badge_slot = ui.children(parts[3]);
    // The same widths as in a recorded row, 132 and 34, so that both kinds of row line up in one
    // list. The slots are there even when they are empty.
    EXPECT_EQ(ui.node(parts[3])->max_width, 132);
    EXPECT_EQ(ui.node(parts[4])->max_width, 34);
    if (c.managed) {
      ASSERT_EQ(badge_slot.size(), 1u);
      EXPECT_EQ(text(badge_slot[0]), "Managed");
      EXPECT_EQ(ui.classes(badge_slot[0]), (std::vector<std::string>{"label", "badge", "badge-grey"}));
      EXPECT_TRUE(ui.lookup_all(row, ".row-remove").empty());
      EXPECT_TRUE(ui.lookup_all(row, "CheckBox").empty());
    } else {
      EXPECT_TRUE(badge_slot.empty());
      EXPECT_TRUE(ui.has_class(parts[5], "row-remove"));
      EXPECT_EQ(ui.node(parts[6])->type_name, "CheckBox");
    }
  }
}

// A card is first shown with what the file name tells. Title, version, description and icon come
// from inside the jar later, while the Ui is pumped.
TEST_F(Rows, UnrecordedCardsTagThemselvesAndFillInFromTheJar) {
  // Sixteen pixels of four bytes each. The width of 4 is what tells the jar's icon from the
  // placeholder later on.
  const auto png = dori_ui::image::Image::from_rgba(4, 4, std::vector<std::uint8_t>(4 * 4 * 4, 0xC0))->encode_png();
  ASSERT_TRUE(png);
  const auto t = tab(ContentKind::Mod, "rows-cards");
  const fs::path own = jar(t->folder, "dado-divovu-1.2.jar", R"({"id":"dado"})");
  const fs::path other = jar(t->folder, "tweaks.jar",
                             R"({"id":"tweaks","name":" Tiny Tweaks ","description":"Small things.",)"
                             R"("version":"1.4.2","icon":"icon.png","authors":["Ann"]})",
                             {{"icon.png", std::string(png->begin(), png->end())}});
  // No list rows are made here, but the place still needs a list node next to the grid.
  RowPlace place{ui.vbox({}, 0), true, ui.flow_pane({}, 0, 0), std::make_shared<selection::SelectionState>(), nullptr, {}};
  unknown_row(ui, t, place, own, file_facts(own), false, refresh);
  unknown_row(ui, t, place, other, file_facts(other), false, refresh);
  const auto cards = ui.children(place.grid_box);
  ASSERT_EQ(cards.size(), 2u);
  EXPECT_TRUE(any_with_text(cards[0], "Part of Dori"));
  EXPECT_TRUE(any_with_text(cards[0], "Managed"));
  EXPECT_TRUE(ui.lookup_all(cards[0], ".row-remove").empty());
  EXPECT_TRUE(ui.lookup_all(cards[0], "CheckBox").empty());
  EXPECT_TRUE(any_with_text(cards[1], "Not on Modrinth"));
  EXPECT_EQ(ui.lookup_all(cards[1], ".row-remove").size(), 1u);
  EXPECT_EQ(place.selection->rows.size(), 1u);  // the managed card can't be picked
  EXPECT_EQ(place.selection->rows[0].key, "tweaks.jar");

  const NodeId version = ui.lookup_all(cards[1], ".mod-stat").at(1);
  // The label exists from the start but is hidden until the version is read; its turning visible
  // is the signal that the test waits for.
  EXPECT_FALSE(ui.node(version)->visible);
  const NodeId view = ui.lookup_all(cards[1], "ImageView").at(0);
  // A copy of the image held before pumping. The node's image is replaced when the details land,
  // so the placeholder's id has to be kept from here.
  const auto logo = ui.node(view)->kind.get<dori_ui::node::ImageViewData>()->image;
  pump_until(ui, [&] { return ui.node(version)->visible; });
  EXPECT_EQ(text(version), "v1.4.2");
  // The jar says " Tiny Tweaks "; the blanks are trimmed.
  EXPECT_EQ(text(ui.lookup_all(cards[1], ".mod-card-title").at(0)), "Tiny Tweaks");
  EXPECT_EQ(*tip(cards[1])->text, "Small things.");
  const auto& shown = ui.node(view)->kind.get<dori_ui::node::ImageViewData>()->image;
  ASSERT_TRUE(shown);
  EXPECT_NE(shown->id(), logo->id());
  EXPECT_EQ(shown->width(), 4);
  // The launcher's own jar has no details: it keeps its file name.
  EXPECT_EQ(text(ui.lookup_all(cards[0], ".mod-card-title").at(0)), "dado-divovu-1.2.jar  (Dori Client)");
}

// Builds the same file once as a row and once as a card and reduces each to the same three facts,
// so that a detail filled in for only one of the views makes a case fail.
TEST_F(Rows, AnUnrecordedJarReadsTheSameInTheListAndTheGrid) {
  const auto png = dori_ui::image::Image::from_rgba(4, 4, std::vector<std::uint8_t>(4 * 4 * 4, 0xC0))->encode_png();
  ASSERT_TRUE(png);
  const auto t = tab(ContentKind::Mod, "rows-both-views");
  const fs::path file = jar(t->folder, "iris-fabric-1.8.1.jar",
                            R"({"id":"iris","name":"Iris","version":"1.8.1","icon":"icon.png"})",
                            {{"icon.png", std::string(png->begin(), png->end())}});
  struct Shown {
    std::string title;
    int icon_width = 0;
    bool version_shown = false;
  };
  const auto entry = [&](bool grid) {
    // Has no selection: unknown_row must cope with a null one and simply registers nothing.
    RowPlace place{ui.vbox({}, 0), grid, ui.flow_pane({}, 0, 0), nullptr, nullptr, {}};
    unknown_row(ui, t, place, file, file_facts(file), false, refresh);
    const NodeId root = ui.children(grid ? place.grid_box : place.list).at(0);
    const NodeId view = ui.lookup_all(root, "ImageView").at(0);
    // Looks the image up anew on each call, since it is replaced while the Ui is pumped.
    const auto picture = [&] { return ui.node(view)->kind.get<dori_ui::node::ImageViewData>()->image; };
    // Waits for the icon only. Title and version are read right after, so they must be in place by
    // the time the icon is.
    pump_until(ui, [&] { return picture() && picture()->width() == 4; });
    Shown shown;
    shown.title = text(ui.lookup_all(root, ".label").at(0));
    // Zero if the wait ran out without an image, which fails the check on the width instead of
    // reading through null.
    shown.icon_width = picture() ? picture()->width() : 0;
    // The card shows the version in a label of its own; the list puts it at the front of the tag
    // line, before a middle dot. Either form counts.
    shown.version_shown = any_with_text(root, "v1.8.1") || [&] {
      for (const NodeId l : ui.lookup_all(root, ".version-tag")) {
        if (text(l).starts_with("v1.8.1  \u00b7  ")) return true;
      }
      return false;
    }();
    return shown;
  };
  for (const bool grid : {false, true}) {
    SCOPED_TRACE(grid ? "grid" : "list");
    const Shown shown = entry(grid);
    EXPECT_EQ(shown.title, "Iris");
    EXPECT_EQ(shown.icon_width, 4) << "the jar's icon";
    EXPECT_TRUE(shown.version_shown);
  }
}

// The same button is fired twice. That works because the refresh here only counts, so the row
// stays although its file is gone; the second removal finds nothing to delete and has to refresh
// all the same.
TEST_F(Rows, RemovingAnUnrecordedFileRefreshesWhateverHappened) {
  const auto t = tab(ContentKind::ResourcePack, "rows-unknown-remove");
  const fs::path file = jar(t->folder, "pack.zip", R"({"id":"p"})");
  RowPlace place{ui.vbox({}, 0), false, ui.flow_pane({}, 0, 0), nullptr, nullptr, {}};
  unknown_row(ui, t, place, file, file_facts(file), false, refresh);
  const NodeId remove = ui.lookup_all(ui.children(place.list).at(0), ".row-remove").at(0);
  ui.fire_action(remove);
  // The deletion is finished by the time the refresh is counted, so the file can be checked
  // directly after the wait.
  pump_until(ui, [&] { return refreshes == 1; });
  EXPECT_FALSE(fs::exists(file));
  ui.fire_action(remove);  // already gone
  pump_until(ui, [&] { return refreshes == 2; });
}

}  // namespace
}  // namespace dori_launcher::screens::instance::packs
