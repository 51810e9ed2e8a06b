// The Store in the launcher's real window on an X server (run under Xvfb),
// driven with xdotool: the rail's Store item opens the page; in a narrow
// window the wheel over the tab strip moves the tabs and not the page; the
// pointer on a catalogue tile fades its "Try on" hint in, a click on the
// tile opens its item page and "Store" leads back to where the page was
// scrolled, a bundle card's click opens the bundle, and "Buy bundle" on the
// Bundles tab's bundle buys it from the loopback service.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "dori/core/data/catalog/catalog.hpp"
#include "dori/core/env.hpp"
#include "dori/core/json.hpp"
#include "dori/launcher/screens/store/view/page.hpp"
#include "dori/launcher/shell/nav_rail.hpp"
#include "dori/launcher/widgets/scroll_hold.hpp"
#include "dori/ui/node/kind.hpp"
#include "live/live_shell.hpp"

namespace dori_launcher::testing {
namespace {

namespace view = screens::store::view;

// The Store page's tab strip and its content pane; none off the Store.
struct StoreParts {
  NodeId strip;
  NodeId content;
};
std::optional<StoreParts> store_parts(Ui& u) {
  const std::vector<NodeId> pages = u.children(content_host());
  if (pages.empty() || !u.has_class(pages.back(), "store-page")) return std::nullopt;
  const std::vector<NodeId> parts = u.children(pages.back());
  return StoreParts{u.children(parts.at(0)).at(1), parts.at(1)};
}

double h_value(Ui& u, NodeId pane) { return u.node(pane)->kind.get<dori_ui::node::ScrollPaneData>()->h_value; }
double v_value(Ui& u, NodeId pane) { return u.node(pane)->kind.get<dori_ui::node::ScrollPaneData>()->v_value; }

// The service of a linked player with that wallet and the bundle "duo" of
// wings "a" and "b" at 1,800.
void duo_bundle_service(dori::testsupport::FixtureServer& server, const char* wallet) {
  server.route("GET", "/v1/store/wallet", dori::testsupport::Reply::json(wallet));
  server.route("GET", "/v1/discord/status", dori::testsupport::Reply::json(R"({"linked":true})"));
  server.route("GET", "/v1/store/catalog", dori::testsupport::Reply::json(R"({"bundles":[{"id":"duo","name":"Duo set",
      "description":"Both wings","items":["wings_a","wings_b"],"price":1800}]})"));
}

// A signed-in player, the Store's state reset, and wings "a" and "b" and the
// aura "frost" in the cosmetics catalogue, written off the UI thread as the
// catalogue refresh writes it; then the Store.
void open_store_with_two_wings(const dori_ui::app::Wake& wake) {
  std::optional<dori_core::Env> env;
  ASSERT_TRUE(on_ui(wake, [&](Ui&) {
    sign_in_steve();
    view::page_state() = view::PageState{};
    env = app::app()->env();
  }));
  dori_core::data::catalog::install(*env, dori_core::Json::parse(R"({"items":[
      {"id":"wings_a","type":"wings","name":"Ember","price":1200,"inStore":true},
      {"id":"wings_b","type":"wings","name":"Frost","price":1200,"inStore":true},
      {"id":"aura_frost","type":"aura","name":"Glow","price":900,"inStore":true}]})"));
  ASSERT_TRUE(on_ui(wake, [](Ui& u) { app::app()->navigate(u, "store"); }));
}

