// The profile page's Modpacks tab in the started shell over a real data
// folder and a loopback catalogue: the profile's modpacks line, the search
// with its pages and sorts, a failed search, the versions behind "Add", a
// pack's project page and the way back, and adding a dropped .mrpack made
// for another game version after asking (described and pictured,
// DORI_UPDATE_GOLDEN=1 writes both anew).

#include <gtest/gtest.h>

#include "dori/core/endpoints.hpp"
#include "dori/testsupport/player_text.hpp"

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "dori/core/download/detail.hpp"
#include "dori/core/download/download.hpp"
#include "dori/core/instance/paths.hpp"
#include "dori/core/json.hpp"
#include "dori/launcher/screens/profile/modpacks_tab/modpacks_tab.hpp"
#include "dori/launcher/screens/profile/page.hpp"
#include "dori/testsupport/zip_fixture.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/event/routing.hpp"
#include "dori/ui/textinput/dispatch.hpp"
#include "paint/paint_fixture.hpp"
#include "start/catalogue_replies.hpp"
#include "start/describe_fixture.hpp"
#include "start/profile_tab_fixture.hpp"
#include "ui_fixture.hpp"

namespace dori_launcher::screens::instance {
namespace {

namespace fs = std::filesystem;
using dori::testsupport::RecordedRequest;
using dori::testsupport::Reply;
using dori_core::Json;
using dori_ui::node::NodeId;

// Search hits "Pack {from}" to "Pack {from + count - 1}".
std::string hits(int from, int count, int total) {
  // hits(1, 30, 31) lists "Pack 1" to "Pack 30" and reports 31 in total. Odd numbers get the
  // author "Maker", even ones only blanks, so one page covers both cases. Downloads grow with the
  // number: pack 2 has 3000.
  Json list = Json::array();
  for (int i = from; i < from + count; ++i) {
    list.push_back({{"project_id", "id" + std::to_string(i)},
                    {"slug", "pack-" + std::to_string(i)},
                    {"title", "Pack " + std::to_string(i)},
                    {"description", "A pack of mods number " + std::to_string(i) +
                                        ", described at length so that it needs more than the card's two lines"},
                    {"author", i % 2 ? "Maker" : "   "},
                    {"downloads", 1500 * i},
                    {"project_type", "modpack"}});
  }
  return Json{{"hits", list}, {"offset", from}, {"limit", 30}, {"total_hits", total}}.dump();
}

class ProfileModpacks : public testing::ProfileTabTest {
 protected:
  // Verified files are forgotten before and after each test, so a file checked in one test can't
  // count as checked in the next.
  ProfileModpacks() : ProfileTabTest("Modpacks") { dori_core::download::detail::forget_verified_files_for_tests(); }
  ~ProfileModpacks() override { dori_core::download::detail::forget_verified_files_for_tests(); }

  // 31 packs in all, 30 a page; the sort and offset asked are answered.
  void serve_catalogue() {
    // Offset 0 answers packs 1 to 30; any other offset answers a single pack, so 30 gives "Pack
    // 31". The request must carry a numeric offset, because at() and stoi() throw otherwise. Sort
    // and query don't change the reply; tests read them back through searches().
    server().route("GET", "/v2/search", [](const RecordedRequest& r) {
      const auto p = testing::params_of(r.query);
      const int offset = std::stoi(p.at("offset"));
      return Reply::json(hits(offset + 1, offset == 0 ? 30 : 1, 31));
    });
  }
  // Gives the parameters of each search request, in the order the server lists them. Tests use the
  // count to prove that a step did or didn't search, and back() to see what was asked last.
  std::vector<std::map<std::string, std::string>> searches() {
    std::vector<std::map<std::string, std::string>> out;
    for (const auto& r : server().requests()) {
      if (r.path == "/v2/search") out.push_back(testing::params_of(r.query));
    }
    return out;
  }

