// The Modpacks and Schematics tabs in their real window on an X server (run
// under Xvfb), driven with xdotool: modpacks searched by typing, a pack's
// project page opened from its card and left with Back; the Schematics tab
// of a profile with two files showing both cards with their previews.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "dori/core/instance/instance.hpp"
#include "dori/core/instance/paths.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/spawn.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/ui/node/kind.hpp"
#include "live/live_shell.hpp"
#include "start/catalogue_replies.hpp"
#include "screens/instance/schematic_files.hpp"

namespace dori_launcher::testing {
namespace {

namespace fs = std::filesystem;
using dori::testsupport::RecordedRequest;
using dori::testsupport::Reply;

// Checks two tabs of the profile page, from data on disk or on a loopback server to visible cards.
// The modpack test answers the catalogue's requests itself and keeps a list of the search queries,
// so it can tell both what the page shows and how often it asked. The schematic test writes two
// files in different formats into the profile's folders and waits for their pictures. Both store
// their profile and data before shell.run, go to the profile page and then click the tab, and each
// uses its own profile id.
TEST(LiveContentTabs, ModpacksSearchedAndAPacksPageOpenedAndLeft) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  ProbePort probe;
  ASSERT_TRUE(probe.open());
  LiveShell shell(probe.address());
  LiveShell::World& world = shell.world();
  save_live_profile(world.home.data_dir(), "live-modpacks");

  // Every query finds one pack named after it.
  struct Seen {
    // Guards queries, which the server's handler appends to while the test reads it from another
    // thread.
    std::mutex mutex;
    std::vector<std::string> queries;
  };
  // Shared with the route's handler, which holds its own copy of the pointer. The shell is
  // declared earlier and so is destroyed later than this local, and the handler must not be left
  // with a dangling list.
  auto seen = std::make_shared<Seen>();
  world.server.route("GET", "/v2/search", [seen](const RecordedRequest& r) {
    const std::string query = params_of(r.query).at("query");
    {
      const std::lock_guard lock(seen->mutex);
      seen->queries.push_back(query);
    }
    // The title tells the replies apart: an empty query gives "Starter", "fab" gives "Pack fab".
    // The query is pasted into the JSON unescaped, so the typed text must not hold quotes or
    // backslashes.
    const std::string title = query.empty() ? "Starter" : "Pack " + query;
    return Reply::json(R"({"hits":[{"project_id":"P1","slug":"p1","title":")" + title +
                       R"(","description":"Many mods","author":"Maker","downloads":5,"project_type":"modpack"}],)"
                       R"("offset":0,"limit":30,"total_hits":1})");
  });
  // The description differs from the search hit's "Many mods", so seeing "A pack for fabric" means
  // the project page is open and not just the card.
  world.server.route("GET", "/v2/project/P1",
                     Reply::json(R"({"id":"P1","slug":"p1","title":"Pack fab","description":"A pack for fabric",)"
                                 R"("body":"Everything at once.","downloads":12,"followers":3})"));
  world.server.route("GET", "/v2/project/P1/version", Reply::json("[]"));

  shell.run([&](const dori_ui::app::Wake& wake, const std::string& window) {
    ASSERT_TRUE(on_ui(wake, [](Ui& u) { app::app()->navigate(u, "profile"); }));
    click_label(wake, window, "Modpacks");
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) { return find_text(u, content_host(), "Starter").has_value(); }))
        << "the first page never came";
    // The search field clicked where it rests, and typed into once it holds
    // the focus: on a loaded machine the first cards show before the field
    // is in the tab or stands still.
    NodeId field;
    // The locator stores the field it returns, so the focus check below compares with the very
    // node that was clicked. It yields an empty NodeId as long as the tab has no text field.
    click_at_rest(wake, window, [&](Ui& u) {
      const std::vector<NodeId> fields = u.lookup_all(content_host(), ".text-field");
      field = fields.empty() ? NodeId{} : fields.front();
      return field;
    });
    ASSERT_TRUE(until_on_ui(wake, [&](Ui& u) { return u.focused_node(app::app()->shell_handles().window) == field; }))
        << "the click did not put the focus in the search field";
    // Searches made before typing are left out of the later check. With queries {""} this is 1,
    // and after typing {"", "fab"} the compared tail is {"fab"}.
    const std::size_t before = [&] {
      const std::lock_guard lock(seen->mutex);
      return seen->queries.size();
    }();
    // The keys come 40 ms apart, like real typing. A page that searched on each letter would leave
    // "f", "fa" and "fab" in the list and fail the comparison below.
    auto typed = dori::spawn::run({"xdotool", "type", "--delay", "40", "fab"}, dori::spawn::Stderr::Merge);
    ASSERT_TRUE(typed && typed->code == 0) << (typed ? typed->bytes : typed.error().full());
    // The handler records a query before it replies, so once this title shows, "fab" is in the
    // list.
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) { return find_text(u, content_host(), "Pack fab").has_value(); }))
        << "the typed search never showed";
    {
      const std::lock_guard lock(seen->mutex);
      EXPECT_EQ(std::vector<std::string>(seen->queries.begin() + static_cast<std::ptrdiff_t>(before), seen->queries.end()),
                std::vector<std::string>{"fab"})
          << "one search for the whole word";
    }

    click_label(wake, window, "Pack fab");
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) { return find_text(u, content_host(), "A pack for fabric").has_value(); }))
        << "the pack's page never opened";
    click_at_rest(wake, window, [](Ui& u) {
      const std::vector<NodeId> back = u.lookup_all(content_host(), ".back-icon-button");
      return back.empty() ? NodeId{} : back.back();
    });
    // "Pack fab" is also the title of the project page, so the text alone would match before Back
    // has worked. The page's description must be gone too, and the card must have a width, which
    // means it is laid out again.
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) {
      const std::optional<NodeId> card = find_text(u, content_host(), "Pack fab");
      return card && !find_text(u, content_host(), "A pack for fabric") && u.bounds_in_scene(*card).width > 0;
    })) << "Back never brought the cards back";
  });
}