TEST(LiveStore, TheRailOpensTheStoreAndTheWheelMovesOnlyTheTabs) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  ProbePort probe;
  LiveShell shell(probe.address());
  shell.world().server.route("GET", "/v1/store/wallet", dori::testsupport::Reply::json(R"({"balance":0,"owned":[]})"));
  shell.world().server.route("GET", "/v1/discord/status", dori::testsupport::Reply::json(R"({"linked":false})"));
  shell.run([&](const dori_ui::app::Wake& wake, const std::string& window) {
    ASSERT_TRUE(on_ui(wake, [](Ui&) {
      sign_in_steve();
      view::page_state() = view::PageState{};
    }));
    click_at_rest(wake, window, [](Ui&) {
      for (const auto& item : app::app()->shell_handles().rail->items()) {
        if (item.page == "store") return item.button;
      }
      return NodeId{};
    });
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) { return store_parts(u).has_value(); })) << "the Store never showed";

    xdotool({"windowsize", window, "820", "700"});
    StoreParts parts{};
    dori_ui::ui::Bounds tab{};
    ASSERT_TRUE(until_on_ui(wake, [&](Ui& u) {
      if (finite_motion_under(u, app::app()->shell_handles().window_root)) return false;
      const auto found = store_parts(u);
      if (!found) return false;
      parts = *found;
      const dori_ui::node::Node* n = u.node(parts.strip);
      const auto* data = n->kind.get<dori_ui::node::ScrollPaneData>();
      tab = u.bounds_in_scene(u.lookup_all(parts.strip, ".store-tab").at(1));
      return data && data->content_width > data->viewport_width + 2;
    })) << "the tabs never overflowed the narrow header";
    const long x = std::lround(tab.x + 4);
    const long y = std::lround(tab.y + tab.height / 2);
    xdotool({"mousemove", "--window", window, std::to_string(x), std::to_string(y)});
    // Button 5 is a wheel step down.
    xdotool({"click", "--repeat", "3", "5"});
    ASSERT_TRUE(until_on_ui(wake, [&](Ui& u) { return h_value(u, parts.strip) > 0; })) << "the tabs did not move";
    EXPECT_TRUE(on_ui(wake, [&](Ui& u) { EXPECT_EQ(v_value(u, parts.content), 0) << "the page scrolled"; }));
  });
}


// The aura's tile on the Store.
std::optional<NodeId> glow_tile(Ui& u) {
  const auto parts = store_parts(u);
  if (!parts) return std::nullopt;
  for (const NodeId tile : u.lookup_all(parts->content, ".tile")) {
    if (find_text(u, tile, "Glow")) return tile;
  }
  return std::nullopt;
}

TEST(LiveStore, ATileFadesItsHintInOpensItsPageAndABundleCardOpensTheBundle) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  ProbePort probe;
  LiveShell shell(probe.address());
  auto& server = shell.world().server;
  duo_bundle_service(server, R"({"balance":0,"owned":[]})");
  shell.run([&](const dori_ui::app::Wake& wake, const std::string& window) {
    xdotool({"windowsize", window, "1500", "980"});
    open_store_with_two_wings(wake);
    if (::testing::Test::HasFatalFailure()) return;
    NodeId tile;
    const char* seen = "nothing";  // at the last look
    ASSERT_TRUE(until_on_ui(wake, [&](Ui& u) {
      const auto parts = store_parts(u);
      seen = finite_motion_under(u, app::app()->shell_handles().window_root) ? "the window still moving"
             : !parts                                                          ? "no Store page"
             : u.lookup_all(parts->content, ".card-hover").empty()            ? "no bundle card"
                                                                               : "";
      if (*seen != '\0') return false;
      const std::optional<NodeId> found = glow_tile(u);
      if (!found) {
        seen = "no tile of the aura";
        return false;
      }
      tile = *found;
      return true;
    })) << "the Daily picks and the bundles never showed: " << seen;
    // The hero card stands above the tiles: the page is scrolled to them,
    // the pointer away from them (an earlier test may have left it where a
    // tile comes to stand, lifted under it).
    xdotool({"mousemove", "--window", window, "5", "5"});
    ASSERT_TRUE(on_ui(wake, [&](Ui& u) { scroll_to(u, tile); }));
    dori_ui::ui::Bounds b{};
    double scrolled = 0;
    ASSERT_TRUE(until_on_ui(wake, [&](Ui& u) {
      if (finite_motion_under(u, app::app()->shell_handles().window_root)) return false;
      if ((u.node(tile)->state & dori_ui::node::kHover) != 0) return false;
      b = u.bounds_in_scene(tile);
      scrolled = widgets::scroll_offset(u, store_parts(u)->content).first;
      return true;
    }));
    ASSERT_GT(scrolled, 100) << "the tile was not below the hero";
    xdotool({"mousemove", "--window", window, std::to_string(std::lround(b.x + b.width / 2)),
             std::to_string(std::lround(b.y + b.height / 2))});
    ASSERT_TRUE(until_on_ui(wake, [&](Ui& u) {
      const auto hint = find_text(u, tile, "Try on");
      return hint && u.node(*hint)->opacity == 1;
    })) << "the hint never faded in";

    // The click lands on the hint too: it leaves the pointer to the tile.
    click_at_rest(wake, window, [](Ui& u) { return glow_tile(u).value_or(NodeId{}); });
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) {
      const auto pages = u.children(content_host());
      return !pages.empty() && !u.has_class(pages.back(), "store-page") && find_text(u, pages.back(), "Auras") &&
             find_text(u, pages.back(), "Glow");
    })) << "the aura's page never opened";
    click_at_rest(wake, window, [](Ui& u) {
      const auto pages = u.children(content_host());
      return pages.empty() ? NodeId{} : find_text(u, pages.back(), "Store").value_or(NodeId{});
    });
    // Back on the Store the page stands where the player left it, the tile
    // where it was and the bundle card in view, while the content fills in.
    ASSERT_TRUE(until_on_ui(wake, [&](Ui& u) {
      if (finite_motion_under(u, app::app()->shell_handles().window_root)) return false;
      const auto parts = store_parts(u);
      const auto found = glow_tile(u);
      if (!parts || !found || u.lookup_all(parts->content, ".card-hover").empty()) return false;
      const auto card = u.bounds_in_scene(u.lookup_all(parts->content, ".card-hover").front());
      const auto view = u.bounds_in_scene(parts->content);
      return std::abs(widgets::scroll_offset(u, parts->content).first - scrolled) < 0.5 &&
             std::abs(u.bounds_in_scene(*found).y - b.y) < 0.5 && card.y >= view.y &&
             card.y + card.height <= view.y + view.height;
    })) << "\"Store\" did not lead back to where the player was";
    click_at_rest(wake, window, [](Ui& u) {
      const auto parts = store_parts(u);
      return parts ? u.lookup_all(parts->content, ".card-hover").front() : NodeId{};
    });
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) {
      return view::page_state().open_bundle == std::optional<std::string>("duo") && store_parts(u).has_value() &&
             u.lookup_all(store_parts(u)->content, ".card-hover").empty();
    })) << "the Store was not rebuilt with the bundle open";
  });
}

