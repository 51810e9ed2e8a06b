#pragma once
// The Store page's test world: the main window's shell headless at
// 1240 x 790, a signed-in player, the launcher's own service on the loopback
// fixture server and cosmetics made here; and the helpers the Store's tests
// share.

#include <gtest/gtest.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>
#include "dori/canvas/gfx/image.hpp"
#include "dori/core/data/catalog/catalog.hpp"
#include "dori/core/json.hpp"
#include "dori/core/settings/json_file.hpp"
#include "dori/guards.hpp"
#include "dori/launcher/screens/locker/view.hpp"
#include "dori/launcher/screens/store/grid.hpp"
#include "dori/launcher/screens/store/view/banner.hpp"
#include "dori/launcher/screens/store/view/daily_picks.hpp"
#include "dori/launcher/screens/store/view/featured_rows.hpp"
#include "dori/launcher/screens/store/view/kind_lists.hpp"
#include "dori/launcher/screens/store/view/page.hpp"
#include "dori/launcher/screens/store/view/tiles.hpp"
#include "dori/launcher/screens/store/item_pages.hpp"
#include "dori/net/core/context.hpp"
#include "dori/net/social/api.hpp"
#include "dori/net/social/store.hpp"
#include "dori/testsupport/executables.hpp"
#include "dori/testsupport/fake_clock.hpp"
#include "dori/testsupport/scoped_env.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/ui/clipboard.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/event/routing.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"
#include "paint/paint_fixture.hpp"
#include "start/describe_fixture.hpp"
#include "start/held_replies.hpp"
#include "start/shell_fixture.hpp"
#include "start/worn_read.hpp"

namespace dori_launcher::testing {
namespace store_fixture {

namespace view = screens::store::view;
namespace social_store = dori_net::social::store;
using dori::testsupport::RecordedRequest;
using dori::testsupport::Reply;
using dori_core::Json;
using dori_ui::node::NodeId;
using dori_ui::ui::Ui;

constexpr const char* kWallet = R"({"balance":120,"owned":[]})";

struct StoreWorld {
  BuiltShell shell;

  // Scripted, motion is reduced: grids are whole in the build. Without
  // `catalogue_read`, the first visit reads the cosmetics catalogue.
  explicit StoreWorld(bool scripted = true, bool catalogue_read = true) : shell(scripted) {
    // The page state and the linked flag last the whole run.
    view::page_state() = view::PageState{};
    view::discord_linked() = false;
    shell.app->net()->core->token->set("session-1");
    server().route("GET", "/v1/store/wallet", Reply::json(kWallet));
    server().route("GET", "/v1/store/catalog", Reply::json(R"({"items":[]})"));
    server().route("GET", "/v1/discord/status", Reply::json(R"({"linked":false})"));
    shell.sign_in();
    // The cosmetics catalogue in memory, as after the first visit: the
    // Featured tab builds at once.
    if (!catalogue_read) return;
    screens::locker::view::load_catalogue(ui(), NodeId{}, [](Ui&, NodeId) {});
    EXPECT_TRUE(shell.world.pulse_until([&] { return screens::locker::view::catalogue_ready(shell.app->env()); }));
  }
  ~StoreWorld() {
    // A prefetch of this test never runs into the next one's.
    EXPECT_TRUE(StartWorld::wait_for([] { return !view::catalog_prefetch_running(); }));
  }

  // Makes `catalogue` the world's cosmetics catalogue on disk as well as in
  // memory: the cache is filled again whenever anything reads it for another
  // data folder (an earlier test's worker still finishing), and that fill
  // reads the file, so a catalogue only in memory could go in mid-test.
  void use_catalogue(const Json& catalogue) {
    const dori::thread::AllowBlocking allow;
    const dori_core::Env& env = shell.app->env();
    dori::testsupport::write_file(env.data_dir / "cache" / "cosmetics" / "launcher-catalog.json", catalogue.dump());
    dori_core::data::catalog::install(env, catalogue);
  }