TEST(LiveContentTabs, SchematicsWithTwoFilesShowTheirPreviews) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  ProbePort probe;
  ASSERT_TRUE(probe.open());
  LiveShell shell(probe.address());
  LiveShell::World& world = shell.world();
  const fs::path data = world.home.data_dir();
  save_live_profile(data, "live-schematics");
  const fs::path profile = dori_core::instance::dir(data, "live-schematics");
  // A block of 3 x 2 x 3 needs 18 ids. The Sponge format counts x fastest, then z, then y, so the
  // nine zeros are a bottom layer of planks and the nine ones a layer of red wool on top.
  Sponge hut;
  hut.width = 3;
  hut.height = 2;
  hut.length = 3;
  hut.palette = {{"minecraft:oak_planks", 0}, {"minecraft:red_wool", 1}};
  hut.ids = {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  // This file lies in WorldEdit's folder, and its card is expected to name WorldEdit as the
  // source. The folders are not there yet in a new profile.
  write_schematic(profile / "config" / "worldedit" / "schematics" / "Hut.schem", sponge_v2(hut));
  Own lamp;
  lamp.palette = {"minecraft:lantern"};
  lamp.indices = {0};
  write_schematic(profile / "schematics" / "dori" / "Lamp.verezevev", verezevev(lamp));

  shell.run([&](const dori_ui::app::Wake& wake, const std::string& window) {
    ASSERT_TRUE(on_ui(wake, [](Ui& u) { app::app()->navigate(u, "profile"); }));
    click_label(wake, window, "Schematics");
    // Both cards must pass in the same poll: two picture boxes, each with an image view that
    // already holds its image and has a width. A box without a view counts as not ready, which
    // also keeps front() off an empty list.
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) {
      const std::vector<NodeId> pictures = u.lookup_all(content_host(), ".schem-picture");
      if (pictures.size() != 2) return false;
      for (const NodeId box : pictures) {
        const std::vector<NodeId> views = u.lookup_all(box, "ImageView");
        if (views.empty() || !u.node(views.front())->kind.get<dori_ui::node::ImageViewData>()->image) return false;
        if (u.bounds_in_scene(views.front()).width <= 0) return false;
      }
      return true;
    })) << "the two cards never showed their previews";
    ASSERT_TRUE(on_ui(wake, [](Ui& u) {
      EXPECT_TRUE(find_text(u, content_host(), "Hut"));
      EXPECT_TRUE(find_text(u, content_host(), "Lamp"));
      EXPECT_TRUE(find_text(u, content_host(), "WorldEdit  \u00b7  1 KB"));
    }));
  });
}

}  // namespace
}  // namespace dori_launcher::testing
