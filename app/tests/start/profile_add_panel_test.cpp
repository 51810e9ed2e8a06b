// The add panel of the content tabs in the built shell over a real data
// folder and a loopback catalogue: the search requests and their debounce,
// stale replies, Installed or Add, installing from a row, the drop zone and
// the folder registration.
#include "dori/launcher/screens/profile/packs/add_panel.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "dori/core/download/download.hpp"
#include "dori/core/instance/installed_assets.hpp"
#include "dori/launcher/screens/profile/folder_watch.hpp"
#include "dori/launcher/screens/profile/packs/pack_tab.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/event/file_drag.hpp"
#include "dori/ui/node/node.hpp"
#include "dori/ui/textinput/dispatch.hpp"
#include "start/catalogue_replies.hpp"
#include "start/shell_fixture.hpp"

namespace dori_launcher::screens::instance::packs {
namespace {

namespace fs = std::filesystem;
using dori::testsupport::read_file;
using dori::testsupport::RecordedRequest;
using dori::testsupport::Reply;
using dori::testsupport::write_file;
using dori_core::instance::ContentKind;
using dori_ui::event::EventType;
using dori_ui::event::InputEvent;
using dori_ui::node::NodeId;

using testing::hit_json;
using testing::hits_json;
using testing::names_in;
using testing::params_of;

// Every test gets its own shell, profile and loopback server, while folder_stamps() is reached
// through a free function and outlives a single fixture. It is therefore emptied on both sides of
// each test, so that checks such as folder_stamps().size() being 1 count this test's entries
// alone.
class AddPanel : public ::testing::Test {
 protected:
  AddPanel() {
    folder_stamps().clear();
    w_.add_profile(profile_);
    // The default catalogue holds one project. A test that needs other results routes /v2/search
    // again before open(), because open() already sends the first search.
    answer({hit_json("P1", "sodium", "Sodium")});
  }
  // The body of the destructor runs before the members are destroyed, so the entries, with their
  // host nodes and reload callbacks, go while w_ and its Ui still exist.
  ~AddPanel() override { folder_stamps().clear(); }

  dori_ui::ui::Ui& ui() { return w_.ui(); }
  dori::testsupport::FixtureServer& server() { return w_.world.server; }
  fs::path folder(ContentKind kind) {
    return dori_core::instance::content_dir(kind, w_.data_dir(), "survival");
  }

  void answer(const std::vector<std::string>& hits) { server().route("GET", "/v2/search", Reply::json(hits_json(hits))); }
  // Copies the matching requests out of the server's log, counted since the last clear_log(). The
  // search sent by open() is among them unless the test clears the log after opening.
  std::vector<RecordedRequest> searches() {
    std::vector<RecordedRequest> out;
    for (const RecordedRequest& r : server().requests()) {
      if (r.path == "/v2/search") out.push_back(r);
    }
    return out;
  }

