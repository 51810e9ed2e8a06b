// The project page against the loopback catalogue: the picked version and
// header button, the header's texts, tabs and their switch, the Modrinth
// button, the failure and offline states, the openings' install actions,
// the window tree and the header pictured (DORI_UPDATE_GOLDEN=1 writes
// them anew).

#include "dori/launcher/screens/profile/project_detail/project_detail.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "dori/core/endpoints.hpp"
#include "dori/launcher/screens/profile/tabs.hpp"
#include "dori/testsupport/executables.hpp"
#include "dori/testsupport/scoped_env.hpp"
#include "dori/testsupport/wait.hpp"
#include "dori/ui/css/sheets.hpp"
#include "dori/ui/node/kind.hpp"
#include "paint/paint_fixture.hpp"
#include "project_fixture.hpp"
#include "start/describe_fixture.hpp"

namespace dori_launcher::screens::instance::project_detail {
namespace {

using project_test::array_of;
using project_test::NodeId;
using project_test::ProjectVersion;
using project_test::Reply;
using project_test::Ui;
using project_test::version_json;

// std::nullopt stands for a version whose type the catalogue left out; the other fields keep their
// defaults.
ProjectVersion typed(std::string id, std::optional<std::string> type) {
  ProjectVersion v;
  v.id = std::move(id);
  v.version_type = std::move(type);
  return v;
}

// The type is compared as written, so "Release" does not count and index 0 is the fallback. An
// untyped version counts as much as a release: of alpha, untyped, release, index 1 wins. No
// versions give no index.
TEST(PickedVersion, FirstReleaseOrUntypedElseTheFirst) {
  const struct {
    std::vector<ProjectVersion> versions;
    std::optional<std::size_t> picked;
  } cases[] = {
      {{}, std::nullopt},
      {{typed("a", "beta"), typed("b", "alpha")}, 0},
      {{typed("a", "beta"), typed("b", "release"), typed("c", "release")}, 1},
      {{typed("a", "alpha"), typed("b", std::nullopt), typed("c", "release")}, 1},
      {{typed("a", "Release"), typed("b", "snapshot")}, 0},  // neither counts: the first
      {{typed("a", "snapshot"), typed("b", "release")}, 1},
  };
  for (const auto& c : cases) EXPECT_EQ(picked_version(c.versions), c.picked) << c.versions.size();
}

// An empty version list decides first, whatever is installed. Next comes the picked version being
// installed, then another version of this project, then none. The index is that of the picked
// version: b1 is a beta, so r2 at 1 is picked, and having r1 installed gives "Update" to index 1.
TEST(HeaderButtonLook, FirstMatchingRowWins) {
  const std::vector<ProjectVersion> versions = {typed("b1", "beta"), typed("r2", "release"), typed("r1", "release")};
  const struct {
    std::vector<ProjectVersion> versions;
    std::vector<std::string> installed;
    HeaderButton look;
  } cases[] = {
      {{}, {}, {"No version", false, std::nullopt}},
      {{}, {"r2"}, {"No version", false, std::nullopt}},
      {versions, {"r2"}, {"Installed", false, 1}},
      {versions, {"r1", "r2"}, {"Installed", false, 1}},   // the picked one wins over others
      {versions, {"r1"}, {"Update", true, 1}},
      {versions, {"b1"}, {"Update", true, 1}},
      {versions, {"x", "y"}, {"Install", true, 1}},        // other projects only
      {versions, {}, {"Install", true, 1}},
      {{typed("b1", "beta")}, {"b1"}, {"Installed", false, 0}},
  };
  for (const auto& c : cases) {
    const HeaderButton got = header_button(c.versions, c.installed);
    EXPECT_EQ(got.text, c.look.text) << c.installed.size();
    EXPECT_EQ(got.enabled, c.look.enabled) << c.look.text;
    EXPECT_EQ(got.version, c.look.version) << c.look.text;
  }
}

TEST(WebsiteAddress, TheSlugIsOnePathSegmentOnTheConfiguredSite) {
  // Kept for putting the endpoints back by hand below. The checks in between are EXPECTs, which go
  // on after a failure, so that line is still reached.
  const auto saved = dori_core::endpoints::current();
  auto e = saved;
  e.modrinth_site = "https://example.test";
  dori_core::endpoints::install(e);
  EXPECT_EQ(website_address("sodium"), "https://example.test/project/sodium");
  // With the slash encoded, the dots are only part of a longer segment and may stay. A slug of
  // just ".." has its dots encoded too, as it would otherwise mean the parent path.
  EXPECT_EQ(website_address("../user/x"), "https://example.test/project/..%2Fuser%2Fx");
  EXPECT_EQ(website_address("a b?c#d"), "https://example.test/project/a%20b%3Fc%23d");
  EXPECT_EQ(website_address(".."), "https://example.test/project/%2E%2E");
  dori_core::endpoints::install(saved);
  EXPECT_EQ(website_address("sodium"), "https://modrinth.com/project/sodium");
}

// Finds its nodes through style classes at each call, because opening a page again or finishing an
// install replaces the nodes.
class ProjectPage : public project_test::ProjectPageTest {
 protected:
  // Takes the first match in the tree; at(0) throws if no page with such a button is showing.
  NodeId header_button_node() const { return ui.lookup_all(root, ".primary-button").at(0); }
  std::vector<NodeId> version_rows() const { return ui.lookup_all(root, ".mod-card"); }
};

TEST_F(ProjectPage, TheHeaderOffersTheReleaseAndKnowsWhatIsInstalled) {
  serve_project();
  // b2 stands first but is a beta, so the header picks r1 at index 1.
  serve_versions({version_json("b2", "2.0-beta", "beta"), version_json("r1", "1.5"), version_json("r0", "1.0")});
  struct Case {
    std::vector<std::string> installed;
    const char* text;
    bool enabled;
  };
  // Nothing installed gives "Install", the older r0 gives "Update", and r1 gives "Installed" even
  // with r0 beside it. The last case has to stay last, since the checks after the loop read its
  // page.
  for (const Case& c : {Case{{}, "Install", true}, Case{{"r0"}, "Update", true}, Case{{"r0", "r1"}, "Installed", false}}) {
    installed(c.installed);
    open();
    EXPECT_EQ(ui.text(header_button_node()), c.text);
    EXPECT_EQ(disabled(header_button_node()), !c.enabled) << c.text;
  }
  // The last page: the installed rows are disabled too.
  std::vector<std::string> buttons;
  // A row's third child is its button. Only b2 is not installed, so it alone still offers
  // "Install".
  for (const NodeId row : version_rows()) buttons.push_back(ui.text(ui.children(row).at(2)));
  EXPECT_EQ(buttons, (std::vector<std::string>{"Install", "Installed", "Installed"}));
  const auto& query = server.requests();
  const auto asked = std::find_if(query.begin(), query.end(), [](const auto& r) { return r.path == "/v2/project/P1/version"; });
  ASSERT_NE(asked, query.end());
  // Only parts of the query are looked for, which leaves its order and encoding open.
  EXPECT_NE(asked->query.find("loaders="), std::string::npos);
  EXPECT_NE(asked->query.find("1.21.1"), std::string::npos);
}

TEST_F(ProjectPage, HeaderTextsCountsAndTheFirstFourTags) {
  serve_project();
  serve_versions({});
  open();
  const NodeId column = page_column();
  EXPECT_EQ(ui.node(column)->type_name, "VBox");
  EXPECT_TRUE(ui.classes(ui.children(root).at(0)).empty()) << "the page's root has no classes";
  EXPECT_TRUE(ui.has_class(ui.children(column).at(0), "back-icon-button"));
  // The column starts with the back button, and the header follows as its second child.
  const NodeId head = ui.children(column).at(1);
  // Counts below a thousand are written out, larger ones are shortened with one decimal.
  EXPECT_EQ(shown(head), (std::vector<std::string>{"Sodium", "A modern rendering engine", "1.2K downloads",
                                                   "999 followers", "optimization", "utility", "a", "b", "No version",
                                                   "Modrinth"}));
  EXPECT_TRUE(disabled(header_button_node()));
  EXPECT_EQ(ui.lookup_all(head, ".md-title").size(), 1u);
  EXPECT_EQ(ui.lookup_all(head, ".mod-tag").size(), 4u);
  EXPECT_EQ(tab_titles(), (std::vector<std::string>{"Description", "Versions  0"}));
  // The contents of all tabs are built at once, so the text of the hidden Versions tab is found
  // here too.
  EXPECT_EQ(texts(ui.lookup_all(root, ".scroll-pane").at(0)),
            (std::vector<std::string>{"Fast.", "No compatible versions published."}));
  ui.fire_action(ui.children(column).at(0));
  EXPECT_EQ(backs, 1);
}

TEST_F(ProjectPage, TagsThatDontFitBesideTheCountsAreHidden) {
  serve_project();
  serve_versions({});
  open();
  // Tags that don't fit stay in the tree and are only made invisible, so they have to be filtered
  // by that flag.
  const auto shown_tags = [&] {
    std::vector<std::string> out;
    for (const NodeId tag : ui.lookup_all(root, ".mod-tag")) {
      if (ui.node(tag)->visible) out.push_back(ui.text(tag));
    }
    return out;
  };
  EXPECT_EQ(shown_tags(), (std::vector<std::string>{"optimization", "utility", "a", "b"}));
  ui.windows()[window].width = 560;
  ui.layout();
  // The second pass lets a visibility change made during the first one reach the positions read
  // below.
  ui.layout();
  const auto narrow = shown_tags();
  // The exact number depends on the widths of the texts, so only a drop below four is asked for.
  EXPECT_LT(narrow.size(), 4u);
  for (const NodeId tag : ui.lookup_all(root, ".mod-tag")) {
    if (!ui.node(tag)->visible) continue;
    const auto box = ui.bounds_in_window(tag);
    // The header button's parent is the box around the buttons. A tag at x 300 that is 60 wide
    // needs that box to start at 360 or further right.
    const auto buttons = ui.bounds_in_window(*ui.node(header_button_node())->parent);
    EXPECT_LE(box.x + box.width, buttons.x) << ui.text(tag) << " runs under the buttons";
  }
  ui.windows()[window].width = 900;
  ui.layout();
  ui.layout();
  EXPECT_EQ(shown_tags().size(), 4u) << "back when there is room";
}

TEST_F(ProjectPage, GalleryAndVersionTabsCountEverythingAndSwitchToTheTop) {
  std::string body;
  // 200 paragraphs make the description taller than the window, so there is something to scroll,
  // and stay within the limits of 2,000 lines and 400 blocks.
  for (int i = 0; i < 200; ++i) body += "Line " + std::to_string(i) + "\n\n";
  serve_project({"one", "two", "three"}, body);
  std::vector<std::string> versions;
  for (int i = 0; i < 75; ++i) versions.push_back(version_json("v" + std::to_string(i), "1." + std::to_string(i)));
  serve_versions(versions);
  open();
  EXPECT_EQ(tab_titles(), (std::vector<std::string>{"Description", "Gallery  3", "Versions  75"}));
  // The tab's title counts all 75 versions, while the list stops at 60 rows.
  EXPECT_EQ(version_rows().size(), 60u);
  const auto tabs = tab_buttons();
  const NodeId scroll = ui.lookup_all(root, ".scroll-pane").at(0);
  // The contents are in the order of the tabs, so one index serves both. Switching only changes
  // visibility and classes, which keeps these ids valid to the end of the test.
  const auto contents = ui.children(ui.node(scroll)->kind.get<dori_ui::node::ScrollPaneData>()->content.value());
  ASSERT_EQ(contents.size(), 3u);
  const auto visible = [&] {
    std::vector<bool> out;
    for (const NodeId c : contents) out.push_back(ui.node(c)->visible);
    return out;
  };
  const auto on = [&] {
    std::vector<bool> out;
    for (const NodeId t : tabs) out.push_back(ui.has_class(t, "segment-on"));
    return out;
  };
  EXPECT_EQ(visible(), (std::vector<bool>{true, false, false}));
  EXPECT_EQ(on(), (std::vector<bool>{true, false, false}));
  EXPECT_EQ(ui.classes(tabs[1]), (std::vector<std::string>{"button", "segment", "no-motion"}));

  ui.set_vvalue(scroll, 1);
  ui.layout();
  // Without this check a pane that never scrolled would pass the test for 0 after the switch.
  ASSERT_GT(ui.node(scroll)->kind.get<dori_ui::node::ScrollPaneData>()->v_value, 0);
  ui.fire_action(tabs[2]);
  EXPECT_EQ(visible(), (std::vector<bool>{false, false, true}));
  EXPECT_EQ(on(), (std::vector<bool>{false, false, true}));
  EXPECT_EQ(ui.node(scroll)->kind.get<dori_ui::node::ScrollPaneData>()->v_value, 0);
  ui.fire_action(tabs[1]);
  EXPECT_EQ(visible(), (std::vector<bool>{false, true, false}));
  // One picture node for each gallery entry, the same number as in the tab's title.
  EXPECT_EQ(ui.lookup_all(contents[1], ".schem-picture").size(), 3u);
}

TEST_F(ProjectPage, ModrinthOpensTheProjectsPageInTheBrowser) {
  dori::testsupport::TempDir bin;
  const auto args = bin / "args";
  dori::testsupport::write_script(bin.path(), "xdg-open",
                                  "for a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + args.string() + "'; done");
  // The folder comes first in the search path, so its xdg-open is found before an installed one
  // and no browser starts. The old PATH returns when the test ends.
  const dori::testsupport::ScopedEnv path("PATH", bin.path().string() + ":/usr/bin:/bin");
  serve_project();
  serve_versions({});
  open();
  ui.fire_action(button(root, "Modrinth"));
  // The script runs as a process of its own, so its file turns up some time after the click.
  ASSERT_TRUE(dori::testsupport::eventually([&] { return std::filesystem::exists(args); }));
  EXPECT_EQ(dori::testsupport::recorded_args(args), std::vector<std::string>{"https://modrinth.com/project/sodium"});
}

TEST_F(ProjectPage, AProjectThatCantBeFetchedShowsTheFailureWithABackButton) {
  server.route("GET", "/v2/project/P1", Reply::json(R"({"error":"not_found"})", 404));
  open();
  const auto children = ui.children(root);
  // The failure state is a single column in place of the page, with only a back button and the
  // message in it.
  ASSERT_EQ(children.size(), 1u);
  EXPECT_EQ(ui.node(children[0])->style.get().spacing, 12);
  const auto parts = ui.children(children[0]);
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_TRUE(ui.has_class(parts[0], "back-icon-button"));
  EXPECT_EQ(ui.text(parts[1]), "Couldn't load this page. Check your connection and try again.");
  EXPECT_EQ(ui.classes(parts[1]), (std::vector<std::string>{"label", "empty-state"}));
  ui.fire_action(parts[0]);
  EXPECT_EQ(backs, 1);
  // The versions are not asked for once the project itself has failed.
  EXPECT_EQ(server.count("GET", "/v2/project/P1/version"), 0u);
}

// Only the project is essential: a failed version request is treated like an empty list, and the
// page still opens.
TEST_F(ProjectPage, VersionsThatCantBeFetchedGiveAnEmptyList) {
  serve_project();
  server.route("GET", "/v2/project/P1/version", Reply::json("{}", 500));
  open();
  EXPECT_EQ(ui.text(header_button_node()), "No version");
  EXPECT_EQ(tab_titles(), (std::vector<std::string>{"Description", "Versions  0"}));
}

TEST_F(ProjectPage, TheDescriptionArrivesParsedAndCutFromTheLoad) {
  const std::string megabyte(1 << 20, 'a');
  serve_project({}, megabyte + "\n" + megabyte);
  serve_versions({});
  open();
  const std::vector<std::string> texts = shown(root);
  // The label holds the 4,000 characters a line may have and the ellipsis; the check after it
  // makes sure that no label got the full line.
  EXPECT_NE(std::find(texts.begin(), texts.end(), std::string(4000, 'a') + "…"), texts.end());
  EXPECT_EQ(std::find(texts.begin(), texts.end(), megabyte), texts.end());

  // The page shows the blocks the load parsed; the project's text is not read again.
  dori_core::modrinth::Project project;
  // Differs from the block handed to build_page, so the text on the page tells which of the two
  // was used.
  project.body = "# Parsed on the UI thread";
  const NodeId page =
      build_page(ui, on_back(), project, {BodyBlock{BodyBlock::Kind::Paragraph, 0, "From the load"}}, {}, {}, nullptr);
  const std::vector<std::string> given = shown(page);
  EXPECT_NE(std::find(given.begin(), given.end(), "From the load"), given.end());
  EXPECT_EQ(std::find(given.begin(), given.end(), "Parsed on the UI thread"), given.end());
  // This page was never put under root, so the test has to destroy it itself.
  ui.destroy(page);
}

// The catalogue's file host, as the endpoints name it, is this loopback
// catalogue: the description's picture from it shows, one from another
// port of this machine is left out unasked.
TEST_F(ProjectPage, TheDescriptionShowsPicturesFromTheCataloguesFileHost) {
  auto endpoints = dori_core::endpoints::current();
  // Only the file host changes. It has to be installed before open(), because the load parses the
  // description and drops pictures from other hosts while doing so.
  endpoints.modrinth_cdn = server.base_url();
  dori_core::endpoints::install(endpoints);
  server.route("GET", "/data/P1/shot.png", png);
  serve_project({}, "Look:\n![shot](" + server.url("/data/P1/shot.png") + ")\n![elsewhere](http://127.0.0.1:1/x.png)");
  serve_versions({});
  open();
  // The pane's first content is the description. Searching there alone keeps pictures elsewhere on
  // the page out of the count.
  const NodeId description = ui.children(ui.node(ui.lookup_all(root, ".scroll-pane").at(0))
                                             ->kind.get<dori_ui::node::ScrollPaneData>()
                                             ->content.value())
                                 .at(0);
  const auto views = ui.lookup_all(description, "ImageView");
  ASSERT_EQ(views.size(), 1u);
  const auto& picture = ui.node(views[0])->kind.get<dori_ui::node::ImageViewData>()->image;
  // Has to stop the test on failure, as the next line reads the optional's value.
  ASSERT_TRUE(picture) << "the picture is shown";
  EXPECT_GT(picture->width(), 0);
  EXPECT_EQ(server.count("GET", "/data/P1/shot.png"), 1u);
}

TEST_F(ProjectPage, ALoadThatEndsAfterItsContainerWentShowsNothing) {
  serve_project();
  serve_versions({});
  const NodeId host = ui.stack_pane({});
  ui.insert_child(root, Ui::kEnd, host);
  // Remembered before the load starts, so that drain waits for this load as well.
  const auto job = widgets::completions::last_id();
  show(ui, host, profile, dori_core::instance::ContentKind::Mod, mods(), "P1", on_back());
  EXPECT_EQ(ui.children(host).size(), 1u) << "the placeholder";
  // The result can only arrive when the UI's tasks are run, and that first happens in drain, so
  // the container is certain to be gone by then.
  ui.destroy(host);
  drain(job);
  EXPECT_TRUE(ui.children(root).empty());
}

TEST_F(ProjectPage, ShowWithUsesTheCallersTypeGameVersionAndInstall) {
  serve_project();
  serve_versions({version_json("a1", "1.0", "alpha"), version_json("r1", "2.0")});
  installed({"r1"});  // never read by show_with
  std::vector<std::string> asked;
  const auto job = widgets::completions::last_id();
  // The callback takes the place of the installer and only notes the id, so nothing is downloaded.
  show_with(ui, root, "P1", "datapack", "1.20.4", on_back(),
            std::make_shared<const std::function<void(Ui&, ProjectVersion)>>(
                [&](Ui&, ProjectVersion v) { asked.push_back(v.id); }));
  drain(job);
  const NodeId head = header_button_node();
  // r1 lies on disk, yet the button offers it, which shows that the installed list was not
  // consulted.
  EXPECT_EQ(ui.text(head), "Install");
  const auto requests = server.requests();
  const auto versions = std::find_if(requests.begin(), requests.end(),
                                     [](const auto& r) { return r.path == "/v2/project/P1/version"; });
  ASSERT_NE(versions, requests.end());
  EXPECT_NE(versions->query.find("1.20.4"), std::string::npos);
  EXPECT_EQ(versions->query.find("loaders"), std::string::npos) << "datapacks ask by game version only";
  ui.fire_action(head);
  // The callback gets r1 and not a1, which is listed first but is an alpha.
  EXPECT_EQ(asked, std::vector<std::string>{"r1"});
  // The button changes with the click itself. Nothing is installed here and no page reopens, so it
  // stays that way.
  EXPECT_EQ(ui.text(head), "Installing...");
  EXPECT_TRUE(disabled(head));
}

TEST_F(ProjectPage, AnInstallFromAModsPageRecordsItAndReopensThePage) {
  serve_project();
  server.route("GET", "/v2/project/P1/version",
               Reply::json(R"([{"id":"r1","project_id":"P1","version_number":"1.0","version_type":"release",)"
                           R"("files":)" + served_file("sodium-1.0.jar") + "}]"));
  open();
  ASSERT_EQ(ui.text(header_button_node()), "Install");
  // Kept to prove later that the page was built anew and not merely updated.
  const NodeId first_page = ui.children(root).at(0);
  const std::size_t loads = server.count("GET", "/v2/project/P1/version");
  // Taken before the click, so that both the download and the load it sets off count as jobs to
  // wait for.
  const auto job = widgets::completions::last_id();
  ui.fire_action(header_button_node());
  EXPECT_EQ(ui.text(header_button_node()), "Installing...");
  drain(job);  // the download, then the reopened page's load
  ui.layout();
  EXPECT_TRUE(std::filesystem::exists(mods() / "sodium-1.0.jar"));
  // The button is looked up again, because the one that was clicked went with the first page.
  EXPECT_EQ(ui.text(header_button_node()), "Installed");
  EXPECT_TRUE(disabled(header_button_node()));
  EXPECT_FALSE(ui.live(first_page)) << "replaced";
  EXPECT_EQ(server.count("GET", "/v2/project/P1/version"), loads + 1) << "loaded afresh";
  EXPECT_EQ(backs, 0) << "the page stays";
}

TEST_F(ProjectPage, OfflineInTheScriptedRunUnlessFlowsAreGiven) {
  serve_project();
  serve_versions({});
  // The fixture's app has to be dropped before a scripted one can take its place.
  app::detail::forget_app();
  app::AppParts parts;
  parts.env.data_dir = home.data_dir();
  parts.scripted = true;
  app::detail::install_app(std::make_shared<app::App>(std::move(parts)));
  {
    // std::nullopt removes the variable, should the caller's environment have it. The inner block
    // ends this guard before the next one sets the variable, so the two restore in the right
    // order.
    const dori::testsupport::ScopedEnv no_flows("DORI_FLOWS", std::nullopt);
    EXPECT_TRUE(offline());
    open();
    // Being offline shows the same message as a failed load, and the requests stay empty although
    // the server has both routes.
    EXPECT_EQ(shown(root), std::vector<std::string>{std::string(kLoadFailed)});
    EXPECT_TRUE(server.requests().empty()) << "no catalogue traffic";
  }
  const dori::testsupport::ScopedEnv flows("DORI_FLOWS", "1");
  // The app is still the scripted one; the variable alone brings the catalogue back.
  EXPECT_FALSE(offline());
  open();
  EXPECT_EQ(tab_titles(), (std::vector<std::string>{"Description", "Versions  0"}));
}

// Adds what a stable picture needs: the launcher's own styles and fonts, and a clock that stands
// still, so that nothing derived from the current time differs between runs.
class ProjectPagePictured : public ProjectPage {
 protected:
  ProjectPagePictured() {
    ui.add_stylesheet("launcher.css", dori_ui::css::embedded::launcher_css());
    res::register_fonts();
    clock.set_wall(dori::clock::WallTime{std::chrono::milliseconds(1'719'792'000'000)});  // 2024-07-01
  }
  // The sample shows the header in its "Update" state: the beta b2 is passed over for r1, while
  // the older a0 is installed. The description has a heading, a paragraph, a bullet and a rule.
  void open_sample(std::optional<NodeId> container = std::nullopt) {
    serve_project({"one", "two"}, "## Features\nRenders **faster** with [less](https://x) work.\n- Smooth frames\n---");
    serve_versions({version_json("b2", "0.6.0-beta.2", "beta"), version_json("r1", "0.5.11"),
                    version_json("a0", "0.5.0-alpha", "alpha")});
    installed({"a0"});
    open(container);
  }
};

TEST_F(ProjectPagePictured, TheWindowTree) {
  open_sample();
  // Describes everything below root, so a change to any node's description on the page shows up as
  // a difference.
  auto info = testing::describe_subtree(ui, root);
  testing::expect_description(info, "project_page_900x700");
}

TEST_F(ProjectPagePictured, TheHeaderInTheModsSection) {
  // As the Mods tab hosts it: the content section's padded host.
  ui.windows()[window].width = 700;
  ui.windows()[window].height = 260;
  ui.set_padding(root, {12, 12, 0, 12});
  const NodeId host = ui.stack_pane({});
  ui.set_padding(host, {14, 4, 4, 4});
  // The host has to be in the tree before the page opens in it; content_section wraps it in the
  // section's frame.
  ui.insert_child(root, Ui::kEnd, content_section(ui, host, 10));
  open_sample(host);
  // The page's nodes arrived with the load, so they need a layout at the window's small size
  // before they are painted.
  ui.layout();
  EXPECT_TRUE(dori_ui::testing::matches_golden(dori_ui::testing::paint_surface(ui, window)->snapshot(),
                                               "project_page_header_x1"));
}

}  // namespace
}  // namespace dori_launcher::screens::instance::project_detail
