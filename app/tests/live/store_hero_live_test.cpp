// The Featured tab's hero card in the launcher's real window on an X server
// (run under Xvfb), driven with xdotool: the card moves to the next pair by
// itself, a click on the third thumbnail marks it, a narrow window hides
// the thumbnails and "Shop the collection" opens the Wings tab.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "dori/core/data/catalog/catalog.hpp"
#include "dori/core/env.hpp"
#include "dori/core/json.hpp"
#include "dori/launcher/screens/store/view/hero.hpp"
#include "dori/launcher/screens/store/view/page.hpp"
#include "live/live_shell.hpp"

namespace dori_launcher::testing {
namespace {

namespace view = screens::store::view;

// The hero card on the shown Store page, with its state.
std::shared_ptr<view::HeroState> shown_hero(Ui& u) {
  const std::vector<NodeId> pages = u.children(content_host());
  if (pages.empty() || !u.has_class(pages.back(), "store-page")) return nullptr;
  for (const NodeId card : u.lookup_all(pages.back(), ".store-hero")) {
    if (auto state = u.data_of<view::HeroState>(card)) return state;
  }
  return nullptr;
}

bool marked(Ui& u, NodeId tile) {
  const auto* n = u.node(tile);
  return n && n->inline_style && n->inline_style->ends_with("-fx-border-color: -dori-text;");
}

TEST(LiveStoreHero, RotatesMarksAClickedThumbnailNarrowsAndShops) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  ProbePort probe;
  LiveShell shell(probe.address());
  shell.world().server.route("GET", "/v1/store/wallet", dori::testsupport::Reply::json(R"({"balance":0,"owned":[]})"));
  shell.world().server.route("GET", "/v1/discord/status", dori::testsupport::Reply::json(R"({"linked":false})"));
  shell.run([&](const dori_ui::app::Wake& wake, const std::string& window) {
    xdotool({"windowsize", window, "1500", "980"});
    std::optional<dori_core::Env> env;
    ASSERT_TRUE(on_ui(wake, [&](Ui&) {
      sign_in_steve();
      view::page_state() = view::PageState{};
      env = app::app()->env();
    }));
    install_sky_six(*env);
    ASSERT_TRUE(on_ui(wake, [](Ui& u) { app::app()->navigate(u, "store"); }));

    std::shared_ptr<view::HeroState> hero;
    ASSERT_TRUE(until_on_ui(wake, [&](Ui& u) { return (hero = shown_hero(u)) != nullptr; })) << "no hero card";
    ASSERT_TRUE(until_on_ui(wake, [&](Ui&) { return hero->index == 1; })) << "the card never moved on";

    click_at_rest(wake, window, [&](Ui&) { return hero->thumbnails.at(2); });
    ASSERT_TRUE(until_on_ui(wake, [&](Ui& u) {
      return hero->index >= 2 && marked(u, hero->thumbnails.at(2)) == (hero->index == 2);
    }));
    EXPECT_TRUE(on_ui(wake, [&](Ui& u) {
      // The click selected the third pair; a rotation since may have moved on.
      EXPECT_FALSE(marked(u, hero->thumbnails.at(0)));
      EXPECT_FALSE(marked(u, hero->thumbnails.at(1)));
    }));

    xdotool({"windowsize", window, "820", "700"});
    ASSERT_TRUE(until_on_ui(wake, [&](Ui& u) {
      const auto* root = u.node(hero->root);
      return root && root->width <= 860 && !u.node(u.children(hero->root).at(2))->visible;
    })) << "the thumbnails stayed on a narrow card";
    xdotool({"windowsize", window, "1500", "980"});
    ASSERT_TRUE(until_on_ui(wake, [&](Ui& u) {
      const auto* root = u.node(hero->root);
      return root && root->width > 860 && u.node(u.children(hero->root).at(2))->visible;
    })) << "the thumbnails never came back";

    click_at_rest(wake, window, [&](Ui& u) { return find_text(u, hero->root, "Shop the collection").value_or(NodeId{}); });
    ASSERT_TRUE(until_on_ui(wake, [](Ui&) { return view::page_state().tab == 1; })) << "Wings never opened";
  });
}

}  // namespace
}  // namespace dori_launcher::testing