  // The tab body shown as the page, its first search answered.
  NodeId open(ContentKind kind = ContentKind::Mod) {
    // A repeated open() overwrites overlay_ and body_, so the lookup helpers see the newest panel
    // only. Node ids a test took earlier belong to the previous panel.
    overlay_ = ui().stack_pane({});
    body_ = add_panel(ui(), profile_, kind, overlay_);
    w_.app->set_content(ui(), body_);
    ui().layout();
    settle();
    return body_;
  }
  // Every completion and the posted tasks they leave (result rows come over
  // frames) run; laid out.
  void settle() {
    // A failed ASSERT leaves settle() alone, not the calling test: the failure is recorded and the
    // caller carries on with its next step.
    ASSERT_TRUE(w_.world.settle());
    // The predicate also does work: on each pass it stages the posted tasks before it reads the
    // count, so a zero is accepted only after that step.
    ASSERT_TRUE(w_.world.pulse_until([&] {
      ui().stage_posted_tasks();
      return ui().local_task_count() == 0;
    }));
    ui().layout();
  }
  // A wrong number of matches is recorded without stopping the test, as a function that returns a
  // value can't use ASSERT. With several matches the first is returned, with none an empty NodeId.
  NodeId only(const std::string& selector) {
    const std::vector<NodeId> found = ui().lookup_all(body_, selector);
    EXPECT_EQ(found.size(), 1u) << selector;
    return found.empty() ? NodeId{} : found.front();
  }
  NodeId field() { return only(".topbar-search-field"); }
  NodeId drop_zone() { return only(".add-drop"); }
  std::vector<NodeId> rows() { return ui().lookup_all(body_, ".friend-row"); }
  // Each row's title and button text.
  std::vector<std::pair<std::string, std::string>> shown() {
    // Relies on the title being the first text of a row and the button's label the last:
    // "Lithium", "·", "0", "Lithium does things", "Installed" becomes {"Lithium", "Installed"}. A
    // row must have at least one text, since front() and back() are not defined on an empty
    // vector.
    std::vector<std::pair<std::string, std::string>> out;
    for (const NodeId row : rows()) {
      const std::vector<std::string> texts = w_.texts_under(row);
      out.emplace_back(texts.front(), texts.back());
    }
    return out;
  }
  NodeId button_of(NodeId row) { return ui().lookup_all(row, ".button-sm").at(0); }
  // Edits the search field and lets `ms` pass in 16 ms pulses.
  void type(const std::string& text, int ms) {
    // The text replaces the whole content of the field rather than being appended. The division
    // rounds down, so 100 ms gives 6 pulses (96 ms), 208 ms gives 13 and 240 ms gives 15.
    ui().set_input_text(field(), text);
    w_.world.pulses(ms / 16);
  }
  // Joins the texts of all open popups into one list, so a match doesn't tell which popup it came
  // from.
  std::vector<std::string> popup_texts() {
    std::vector<std::string> out;
    for (const auto& popup : ui().popups()) {
      const auto texts = w_.texts_under(popup.content);
      out.insert(out.end(), texts.begin(), texts.end());
    }
    return out;
  }
  bool has_popup_text(const std::string& text) {
    const auto texts = popup_texts();
    // Compares whole texts. A test that knows only a part of an alert's text searches
    // popup_texts() itself.
    return std::find(texts.begin(), texts.end(), text) != texts.end();
  }
  void send(NodeId target, EventType type, std::vector<fs::path> paths = {}) {
    // The event takes the input dispatch path to its target, unlike fire_action(), which is called
    // on the button directly. Clicks on plain texts and file drags need this path.
    InputEvent e;
    e.type = type;
    e.button = dori_ui::event::MouseButton::Primary;
    e.target = target;
    e.paths = std::move(paths);
    dori_ui::textinput::handle_input(ui(), target, std::move(e));
  }