  Ui& ui() { return shell.ui(); }
  dori::testsupport::FixtureServer& server() { return shell.world.server; }
  social_store::StoreState& store() { return *shell.app->net()->store; }
  void read_worn() { testing::read_worn(shell); }

  NodeId open(std::string_view name = "store") {
    shell.app->navigate(ui(), name);
    EXPECT_TRUE(shell.settle_motion());
    ui().layout();
    return page();
  }
  void settle() {
    EXPECT_TRUE(shell.settle_motion());
    ui().layout();
  }
  NodeId page() { return shell.shown_page(); }
  NodeId header() { return ui().children(page()).at(0); }
  std::vector<std::string> texts_of(const std::string& selector) {
    std::vector<std::string> out;
    for (const NodeId n : ui().lookup_all(page(), selector)) out.push_back(ui().text(n));
    return out;
  }
  // The icon buttons of the header by tooltip.
  std::vector<std::string> tooltips() {
    std::vector<std::string> out;
    for (const NodeId n : ui().lookup_all(header(), ".icon-only")) {
      const auto& tip = ui().node(n)->tooltip;
      out.push_back(tip && tip->text ? *tip->text : "");
    }
    return out;
  }
  NodeId heart() {
    for (const NodeId n : ui().lookup_all(header(), ".icon-only")) {
      const auto& tip = ui().node(n)->tooltip;
      if (tip && tip->text && *tip->text == "Wishlist") return n;
    }
    return NodeId{};
  }
  void wish(std::vector<std::string> ids) {
    auto list = dori_net::social::wishlist::load(store());
    list->items = std::move(ids);
  }
  void click(NodeId node) {
    ui().layout();
    const auto b = ui().bounds_in_scene(node);
    dori_ui::event::handle_pointer_moved(ui(), shell.handles.window, std::pair{b.x + b.width / 2, b.y + b.height / 2});
    dori_ui::event::handle_pointer_button(ui(), shell.handles.window, dori_ui::event::MouseButton::Primary, true, {});
    dori_ui::event::handle_pointer_button(ui(), shell.handles.window, dori_ui::event::MouseButton::Primary, false, {});
  }
  std::optional<NodeId> find(const std::string& text) { return shell.find_text(page(), text); }
};

// The stroke colour of the first icon under the node.
inline std::optional<dori_ui::color::Color> icon_colour(Ui& ui, NodeId node) {
  for (const NodeId path : ui.lookup_all(node, "SVGPath")) {
    const auto& stroke = ui.node(path)->style.get().stroke;
    if (stroke && *stroke) return std::get<dori_ui::color::Color>(**stroke);
  }
  return std::nullopt;
}

// The node's picture at scale 1, 8 px beside it and `top`, `bottom` px above
// and below, against the golden picture.
inline bool picture_matches(StoreWorld& w, NodeId node, int top, int bottom, const char* golden) {
  w.ui().set_fixed_clock(0);
  const auto picture = dori_ui::testing::paint_surface(w.ui(), w.shell.handles.window)->snapshot();
  const auto b = w.ui().bounds_in_scene(node);
  return dori_ui::testing::matches_golden(dori_ui::testing::crop(picture, static_cast<int>(b.x) - 8, static_cast<int>(b.y) - top,
                                               static_cast<int>(b.width) + 16, static_cast<int>(b.height) + top + bottom),
                                          golden);
}

// A catalogue tile's name line.
inline std::string tile_name(Ui& ui, NodeId tile) {
  const auto names = ui.lookup_all(tile, ".t-strong");
  return names.empty() ? "" : ui.text(names.front());
}

inline std::string inline_style(Ui& ui, NodeId node) {
  const auto* n = ui.node(node);
  return n && n->inline_style ? *n->inline_style : "";
}

// {"bundles": [...]} of bundles of wings a and b at these prices.
inline std::string bundles_reply(std::vector<int> prices) {
  Json reply{{"bundles", Json::array()}};
  for (std::size_t i = 0; i < prices.size(); ++i) {
    reply["bundles"].push_back({{"id", "b" + std::to_string(i)}, {"name", "Set " + std::to_string(i)},
                                {"items", {"wings_a", "wings_b"}}, {"price", prices[i]}});
  }
  return reply.dump();
}

// Wings "a" and "b" of "duo", "c" alone in "solo", priced 1200 each.
inline Json wings_catalogue() {
  return Json::parse(R"({"items":[
      {"id":"wings_a","type":"wings","name":"A","collection":"duo","price":1200,"inStore":true},
      {"id":"wings_b","type":"wings","name":"B","collection":"duo","price":1200,"inStore":true},
      {"id":"wings_c","type":"wings","name":"C","collection":"solo","price":1200,"inStore":true}],
    "collections":[{"id":"duo","name":"Duo","description":"Two of a kind"},{"id":"solo","name":"Solo"}]})");
}

