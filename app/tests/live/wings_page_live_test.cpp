// The wings item page in the launcher's real window on an X server (run
// under Xvfb), driven with xdotool: a click on the Store's tile of
// a pair of wings opens their page, the player's figure shows with the
// wings flying on it, and the page's "Store" button leads back.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "dori/canvas/codec/codec.hpp"
#include "dori/core/data/catalog/catalog.hpp"
#include "dori/core/env.hpp"
#include "dori/core/json.hpp"
#include "dori/launcher/screens/cosmetics/cosmetic_ui.hpp"
#include "dori/launcher/screens/store/item_pages.hpp"
#include "dori/launcher/screens/store/item_pages/wings_page.hpp"
#include "dori/launcher/screens/store/view/page.hpp"
#include "live/live_shell.hpp"
#include "start/wing_fixture.hpp"

namespace dori_launcher::testing {
namespace {

namespace item_pages = screens::store::item_pages;

std::shared_ptr<item_pages::WingsStage> wings_stage(Ui& u) {
  const auto pages = u.children(content_host());
  if (pages.empty()) return nullptr;
  for (const NodeId n : u.lookup_all(pages.back(), "StackPane")) {
    if (auto state = u.data_of<item_pages::WingsStage>(n)) return state;
  }
  return nullptr;
}

std::optional<NodeId> store_tile(Ui& u, const std::string& name) {
  const auto pages = u.children(content_host());
  if (pages.empty() || !u.has_class(pages.back(), "store-page")) return std::nullopt;
  for (const NodeId tile : u.lookup_all(pages.back(), ".tile")) {
    if (find_text(u, tile, name)) return tile;
  }
  return std::nullopt;
}

TEST(LiveWingsPage, ATileOpensThePageTheFigureFliesAndStoreLeadsBack) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  ProbePort probe;
  LiveShell shell(probe.address());
  auto& server = shell.world().server;
  server.route("GET", "/v1/store/wallet", dori::testsupport::Reply::json(R"({"balance":5000,"owned":[]})"));
  server.route("GET", "/v1/discord/status", dori::testsupport::Reply::json(R"({"linked":false})"));
  shell.run([&](const dori_ui::app::Wake& wake, const std::string& window) {
    xdotool({"windowsize", window, "1500", "980"});
    std::optional<dori_core::Env> env;
    ASSERT_TRUE(on_ui(wake, [&](Ui&) {
      sign_in_steve();
      screens::store::view::page_state() = screens::store::view::PageState{};
      env = app::app()->env();
      // The player's skin as a fetch leaves it in this thread's cache.
      const std::vector<std::uint32_t> pixels(64 * 64, 0xFF336699u);
      const auto png = dori_canvas::codec::encode_png(64, 64, pixels);
      screens::figure::Skin skin;
      skin.png = std::make_shared<const std::vector<std::uint8_t>>(png->begin(), png->end());
      screens::cosmetic_ui::set_cached_skin(app::app()->account()->uuid, skin);
    }));
    // The catalogue and the wing's files are written off the UI thread, as
    // the catalogue refresh writes them.
    const auto [mesh, texture] = write_wing_files(env->data_dir);
    dori_core::data::catalog::install(
        *env, dori_core::Json{{"items",
                               {{{"id", "wings_plume"}, {"type", "wings"}, {"name", "Plume"}, {"style", "bat"},
                                 {"price", 1200}, {"inStore", true}, {"files", {{"mesh", mesh}, {"texture", texture}}}}}}});
    ASSERT_TRUE(on_ui(wake, [](Ui& u) { app::app()->navigate(u, "store"); }));

    // The hero card stands above the tiles: the page is scrolled to the tile.
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) {
      const std::optional<NodeId> tile = store_tile(u, "Plume");
      return tile && scroll_to(u, *tile);
    })) << "the tile never showed";
    click_at_rest(wake, window, [](Ui& u) { return store_tile(u, "Plume").value_or(NodeId{}); });
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) {
      return item_pages::last_shown() == item_pages::Shown{"wings", "plume"} && wings_stage(u) != nullptr;
    })) << "the wings page never opened";

    // Flying: the wings stand on the figure and their frames go on.
    std::optional<std::uint64_t> first;
    ASSERT_TRUE(until_on_ui(wake, [&](Ui& u) {
      const auto state = wings_stage(u);
      if (!state || !state->viewer || !state->wings) return false;
      const auto wings = state->wings->second->borrow();
      if (!wings->wing || !wings->last_tick || wings->mode != item_pages::kFlyMotion) return false;
      if (!first) first = wings->last_tick;
      return *wings->last_tick > *first;
    })) << "the figure never flew in the window";

    click_at_rest(wake, window, [](Ui& u) {
      const auto pages = u.children(content_host());
      return pages.empty() ? NodeId{} : find_text(u, pages.back(), "Store").value_or(NodeId{});
    });
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) {
      const auto pages = u.children(content_host());
      return !pages.empty() && u.has_class(pages.back(), "store-page");
    })) << "\"Store\" did not lead back";
  });
}

}  // namespace
}  // namespace dori_launcher::testing