  // Declared first and so destroyed last among these members; members of a derived fixture are
  // gone before it as well.
  testing::BuiltShell w_{true};
  dori_core::instance::Instance profile_ = testing::survival_profile();
  NodeId overlay_;
  NodeId body_;
};

// Only the mod search is narrowed by the profile's game version and loader; resource packs and
// shaders are filtered by project type alone. All three kinds run in one shell, each open()
// replacing the page before it.
TEST_F(AddPanel, KindsGiveTheirPromptDropHintAndCatalogueFacets) {
  const struct {
    ContentKind kind;
    const char* prompt;
    const char* hint;
    const char* facets;
  } cases[] = {
      {ContentKind::Mod, "Add mods from Modrinth", "Drop .jar files here",
       R"([["project_type:mod"],["versions:1.21.4"],["categories:fabric"]])"},
      {ContentKind::ResourcePack, "Add resource packs from Modrinth", "Drop .zip files here",
       R"([["project_type:resourcepack"]])"},
      {ContentKind::ShaderPack, "Add shaders from Modrinth", "Drop .zip files here", R"([["project_type:shader"]])"},
  };
  for (const auto& c : cases) {
    // Without this the log would still hold the earlier kinds' searches, and the check for exactly
    // one request would fail from the second case on.
    server().clear_log();
    open(c.kind);
    const dori_ui::node::Node* f = ui().node(field());
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(*f->kind.get<dori_ui::node::TextInputData>()->prompt, c.prompt);
    EXPECT_EQ(w_.texts_under(drop_zone()), std::vector<std::string>{c.hint});
    EXPECT_TRUE(ui().has_property(body_, "dori.ownGlass"));
    // The panel opens with the most downloaded projects of the kind.
    const auto requests = searches();
    ASSERT_EQ(requests.size(), 1u) << c.prompt;
    const auto params = params_of(requests[0].query);
    EXPECT_EQ(params.at("query"), "");
    EXPECT_EQ(params.at("index"), "downloads");
    EXPECT_EQ(params.at("facets"), c.facets);
    EXPECT_EQ(params.at("offset"), "0");
    EXPECT_EQ(params.at("limit"), "20");
    EXPECT_EQ(shown(), (std::vector<std::pair<std::string, std::string>>{{"Sodium", "Add"}}));
  }
}

TEST_F(AddPanel, OneRequest220MsAfterTheLastEditWithTheTrimmedText) {
  open();
  // Drops the search that open() sent, so that from here on the log holds only what the edits
  // cause.
  server().clear_log();
  type("s", 100);
  type("sod", 100);
  // The check below comes 96 + 96 + 208 = 400 ms after the first edit but only 208 ms after the
  // last. A wait that weren't restarted by each edit would have sent a request by then.
  type("  sodium ", 208);
  EXPECT_TRUE(searches().empty()) << "still inside the wait after the last edit";
  // Two more pulses bring the time since the last edit to 208 + 32 = 240 ms, past the 220 ms wait.
  w_.world.pulses(2);
  settle();
  const auto requests = searches();
  ASSERT_EQ(requests.size(), 1u);
  const auto params = params_of(requests[0].query);
  EXPECT_EQ(params.at("query"), "sodium");
  // A search with text is ordered by relevance; the empty one, at opening or after trimming, is
  // ordered by downloads.
  EXPECT_EQ(params.at("index"), "relevance");

  // Only spaces search with the empty text, by downloads.
  server().clear_log();
  type("   ", 240);
  settle();
  ASSERT_EQ(searches().size(), 1u);
  EXPECT_EQ(params_of(searches()[0].query).at("query"), "");
  EXPECT_EQ(params_of(searches()[0].query).at("index"), "downloads");
}

TEST_F(AddPanel, AStaleReplyArrivingLastIsDropped) {
  // Replaces the fixture's route. The opening search has an empty query and so takes the fast
  // branch.
  server().route("GET", "/v2/search", [](const RecordedRequest& r) {
    if (params_of(r.query).at("query") == "slow") {
      Reply late = Reply::json(hits_json({hit_json("P-slow", "slow", "Slow")}));
      // The delay has to outlast the second search: only if the older reply arrives last does the
      // test exercise dropping it.
      late.delay = std::chrono::milliseconds(700);
      return late;
    }
    return Reply::json(hits_json({hit_json("P-fast", "fast", "Fast")}));
  });
  open();
  type("slow", 240);
  // The two are the opening search and "slow". Typing on before "slow" has been sent would merely
  // restart the wait, and there would be no stale reply at all.
  ASSERT_TRUE(w_.world.pulse_until([&] { return searches().size() == 2; }));
  type("fast", 240);
  ASSERT_TRUE(w_.world.pulse_until([&] { return !rows().empty(); }));
  EXPECT_EQ(shown(), (std::vector<std::pair<std::string, std::string>>{{"Fast", "Add"}}));
  settle();  // the slow reply has come and gone
  // "Slow" would stand here if replies were applied simply in the order they arrive.
  EXPECT_EQ(shown(), (std::vector<std::pair<std::string, std::string>>{{"Fast", "Add"}}));
}

TEST_F(AddPanel, RowsShowTheHitAndWhetherTheProfileHasIt) {
  const fs::path mods = folder(ContentKind::Mod);
  // The four files cover one case each. kept.jar counts through its record's project id, although
  // its name has nothing in common with the slug "recorded"; Lithium-0.11.2.jar counts by name
  // without a record, despite its capital and version. The disabled iris jar and the modmenu zip
  // don't count.
  write_file(mods / "kept.jar", "jar");
  write_file(mods / "Lithium-0.11.2.jar", "jar");
  write_file(mods / "iris-1.7.jar.disabled", "jar");
  write_file(mods / "modmenu.zip", "zip");
  dori_core::instance::InstalledAsset kept;
  kept.project_id = "P-kept";
  kept.filename = "kept.jar";
  // Files and records have to be in place before open(), since the rows are read straight after
  // the opening search, with no later refresh.
  ASSERT_TRUE(dori_core::instance::write_installed_assets(w_.data_dir(), "survival", ContentKind::Mod, {kept}));
  answer({hit_json("P-kept", "recorded", "Recorded"), hit_json("P-li", "lithium", "Lithium", "", 0),
          hit_json("P-iris", "iris", "Iris"), hit_json("P-mm", "modmenu", "Mod Menu")});
  open();
  EXPECT_EQ(shown(), (std::vector<std::pair<std::string, std::string>>{
                         {"Recorded", "Installed"}, {"Lithium", "Installed"}, {"Iris", "Add"}, {"Mod Menu", "Add"}}));
  const std::vector<NodeId> all = rows();
  ASSERT_EQ(all.size(), 4u);
  for (std::size_t i = 0; i < all.size(); ++i) {
    const NodeId button = button_of(all[i]);
    // Rows keep the order of the catalogue's hits, so the first two are the installed ones. Their
    // buttons are disabled and lack the glass-button class.
    const bool installed = i < 2;
    EXPECT_EQ(ui().node(button)->disabled, installed) << i;
    EXPECT_EQ(ui().has_class(button, "glass-button"), !installed) << i;
  }
  // A hit without an author shows an empty author text, 0 downloads as 0.
  EXPECT_EQ(w_.texts_under(all[1]), (std::vector<std::string>{"Lithium", "·", "0", "Lithium does things", "Installed"}));
  // With an author the row has six texts, against five above, where the empty author text isn't
  // listed.
  EXPECT_EQ(w_.texts_under(all[2]),
            (std::vector<std::string>{"Iris", "by jellysquid3", "·", "12.3K", "Iris does things", "Add"}));
  // Finds the tooltip by position: the first child of the row's second child. A change to the
  // row's structure has to be followed here.
  const auto* tip = ui().node(ui().children(ui().children(all[2]).at(1)).at(0))->tooltip.get();
  ASSERT_NE(tip, nullptr);
  EXPECT_EQ(*tip->text, "Iris does things");
}

TEST_F(AddPanel, FailedAndEmptySearchesSayWhy) {
  server().route("GET", "/v2/search", Reply::json(R"({"error":"unavailable"})", 503));
  open();
  EXPECT_TRUE(rows().empty());
  EXPECT_TRUE(w_.find_text(body_, "Modrinth can't be reached right now."));
  // An empty result is a successful reply, distinct from the 503 before it. The next search must
  // also take the old failure message away.
  answer({});
  type("nothing-like-it", 240);
  settle();
  EXPECT_TRUE(w_.find_text(body_, "Nothing found."));
  EXPECT_FALSE(w_.find_text(body_, "Modrinth can't be reached right now."));
}

// The catalogue's versions of "P1": one file served with its SHA-1.
class AddPanelInstall : public AddPanel {
 protected:
  // A download held until the test lets it go.
  struct Held {
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
    // The flag changes under the mutex, so a waiting handler can't miss the wake-up. Calling it
    // again changes nothing, which matters because the fixture's destructor releases holds a test
    // has already let go.
    void release() {
      const std::lock_guard lock(mutex);
      open = true;
      opened.notify_all();
    }
  };
  // A held reply still goes when a step fails, or the server never stops.
  ~AddPanelInstall() override {
    for (const auto& h : held_) h->release();
  }
  // Sodium's jar, served once the returned hold is let go.
  std::shared_ptr<Held> hold_jar() {
    // Ownership is shared between held_, the route's handler and the caller, so the mutex and
    // condition outlive whichever of them finishes first.
    const auto held = held_.emplace_back(std::make_shared<Held>());
    // Call this after serve_version(), which routes the same path to an immediate reply. The bytes
    // must equal those serve_version() makes for "sodium-0.6.0.jar", as the version's size and
    // SHA-1 are computed from them.
    server().route("GET", "/files/sodium.jar", [held, bytes = std::string("PK jar of sodium-0.6.0.jar")](const RecordedRequest&) {
      std::unique_lock lock(held->mutex);
      // The predicate lets a request through at once when the hold was released before it arrived.
      held->opened.wait(lock, [&] { return held->open; });
      return Reply::text(bytes);
    });
    return held;
  }
  void serve_version(const std::string& file_name) {
    // The content depends on the file name, and the size and hash below come from the same string,
    // so they agree with the download. The address stays /files/sodium.jar for every name; only
    // the version's "filename" field varies.
    const std::string bytes = "PK jar of " + file_name;
    server().route("GET", "/files/sodium.jar", Reply::text(bytes));
    const std::string version =
        R"({"id":"V1","project_id":"P1","version_number":"0.6.0","game_versions":["1.21.4"],"loaders":["fabric"],)"
        R"("date_published":"2024-05-01T00:00:00Z","dependencies":[],"files":[{"url":")" +
        server().url("/files/sodium.jar") + R"(","filename":")" + file_name + R"(","primary":true,"size":)" +
        std::to_string(bytes.size()) + R"(,"hashes":{"sha1":")" + dori_core::download::sha1_hex(bytes) + R"("}}]})";
    server().route("GET", "/v2/project/P1/version", Reply::json("[" + version + "]"));
    server().route("GET", "/v2/project/P1",
                   Reply::json(R"({"id":"P1","slug":"sodium","title":"Sodium","description":"Fast"})"));
  }
  NodeId add_button() {
    const std::vector<NodeId> all = rows();
    // The count check doesn't stop the test, but at(0) throws on an empty list, so no button is
    // invented for a missing row.
    EXPECT_EQ(all.size(), 1u);
    return button_of(all.at(0));
  }
  std::vector<std::shared_ptr<Held>> held_;
  // Sodium's Add pressed and its version confirmed, the jar's download held.
  struct HeldInstall {
    NodeId add;
    std::shared_ptr<Held> held;
  };
  HeldInstall start_held_install() {
    // The order counts: the version is served first, then its jar route is replaced by the held
    // one, and only then is the panel opened. The button is filled in last because its row exists
    // only after open().
    serve_version("sodium-0.6.0.jar");
    HeldInstall started{{}, hold_jar()};
    open();
    started.add = add_button();
    ui().fire_action(started.add);
    confirm_install();
    // One logged request means that the download has begun, while the hold keeps it from finishing
    // until release().
    EXPECT_TRUE(w_.world.pulse_until([&] { return server().count("GET", "/files/sodium.jar") == 1; }))
        << "the jar was never asked";
    return started;
  }
  // Presses Install on the install dialog once it has opened over the overlay.
  void confirm_install() {
    std::vector<NodeId> install;
    // The dialog is looked for under the overlay given to add_panel(), not under the panel's body.
    // The found nodes are kept outside the predicate for the press that follows.
    ASSERT_TRUE(w_.world.pulse_until([&] {
      install = ui().lookup_all(overlay_, ".title-menu-button-primary");
      return !install.empty();
    })) << "no install dialog";
    ui().fire_action(install.front());
  }
};