// Every kind the Featured rows show: three store wings, seven of the
// built-in auras in the store and one not, two emotes and a cloak.
inline Json kinds_catalogue() {
  Json catalog = wings_catalogue();
  const char* auras[] = {"frost", "void", "storm", "matrix", "inferno", "bloom", "heartbeat"};
  for (int i = 0; i < 7; ++i) {
    catalog["items"].push_back({{"id", std::string("aura_") + auras[i]}, {"type", "aura"},
                                {"name", "Aura " + std::to_string(i + 1)}, {"accent", "#5aa9ff"}, {"price", 900},
                                {"inStore", true}});
  }
  catalog["items"].push_back({{"id", "aura_aurora"}, {"type", "aura"}, {"name", "Off"}, {"inStore", false}});
  catalog["items"].push_back({{"id", "emote_wave"}, {"type", "emote"}, {"name", "Wave"}, {"price", 300}, {"inStore", true}});
  catalog["items"].push_back({{"id", "emote_bow"}, {"type", "emote"}, {"name", "Bow"}, {"price", 300}, {"inStore", true}});
  catalog["items"].push_back({{"id", "cape_x"}, {"type", "cape"}, {"name", "Ember"}, {"price", 700}, {"inStore", true}});
  return catalog;
}

struct FeaturedWorld : StoreWorld {
  FeaturedWorld() { use_catalogue(kinds_catalogue()); }
  NodeId content() {
    const NodeId scroll = ui().children(page()).at(1);
    return *ui().node(scroll)->kind.get<dori_ui::node::ScrollPaneData>()->content;
  }
  // A box of the shown page that only the call fills.
  NodeId rows() {
    const NodeId box = ui().vbox({}, 26);
    ui().insert_child(content(), Ui::kEnd, box);
    view::KindLists lists;
    view::featured_rows(ui(), box, lists);
    EXPECT_TRUE(shell.world.pulse_until([&] { return !testing::any_finite_motion(ui()); }));
    ui().layout();
    return box;
  }
  // Scrolls the page so that the node's top is in view.
  void reveal(NodeId node) {
    ui().layout();
    const NodeId scroll = ui().children(page()).at(1);
    const auto& data = *ui().node(scroll)->kind.get<dori_ui::node::ScrollPaneData>();
    const double top = ui().bounds_in_scene(node).y - ui().bounds_in_scene(content()).y;
    const double range = data.content_height - data.viewport_height;
    if (range > 0) ui().set_vvalue(scroll, std::clamp(top / range, 0.0, 1.0));
    ui().layout();
  }
  void click_in_view(NodeId node) {
    reveal(node);
    click(node);
  }
  // The section of that title under the node.
  std::optional<NodeId> section_of(NodeId root, const std::string& title) {
    const auto label = shell.find_text(root, title);
    if (!label) return std::nullopt;
    return ui().node(*ui().node(*label)->parent)->parent;
  }
};

}  // namespace store_fixture
}  // namespace dori_launcher::testing