  // A node counts as visible only if it and all its ancestors are, so a shown button inside a
  // hidden box gives false.
  bool visible(NodeId node) {
    for (std::optional<NodeId> at = node; at; at = ui().node(*at)->parent) {
      if (!ui().node(*at)->visible) return false;
    }
    return true;
  }
  // The tab's data hangs on the parent of the ".modpacks-tab" view, not on the view itself. Call
  // it after open(): without a view the expectation fails and the lookup goes on with an empty
  // NodeId.
  modpacks_tab::TabPtr tab() {
    const std::vector<NodeId> views = ui().lookup_all(w_.handles.content_host, ".modpacks-tab");
    EXPECT_FALSE(views.empty());
    const NodeId host = views.empty() ? NodeId{} : *ui().node(views.front())->parent;
    return ui().data_of<modpacks_tab::ModpacksTab>(host);
  }
  // Hands the event to the node directly, so no pointer position is involved and the card needn't
  // be scrolled into view.
  void click(NodeId node) {
    dori_ui::event::InputEvent e;
    e.type = dori_ui::event::EventType::Clicked;
    e.target = node;
    dori_ui::event::deliver_direct(ui(), node, e);
  }

};

TEST_F(ProfileModpacks, TheTabWithItsFirstPage) {
  // The start's warm-up holder gone first: the window is described without it,
  // however many frames the waits below take.
  ASSERT_TRUE(w_.warm_up_over());
  serve_catalogue();
  // Both files must exist before open(). The line on the page starts with the title from this one
  // and goes on with the names from the list below, in their order.
  dori::testsupport::write_file(profile_dir() / "applied-modpack.json", R"({"title":"Fabulous"})");
  dori::testsupport::write_file(profile_dir() / "dori-modpacks.json", R"(["Adventure","Builders"])");
  open();
  EXPECT_EQ(texts_of(".mod-stat").front(), "In this profile:  Fabulous  \u00b7  Adventure  \u00b7  Builders");
  // Opening the tab searches exactly once; a second request here would mean the first page is
  // loaded twice.
  ASSERT_EQ(searches().size(), 1u);
  const auto first = searches().front();
  EXPECT_EQ(first.at("limit"), "30");
  EXPECT_EQ(first.at("offset"), "0");
  EXPECT_EQ(first.at("index"), "downloads");
  EXPECT_EQ(first.at("query"), "");
  EXPECT_NE(first.at("facets").find("project_type:modpack"), std::string::npos) << first.at("facets");
  EXPECT_NE(first.at("facets").find("versions:1.21.4"), std::string::npos) << first.at("facets");
  EXPECT_EQ(texts_of(".mod-card-title").size(), 30u);
  // Index 0 is "Pack 1" with the author "Maker", index 1 is "Pack 2" with three blanks. The blank
  // one must give an empty text and not "by" with nothing after it.
  EXPECT_EQ(texts_of(".mod-author")[0], "by Maker");
  EXPECT_EQ(texts_of(".mod-author")[1], "") << "an author of blanks";
  EXPECT_TRUE(visible(find("Load more")));
  testing::expect_description(ui().window_info(w_.handles.window), "profile_modpacks_1240x790");
  EXPECT_TRUE(dori_ui::testing::matches_golden(dori_ui::testing::paint_surface(ui(), w_.handles.window)->snapshot(),
                                               "profile_modpacks_x1"));
}

TEST_F(ProfileModpacks, LoadMoreAndSorts) {
  serve_catalogue();
  open();
  ui().fire_action(find("Load more"));
  settle();
  ASSERT_EQ(searches().size(), 2u);
  // The second page starts after the 30 cards already shown. Its one pack is appended, and 30 + 1
  // reaches the total of 31, so the button goes away.
  EXPECT_EQ(searches()[1].at("offset"), "30");
  EXPECT_EQ(texts_of(".mod-card-title").size(), 31u);
  EXPECT_EQ(texts_of(".mod-card-title").back(), "Pack 31");
  EXPECT_FALSE(visible(find("Load more"))) << "31 of 31 shown";

  // The node is kept because its text changes with the choice: looking for "Most downloaded" again
  // after picking another sort would not find it.
  const NodeId sort = find("Most downloaded");
  // Counted before the press, so that popups already open don't matter and the menu is the last
  // one.
  const std::size_t before = ui().popups().size();
  ui().fire_action(sort);
  ASSERT_EQ(ui().popups().size(), before + 1) << "the sort menu";
  const std::vector<NodeId> rows = ui().children(ui().popups().back().content);
  // One row for each entry of kSorts, which makes rows[3] safe to index below and ties it to that
  // entry's place in the table.
  ASSERT_EQ(rows.size(), modpacks_tab::kSorts.size());
  EXPECT_EQ(w_.texts_under(rows[3]), std::vector<std::string>{"Newest"});
  dori_ui::event::InputEvent release;
  // A menu row is chosen by releasing the primary button over it, so the event goes through
  // handle_input() and not through fire_action().
  release.type = dori_ui::event::EventType::Released;
  release.button = dori_ui::event::MouseButton::Primary;
  dori_ui::textinput::handle_input(ui(), rows[3], release);
  settle();
  EXPECT_EQ(ui().text(sort), "Newest");
  EXPECT_EQ(searches().back().at("index"), "newest");
  // A new sort starts over at offset 0 and replaces the cards: 31 before, 30 after.
  EXPECT_EQ(searches().back().at("offset"), "0");
  EXPECT_EQ(texts_of(".mod-card-title").size(), 30u);
}

TEST_F(ProfileModpacks, TypingSearchesOncePastThePause) {
  serve_catalogue();
  open();
  const NodeId field = ui().lookup_all(w_.handles.content_host, ".text-field").front();
  // Two frames between the texts are too few for the pause to end, so "f" and "fa" are never
  // searched. The 20 frames after the loop let it run out for "fab". Together with the search made
  // by open() that gives two requests.
  for (const char* text : {"f", "fa", "fab"}) {
    ui().set_input_text(field, text);
    w_.world.pulses(2);
  }
  w_.world.pulses(20);
  settle();
  ASSERT_EQ(searches().size(), 2u);
  EXPECT_EQ(searches().back().at("query"), "fab");
}

TEST_F(ProfileModpacks, AFailedSearchSaysSo) {
  server().route("GET", "/v2/search", Reply::json(R"({"error":"down"})", 500));
  open();
  EXPECT_TRUE(w_.find_text(w_.handles.content_host, "Search failed: Modrinth isn't answering right now."));
  // The message must be in a player's words, so each label is also checked for internal terms.
  for (const std::string& t : texts_of(".label")) EXPECT_FALSE(dori::testsupport::internal_word(t)) << t;
  EXPECT_TRUE(texts_of(".mod-card-title").empty());
  EXPECT_FALSE(visible(find("Load more")));
}

TEST_F(ProfileModpacks, WithoutAConnectionTheListSaysModrinthCantBeReached) {
  // Starts from the current endpoints and changes one, so the others keep their values. It has to
  // be installed before open(), which sends the first search.
  dori_core::endpoints::Endpoints closed = dori_core::endpoints::current();
  closed.modrinth_api = "http://127.0.0.1:1";  // nothing listens there
  dori_core::endpoints::install(closed);
  open();
  EXPECT_TRUE(w_.find_text(w_.handles.content_host, "Search failed: Modrinth can't be reached right now."));
  for (const std::string& t : texts_of(".label")) EXPECT_FALSE(dori::testsupport::internal_word(t)) << t;
}

TEST_F(ProfileModpacks, AddLoadsTheVersionsForThisGameVersion) {
  serve_catalogue();
  server().route("GET", "/v2/project/id1/version", Reply::json("[]"));
  open();
  // The first small button belongs to the first card, "Pack 1", which is why the reply is set for
  // id1.
  const NodeId add = ui().lookup_all(w_.handles.content_host, ".button-sm").front();
  ui().fire_action(add);
  // The button is off from the press until the answer has been handled, so a second press can't
  // ask again meanwhile. The check must come before settle().
  EXPECT_TRUE(ui().node(add)->disabled);
  settle();
  EXPECT_FALSE(ui().node(add)->disabled);
  EXPECT_TRUE(shown("Pack 1 has no version published for Minecraft 1.21.4 on Fabric."));
  // A copy of the list, so both iterators given to find_if() come from the same container.
  const auto asked = server().requests();
  const auto versions = std::find_if(asked.begin(), asked.end(), [](const auto& r) {
    return r.path == "/v2/project/id1/version";
  });
  ASSERT_NE(versions, asked.end());
  // The percent-encoded form of ["fabric"]: the loader is sent as a JSON list inside the query.
  EXPECT_NE(versions->query.find("loaders=%5B%22fabric%22%5D"), std::string::npos) << versions->query;
}

TEST_F(ProfileModpacks, TheProjectPageOpensInsideTheTabAndGoesBack) {
  serve_catalogue();
  server().route("GET", "/v2/project/id2", Reply::json(R"({"id":"id2","slug":"pack-2","title":"Pack 2",
      "description":"Two","body":"# Pack 2","downloads":3000,"followers":4})"));
  server().route("GET", "/v2/project/id2/version", Reply::json("[]"));
  open();
  // The second page is loaded first so that the way back can be told from a rebuild: kept cards
  // number 31, a fresh list would show 30.
  ui().fire_action(find("Load more"));
  settle();
  // Index 1 is "Pack 2", whose project and versions are answered above.
  click(ui().lookup_all(w_.handles.content_host, ".mod-card")[1]);
  settle();
  const auto view = ui().lookup_all(w_.handles.content_host, ".modpacks-tab").front();
  // The list is hidden and not removed while the project page is open, so the same node can be
  // checked again after going back.
  EXPECT_FALSE(ui().node(view)->visible);
  ASSERT_FALSE(ui().lookup_all(w_.handles.content_host, ".back-icon-button").empty());
  ui().fire_action(ui().lookup_all(w_.handles.content_host, ".back-icon-button").front());
  settle();
  EXPECT_TRUE(ui().node(view)->visible);
  EXPECT_TRUE(ui().lookup_all(w_.handles.content_host, ".back-icon-button").empty());
  EXPECT_EQ(texts_of(".mod-card-title").size(), 31u) << "the cards as they were";
  EXPECT_EQ(searches().size(), 2u) << "nothing searched again";
}

TEST_F(ProfileModpacks, ADroppedPackForAnotherVersionAsksFirst) {
  serve_catalogue();
  const std::string mod = "mod bytes";
  server().route("GET", "/files/m.jar", Reply::text(mod));
  // Hash and size are taken from the very bytes the server hands out, so the downloaded file
  // passes its check. The game version 1.20.1 differs from the profile's 1.21.4, which raises the
  // question.
  const Json index = {{"formatVersion", 1},
                      {"game", "minecraft"},
                      {"versionId", "1"},
                      {"name", "Name"},
                      {"files",
                       {{{"path", "mods/m.jar"},
                         {"hashes", {{"sha1", dori_core::download::sha1_hex(mod)}}},
                         {"downloads", {"https://cdn.modrinth.com/never-fetched"}},
                         {"fileSize", mod.size()}}}},
                      {"dependencies", {{"minecraft", "1.20.1"}}}};
  const fs::path outside = w_.world.home.path() / "downloads";
  fs::create_directories(outside);
  // The upper-case ending shows that the case of the extension doesn't matter. In the drop the
  // pack comes second, after a plain zip, so the whole list has to be looked through.
  dori::testsupport::write_zip(outside / "Pack.MRPACK", {{"modrinth.index.json", index.dump()}});
  dori::testsupport::write_file(outside / "other.zip", "zip");
  open();
  dori_ui::event::InputEvent drop;
  drop.type = dori_ui::event::EventType::FilesDropped;
  drop.paths = {outside / "other.zip", outside / "Pack.MRPACK"};
  modpacks_tab::accept_dropped_mrpack(ui(), tab(), drop);
  // The drop is taken at once, before the player has answered the question.
  EXPECT_TRUE(drop.consumed);
  settle();
  EXPECT_TRUE(shown("Add \"Name\" anyway?"));
  EXPECT_TRUE(shown("The pack is made for Minecraft 1.20.1, this profile is 1.21.4: its mods may not start."));
  ASSERT_TRUE(layer_text("Cancel"));
  ui().fire_action(*layer_text("Cancel"));
  settle();
  EXPECT_FALSE(fs::exists(profile_dir() / "dori-modpacks.json")) << "Cancel adds nothing";

  // The pack's one download is mended to the loopback host for the add.
  Json local = index;
  // Only the address changes, so the hash and size from the first index still hold. The pack is
  // then written over the old one at the same path.
  local["files"][0]["downloads"] = {server().url("/files/m.jar")};
  dori::testsupport::write_zip(outside / "Pack.MRPACK", {{"modrinth.index.json", local.dump()}});
  modpacks_tab::add_from_file(ui(), tab(), outside / "Pack.MRPACK");
  settle();
  // The loopback host adds a second doubt, and both are asked in one question. The port comes from
  // the running server, so the text is put together here.
  EXPECT_TRUE(shown("The pack is made for Minecraft 1.20.1, this profile is 1.21.4: its mods may not start.\n\n"
                    "It downloads from sites modpacks don't normally use (127.0.0.1:" +
                    std::to_string(server().port()) + "). Only continue if you trust this file."))
      << "both doubts, an empty line between them";
  ASSERT_TRUE(layer_text("OK"));
  ui().fire_action(*layer_text("OK"));
  // The add runs on over several frames after "OK", so the test waits for the list file and then
  // for the closing message before it reads any contents.
  ASSERT_TRUE(w_.world.pulse_until([&] { return fs::exists(profile_dir() / "dori-modpacks.json"); }));
  ASSERT_TRUE(w_.world.pulse_until([&] { return shown("Name: added 1"); }));
  // The pack is listed under the name from its index, "Name", not under its file name "Pack".
  EXPECT_EQ(dori::testsupport::read_file(profile_dir() / "dori-modpacks.json"), R"(["Name"])");
  EXPECT_EQ(dori::testsupport::read_file(profile_dir() / "mods" / "m.jar"), mod);
  settle();
  EXPECT_EQ(texts_of(".mod-stat").front(), "In this profile:  Name") << "the tab rebuilt";
}

TEST_F(ProfileModpacks, ADropWithoutAPackIsNotTaken) {
  serve_catalogue();
  open();
  dori_ui::event::InputEvent drop;
  drop.type = dori_ui::event::EventType::FilesDropped;
  // Neither path ends in .mrpack, so the event stays unconsumed and remains free for another
  // handler.
  drop.paths = {"/tmp/a.zip", "/tmp/b.jar"};
  modpacks_tab::accept_dropped_mrpack(ui(), tab(), drop);
  EXPECT_FALSE(drop.consumed);
}

}  // namespace
}  // namespace dori_launcher::screens::instance