TEST_F(AddPanelInstall, AddInstallsTheChoiceAndTheButtonReadsAdded) {
  serve_version("sodium-0.6.0.jar");
  open();
  const NodeId add = add_button();
  ui().fire_action(add);
  // Checked right after the press, before any pulse, so the button has to be disabled by the
  // action itself and not by a later reply.
  EXPECT_TRUE(ui().node(add)->disabled) << "disabled while the versions load";
  confirm_install();
  ASSERT_TRUE(w_.world.pulse_until([&] { return ui().text(add) == "Added"; }));
  settle();
  EXPECT_TRUE(ui().node(add)->disabled);
  // The file takes its name from the version's "filename", not from the last part of the download
  // address, which is sodium.jar.
  EXPECT_EQ(names_in(folder(ContentKind::Mod)), std::set<std::string>{"sodium-0.6.0.jar"});
  const auto records = dori_core::instance::read_installed_assets(w_.data_dir(), "survival", ContentKind::Mod);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].project_id, "P1");
  EXPECT_TRUE(ui().popups().empty());
}

// The install ending after its panel was left: the file is still installed,
// the gone button takes no text and the gone list builds no row.
TEST_F(AddPanelInstall, AnInstallEndingAfterThePanelIsGoneTouchesNoNode) {
  const HeldInstall started = start_held_install();
  const NodeId add = started.add;
  const auto& held = started.held;
  ui().detach(body_);
  ui().remove(body_);
  // Has to hold before going on: with the button still alive, the rest would say nothing about a
  // panel that is gone.
  ASSERT_FALSE(ui().live(add));
  // Taken after the removal and before the release, so that any difference later stems from the
  // install ending.
  const std::size_t nodes = ui().live_count();
  held->release();
  // Waits on the folder, as there is no button left whose text could show the end.
  ASSERT_TRUE(w_.world.pulse_until(
      [&] { return names_in(folder(ContentKind::Mod)) == std::set<std::string>{"sodium-0.6.0.jar"}; }));
  settle();
  EXPECT_EQ(ui().live_count(), nodes) << "nodes made for the gone panel";
  EXPECT_EQ(dori_core::instance::read_installed_assets(w_.data_dir(), "survival", ContentKind::Mod).size(), 1u);
}

