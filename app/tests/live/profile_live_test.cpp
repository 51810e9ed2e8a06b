// The profile page in its real window on an X server (run under Xvfb),
// driven with xdotool: a click on a row's check box switches the file off,
// Remove takes another away, typing "sodium" asks the catalogue once, 220 ms
// after the last key, and Add then Install put the chosen version into the
// folder and its row into the list.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "dori/core/download/download.hpp"
#include "dori/core/instance/instance.hpp"
#include "dori/core/instance/paths.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/spawn.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "live/live_shell.hpp"

namespace dori_launcher::testing {
namespace {

namespace fs = std::filesystem;
using dori::testsupport::RecordedRequest;
using dori::testsupport::Reply;
using Clock = std::chrono::steady_clock;

// The installed list's row that names the file, once it is shown.
std::optional<NodeId> row_of(Ui& ui, std::string_view name) {
  // Matches any text inside a row, so it serves for a file name such as "alpha.jar" and for a
  // title such as "Sodium". Call it on the UI thread, as it walks the live tree.
  for (const NodeId row : ui.lookup_all(app::app()->shell_handles().content_host, ".mod-row")) {
    if (find_text(ui, row, name)) return row;
  }
  return std::nullopt;
}

// The catalogue's search requests so far, with when each came.
struct Searches {
  // Held for every access to `seen`: the server's route handler appends while the test body counts
  // and reads.
  std::mutex mutex;
  std::vector<std::pair<std::string, Clock::time_point>> seen;  // query, arrival
};

// The first half works on two local files, the second on a catalogue played by the test server.
// The order matters for the search part, which counts requests from a mark taken just before
// typing.
TEST(LiveProfile, ACheckBoxRemoveSearchAddAndInstallInTheRealWindow) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  ProbePort probe;
  ASSERT_TRUE(probe.open());
  LiveShell shell(probe.address());
  LiveShell::World& world = shell.world();
  const fs::path data = world.home.data_dir();

  // The profile and both jars are on disk before the page is opened, so its first listing can
  // already show them.
  save_live_profile(data);
  const fs::path mods = dori_core::instance::mods_dir(data, "live");
  dori::testsupport::write_file(mods / "alpha.jar", "alpha");
  dori::testsupport::write_file(mods / "beta.jar", "beta");