TEST(LiveStore, TheBundlesTabOpensABundleAndBuysIt) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  ProbePort probe;
  LiveShell shell(probe.address());
  auto& server = shell.world().server;
  duo_bundle_service(server, R"({"balance":5000,"owned":[]})");
  const char* bought = R"({"balance":3200,"owned":["wings_a","wings_b"]})";
  server.route("POST", "/v1/store/buy", [&server, bought](const dori::testsupport::RecordedRequest&) {
    server.route("GET", "/v1/store/wallet", dori::testsupport::Reply::json(bought));
    return dori::testsupport::Reply::json(bought);
  });
  shell.run([&](const dori_ui::app::Wake& wake, const std::string& window) {
    xdotool({"windowsize", window, "1500", "980"});
    open_store_with_two_wings(wake);
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) { return store_parts(u).has_value(); })) << "the Store never showed";
    const auto at_rest = [](Ui& u) { return !finite_motion_under(u, app::app()->shell_handles().window_root); };
    click_at_rest(wake, window, [](Ui& u) {
      const auto parts = store_parts(u);
      return parts ? u.lookup_all(parts->strip, ".store-tab").at(view::kBundlesTab) : NodeId{};
    });
    ASSERT_TRUE(until_on_ui(wake, [&](Ui& u) {
      const auto parts = store_parts(u);
      return at_rest(u) && parts && view::page_state().tab == view::kBundlesTab &&
             !u.lookup_all(parts->content, ".card-hover").empty();
    })) << "the Bundles tab never showed its card";
    click_at_rest(wake, window, [](Ui& u) {
      const auto parts = store_parts(u);
      return parts ? u.lookup_all(parts->content, ".card-hover").front() : NodeId{};
    });
    ASSERT_TRUE(until_on_ui(wake, [&](Ui& u) {
      const auto parts = store_parts(u);
      return at_rest(u) && parts && !u.lookup_all(parts->content, ".buy-button").empty();
    })) << "the bundle's page never showed";
    click_at_rest(wake, window, [](Ui& u) {
      const auto parts = store_parts(u);
      return parts ? u.lookup_all(parts->content, ".buy-button").front() : NodeId{};
    });
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) {
      const auto parts = store_parts(u);
      if (!parts) return false;
      const auto buttons = u.lookup_all(parts->content, ".buy-button");
      return !buttons.empty() && u.text(buttons.front()) == "Owned";
    })) << "the button never read Owned";
  });
  std::size_t buys = 0;
  for (const auto& r : server.requests()) buys += r.path == "/v1/store/buy" ? 1 : 0;
  EXPECT_EQ(buys, 1u);
}

}  // namespace
}  // namespace dori_launcher::testing