// An install on its way holds Add on the project's row, also on the row of
// a list searched again: no second install dialog, one download.
TEST_F(AddPanelInstall, AnInstallOnItsWayHoldsAddAlsoOnAListSearchedAgain) {
  const HeldInstall started = start_held_install();
  const NodeId add = started.add;
  const auto& held = started.held;
  type("sodium", 300);
  // The old row may still be listed and looks the same, so the new list is recognised by its
  // button having a different id.
  ASSERT_TRUE(w_.world.pulse_until([&] {
    const std::vector<NodeId> all = rows();
    if (all.size() != 1) return false;
    const std::vector<NodeId> buttons = ui().lookup_all(all.front(), ".button-sm");
    return !buttons.empty() && buttons.front() != add;
  })) << "the list was never built again";
  const NodeId again = add_button();
  EXPECT_EQ(ui().text(again), "Add");
  EXPECT_TRUE(ui().node(again)->disabled) << "the row built again shows the install on its way";
  // Pressed although disabled: this must start nothing, which the single download and the absence
  // of a dialog confirm at the end.
  ui().fire_action(again);
  held->release();
  ASSERT_TRUE(w_.world.pulse_until(
      [&] { return dori_core::instance::read_installed_assets(w_.data_dir(), "survival", ContentKind::Mod).size() == 1; }));
  settle();
  EXPECT_EQ(server().count("GET", "/files/sodium.jar"), 1u);
  EXPECT_TRUE(ui().lookup_all(overlay_, ".title-menu-button-primary").empty()) << "no second install dialog";
}