  // Shared with the handler, which keeps its own pointer: the server belongs to the shell,
  // declared earlier, and so outlives this local variable.
  auto searches = std::make_shared<Searches>();
  world.server.route("GET", "/v2/search", [searches](const RecordedRequest& r) {
    {
      const std::lock_guard lock(searches->mutex);
      searches->seen.emplace_back(r.query, Clock::now());
    }
    // Any query without the whole word, such as the empty one or "sod", gets no hits. A result
    // with an Add button can therefore come only from a search for "sodium".
    const bool typed = r.query.find("sodium") != std::string::npos;
    return Reply::json(typed ? R"({"hits":[{"project_id":"P1","slug":"sodium","title":"Sodium",)"
                               R"("description":"Fast","author":"jelly","downloads":5,"project_type":"mod"}],)"
                               R"("offset":0,"limit":20,"total_hits":1})"
                             : R"({"hits":[],"offset":0,"limit":20,"total_hits":0})");
  });
  // Size and SHA-1 in the version reply are computed from this same string, 17 bytes long, so a
  // download checked against them matches. Changing the text needs no other edit.
  const std::string jar = "PK the sodium jar";
  world.server.route("GET", "/files/sodium.jar", Reply::text(jar));
  world.server.route(
      "GET", "/v2/project/P1/version",
      Reply::json(R"([{"id":"V1","project_id":"P1","version_number":"0.6.0","game_versions":["1.21.4"],)"
                  R"("loaders":["fabric"],"date_published":"2024-05-01T00:00:00Z","dependencies":[],)"
                  R"("files":[{"url":")" +
                  world.server.url("/files/sodium.jar") +
                  R"(","filename":"sodium-0.6.0.jar","primary":true,"size":)" + std::to_string(jar.size()) +
                  R"(,"hashes":{"sha1":")" + dori_core::download::sha1_hex(jar) + R"("}}]}])"));
  world.server.route("GET", "/v2/project/P1",
                     Reply::json(R"({"id":"P1","slug":"sodium","title":"Sodium","description":"Fast"})"));

  shell.run([&](const dori_ui::app::Wake& wake, const std::string& window) {
    ASSERT_TRUE(on_ui(wake, [](Ui& u) { app::app()->navigate(u, "profile"); }));
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) { return row_of(u, "alpha.jar") && row_of(u, "beta.jar"); }))
        << "the list never showed both files";

    // The on/off box closes each row.
    click_at_rest(wake, window, [](Ui& u) {
      // Until the row exists the finder returns an empty NodeId instead of reading the children of
      // a missing row.
      const std::optional<NodeId> row = row_of(u, "alpha.jar");
      return row ? u.children(*row).back() : NodeId{};
    });
    // Switching off renames the file, so the new name must appear and, checked next, the old one
    // must be gone; a copy would fail.
    ASSERT_TRUE(until_on_ui(wake, [&](Ui&) { return fs::exists(mods / "alpha.jar.disabled"); }))
        << "the click did not switch the file off";
    EXPECT_FALSE(fs::exists(mods / "alpha.jar"));

    // The button is looked up inside beta's row, because other rows can have a .row-remove of
    // their own.
    click_at_rest(wake, window, [](Ui& u) {
      const std::optional<NodeId> row = row_of(u, "beta.jar");
      const std::vector<NodeId> found = row ? u.lookup_all(*row, ".row-remove") : std::vector<NodeId>{};
      return found.empty() ? NodeId{} : found.front();
    });
    ASSERT_TRUE(until_on_ui(wake, [&](Ui& u) { return !fs::exists(mods / "beta.jar") && !row_of(u, "beta.jar"); }))
        << "Remove left the file or its row";

    // Typing: one search, for the whole word, 220 ms after the last key.
    std::optional<NodeId> field;
    // The search goes through .add-panel first, so that a field of the same class elsewhere on the
    // page is not typed into. With several panels the last match is kept.
    ASSERT_TRUE(on_ui(wake, [&](Ui& u) {
      for (const NodeId panel : u.lookup_all(app::app()->shell_handles().content_host, ".add-panel")) {
        const std::vector<NodeId> found = u.lookup_all(panel, ".topbar-search-field");
        if (!found.empty()) field = found.front();
      }
    }));
    ASSERT_TRUE(field) << "no catalogue search field";
    click(wake, window, *field);
    // Searches made before typing are left out of the count. If opening the page caused one,
    // `before` is 1 and exactly 2 are expected afterwards.
    const std::size_t before = [&] {
      const std::lock_guard lock(searches->mutex);
      return searches->seen.size();
    }();
    // Run directly, not through the click helpers, because the moment it returns is the time mark
    // for the last key. Six letters at 60 ms apart take roughly a third of a second.
    auto typed = dori::spawn::run({"xdotool", "type", "--delay", "60", "sodium"}, dori::spawn::Stderr::Merge);
    ASSERT_TRUE(typed && typed->code == 0) << (typed ? typed->bytes : typed.error().full());
    const Clock::time_point last_key = Clock::now();
    std::optional<NodeId> add;
    ASSERT_TRUE(until_on_ui(wake, [&](Ui& u) {
      add = find_text(u, app::app()->shell_handles().content_host, "Add");
      return add.has_value();
    })) << "no result with Add";
    {
      // Held to the end of the block, since the checks read references into `seen` that a further
      // request could invalidate by growing the vector.
      const std::lock_guard lock(searches->mutex);
      std::string asked;
      for (std::size_t i = before; i < searches->seen.size(); ++i) asked += " [" + searches->seen[i].first + "]";
      // A request per letter would give up to six here. The queries gathered in `asked` show in
      // the failure message which ones came.
      ASSERT_EQ(searches->seen.size(), before + 1) << "one request for the whole word, asked:" << asked;
      EXPECT_NE(searches->seen.back().first.find("sodium"), std::string::npos) << searches->seen.back().first;
      const double after_ms =
          std::chrono::duration<double, std::milli>(searches->seen.back().second - last_key).count();
      std::printf("catalogue search asked %.0f ms after xdotool returned from the last key\n", after_ms);
      // xdotool returns up to one key delay (60 ms) after its last key.
      EXPECT_GE(after_ms, 220 - 60) << "asked before the typing paused";
    }

    // Add opens the install dialog; Install puts the version in.
    click(wake, window, *add);
    std::optional<NodeId> install;
    ASSERT_TRUE(until_on_ui(wake, [&](Ui& u) {
      // "Install" is looked for inside the first modal card under the window's root, so the same
      // word on the page behind cannot be clicked by mistake.
      const std::vector<NodeId> cards = u.lookup_all(app::app()->shell_handles().window_root, ".modal-card");
      if (!cards.empty()) install = find_text(u, cards.front(), "Install");
      return install.has_value();
    })) << "no install dialog";
    click(wake, window, *install);
    // The file and the row are awaited together, as either may come first. The row is found by the
    // project's title, not by its file name.
    ASSERT_TRUE(until_on_ui(wake, [&](Ui& u) { return fs::exists(mods / "sodium-0.6.0.jar") && row_of(u, "Sodium"); }))
        << "the version's file or its row never came";
  });
}

}  // namespace
}  // namespace dori_launcher::testing