TEST_F(AddPanelInstall, ACatalogueFileNameLeavingTheFolderWritesNothing) {
  serve_version("../evil.jar");
  open();
  ::testing::internal::CaptureStderr();
  ui().fire_action(add_button());
  confirm_install();
  // The alert takes the place of the download here; the count of 0 below shows that the name is
  // refused before the jar is requested.
  ASSERT_TRUE(w_.world.pulse_until([&] { return !ui().popups().empty(); }));
  settle();
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(server().count("GET", "/files/sodium.jar"), 0u);
  EXPECT_TRUE(names_in(folder(ContentKind::Mod)).empty());
  // Joined to the mods folder, "../evil.jar" would land beside that folder, so its parent is
  // checked as well.
  EXPECT_FALSE(fs::exists(folder(ContentKind::Mod).parent_path() / "evil.jar"));
}

// The two cases differ in where they end: a 500 means the versions never loaded, while "[]" loads
// correctly but holds nothing to choose. Both must leave the button enabled and reading "Add".
TEST_F(AddPanelInstall, VersionsThatFailOrDontExistGiveAnAlertAndAddWorksAgain) {
  const struct {
    int status;
    const char* body;
    const char* title;
    const char* text;  // a part of the alert's text
  } cases[] = {
      {500, R"({"error":"boom"})", "Couldn't load versions", "Modrinth isn't answering right now."},
      {200, "[]", "No compatible version", "Sodium has no version published for Minecraft 1.21.4 on Fabric."},
  };
  for (const auto& c : cases) {
    server().route("GET", "/v2/project/P1/version", Reply::json(c.body, c.status));
    open();
    const NodeId add = add_button();
    ui().fire_action(add);
    // Any popup here belongs to this case, because the end of the loop closes them all. One left
    // over would end this wait at once.
    ASSERT_TRUE(w_.world.pulse_until([&] { return !ui().popups().empty(); })) << c.title;
    settle();
    w_.world.pulses(2);
    EXPECT_TRUE(has_popup_text(c.title)) << c.title;
    const auto texts = popup_texts();
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(),
                            [&](const std::string& t) { return t.find(c.text) != std::string::npos; }))
        << c.title;
    EXPECT_FALSE(ui().node(add)->disabled) << c.title;
    EXPECT_EQ(ui().text(add), "Add");
    while (!ui().popups().empty()) ui().close_popup(ui().popups().back().handle);
  }
}

TEST_F(AddPanel, ARowOpensItsProjectPageAndBackBringsTheListBack) {
  open();
  // The host holds the list as its sole child at first; a project page is added beside it.
  // Comparing the children with `before` by id shows that the very same list comes back, not a
  // rebuilt one.
  const NodeId section = ui().lookup_all(body_, ".profile-section-panel").at(0);
  const NodeId host = ui().children(section).at(0);
  const std::vector<NodeId> before = ui().children(host);
  ASSERT_EQ(before.size(), 1u);
  const NodeId list = before[0];

  // The Add button's own click leaves the list in place.
  send(button_of(rows().at(0)), EventType::Clicked);
  EXPECT_EQ(ui().children(host), before);

  const NodeId title = *w_.find_text(rows().at(0), "Sodium");
  // The click lands on the title text inside the row, and still has to open the row's project.
  send(title, EventType::Clicked);
  ASSERT_EQ(ui().children(host).size(), 2u);
  // The list is hidden rather than removed, which lets Back show it again without a new search.
  EXPECT_FALSE(ui().node(list)->visible);
  // A second project replaces the first page.
  const NodeId first_page = ui().children(host)[1];
  // Reaches the title although its list is hidden, because send() names the target directly
  // instead of finding it by position.
  send(title, EventType::Clicked);
  ASSERT_EQ(ui().children(host).size(), 2u);
  EXPECT_FALSE(ui().live(first_page));

  // The page loads first (here the catalogue has no such project: the
  // failure state, with its back button).
  const NodeId page_host = ui().children(host)[1];
  // The page is fetched again from the host since the second click replaced the first one; the
  // earlier id is dead.
  ASSERT_TRUE(w_.world.pulse_until([&] { return !ui().lookup_all(page_host, ".back-icon-button").empty(); }));
  const std::vector<NodeId> buttons = ui().lookup_all(page_host, ".back-icon-button");
  ui().fire_action(buttons.front());
  w_.world.pulses(1);
  EXPECT_EQ(ui().children(host), before);
  EXPECT_TRUE(ui().node(list)->visible);
}

TEST_F(AddPanel, DroppedFilesAreCopiedWithOneAlertPerFailure) {
  open();
  const fs::path mods = folder(ContentKind::Mod);
  dori::testsupport::TempDir desktop;
  write_file(desktop.path() / "a.jar", "new a");
  write_file(desktop.path() / "notes.txt", "any file is copied");
  write_file(mods / "a.jar", "old a");
  ::testing::internal::CaptureStderr();
  // The drop is given to the window, not to the zone. The missing file stands in the middle on
  // purpose of the checks: notes.txt after it must still be copied.
  dori_ui::event::drop_files(ui(), w_.handles.window,
                             {desktop.path() / "a.jar", desktop.path() / "missing.jar", desktop.path() / "notes.txt"});
  ASSERT_TRUE(w_.world.pulse_until([&] { return !ui().popups().empty(); }));
  settle();
  w_.world.pulses(2);
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(names_in(mods), (std::set<std::string>{"a.jar", "notes.txt"}));
  // A file of the same name already in the folder is overwritten by the dropped one.
  EXPECT_EQ(read_file(mods / "a.jar"), "new a");
  EXPECT_EQ(ui().popups().size(), 1u);
  EXPECT_TRUE(has_popup_text("Failed to add missing.jar"));
}

TEST_F(AddPanel, DragOverMarksTheZoneUntilTheDragEnds) {
  open();
  const NodeId zone = drop_zone();
  send(zone, EventType::FilesDraggedOver);
  EXPECT_FALSE(ui().has_class(zone, "add-drop-hover")) << "a drag without files";
  send(zone, EventType::FilesDraggedOver, {"/tmp/x.jar"});
  // Sent twice because a drag reports itself repeatedly; the count below shows that the class
  // isn't added a second time.
  send(zone, EventType::FilesDraggedOver, {"/tmp/x.jar"});
  EXPECT_TRUE(ui().has_class(zone, "add-drop-hover"));
  EXPECT_EQ(std::count(ui().node(zone)->classes.begin(), ui().node(zone)->classes.end(), "add-drop-hover"), 1);
  // The end of the drag is told to the window, and the zone has to lose its mark without an event
  // of its own.
  dori_ui::event::end_file_drag(ui(), w_.handles.window);
  EXPECT_FALSE(ui().has_class(zone, "add-drop-hover"));

  // Headless, a click opens no dialog and adds nothing.
  send(zone, EventType::Clicked);
  settle();
  EXPECT_TRUE(ui().popups().empty());
  EXPECT_TRUE(names_in(folder(ContentKind::Mod)).empty());
}

TEST_F(AddPanel, TheNewestBodyOfAFolderIsRegisteredAndItsStampKept) {
  const fs::path mods = folder(ContentKind::Mod);
  write_file(mods / "a.jar", "jar");
  open();
  // Entries are keyed by the folder's path, so panels opened for the same folder share one entry.
  ASSERT_EQ(folder_stamps().count(mods), 1u);
  // The list's first fill has stamped the folder; registering keeps that stamp.
  const std::uint64_t stamp = folder_stamp(mods);
  EXPECT_NE(stamp, 0u);
  EXPECT_EQ(folder_stamps().at(mods).stamp, stamp);
  const NodeId first_host = folder_stamps().at(mods).host;
  EXPECT_TRUE(ui().live(first_host));
  ASSERT_TRUE(folder_stamps().at(mods).reload);

  // A second body for the unchanged folder replaces the host in the existing entry. The stamp
  // stays as it was and no second entry appears.
  open();
  EXPECT_EQ(folder_stamps().at(mods).stamp, stamp);
  EXPECT_NE(folder_stamps().at(mods).host, first_host);
  EXPECT_TRUE(ui().live(folder_stamps().at(mods).host));
  EXPECT_EQ(folder_stamps().size(), 1u);
}

}  // namespace
}  // namespace dori_launcher::screens::instance::packs
