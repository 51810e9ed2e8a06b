/*
 * Checks that an icon pane shows the logo from its first moment and swaps it for a fetched picture
 * only if the fetch and the decoding succeed. The fetch is a background job whose result reaches
 * the pane while the test pumps the UI. Tests therefore note the last job id before building
 * panes, then wait until no later job is open. A pane may be destroyed in between, and its late
 * answer must do no harm.
 */
#include "dori/launcher/screens/profile/packs/icon_view.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "dori/launcher/common/res.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/testsupport/fixture_server.hpp"
#include "packs_fixture.hpp"
#include "dori/ui/node/node.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::instance::packs {
namespace {

using dori::testsupport::Reply;
using dori_ui::node::NodeId;
using dori_ui::ui::Ui;

// Works only on a pane whose first child is an image view. Call it again after pumping, as the
// view's picture may have been replaced.
const dori_ui::image::Image& picture_of(const Ui& ui, NodeId pane) {
  const NodeId view = ui.children(pane).at(0);
  return *ui.node(view)->kind.get<dori_ui::node::ImageViewData>()->image;
}

TEST(IconView, LogoSizedStackPaneAndNoTaskWithoutAnAddress) {
  Ui ui;
  // An address of blanks and tabs counts as none at all.
  for (const auto& url : {std::optional<std::string>(), std::optional<std::string>("  \t")}) {
    // Taken before the pane is built: an unchanged id at the end proves that no background job was
    // started.
    const auto job = widgets::completions::last_id();
    const NodeId pane = icon_view(ui, 40, url);
    const auto* node = ui.node(pane);
    EXPECT_EQ(node->type_name, "StackPane");
    EXPECT_EQ(node->classes, std::vector<std::string>{"instance-icon-custom"});
    EXPECT_EQ(node->min_width, 40);
    EXPECT_EQ(node->pref_height, 40);
    ASSERT_EQ(ui.children(pane).size(), 1u);
    const auto* view = ui.node(ui.children(pane)[0])->kind.get<dori_ui::node::ImageViewData>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->fit_width, 40);
    EXPECT_EQ(view->fit_height, 40);
    EXPECT_TRUE(view->preserve_ratio);
    EXPECT_EQ(picture_of(ui, pane).width(), res::image("logo.png", 40, 40)->width());
    EXPECT_EQ(widgets::completions::last_id(), job);
  }
}

TEST(IconView, TheFetchedPictureReplacesTheLogoAndFailuresKeepIt) {
  dori::testsupport::FixtureServer server;
  const auto logo = *res::asset_bytes("logo.png");
  // The logo's own bytes serve as the remote picture. Decoded whole, they differ in width from the
  // placeholder, which is the logo made for a 24 px view.
  Reply png = Reply::text(std::string(reinterpret_cast<const char*>(logo.data()), logo.size()));
  png.content_type = "image/png";
  server.route("GET", "/icon.png", png);
  server.route("GET", "/text", Reply::text("not a picture"));
  Reply slow = png;
  // The delay keeps this answer on its way until after the pane has been destroyed.
  slow.delay = std::chrono::milliseconds(200);
  server.route("GET", "/slow.png", slow);

  Ui ui;
  const auto job = widgets::completions::last_id();
  const NodeId loaded = icon_view(ui, 24, server.url("/icon.png"));
  const NodeId text = icon_view(ui, 24, server.url("/text"));
  // No route is set for this path, so the fetch itself fails, whereas "/text" answers with bytes
  // that don't decode.
  const NodeId missing = icon_view(ui, 24, server.url("/missing.png"));
  const NodeId closed = icon_view(ui, 24, server.url("/slow.png"));
  ui.destroy(closed);  // the page went away while the icon loads
  // Read before the first pump, while the pane still shows the logo.
  const double placeholder = picture_of(ui, loaded).width();
  packs_test::pump_until(ui, [&] { return widgets::completions::waiting_after(job) == 0; });

  // The whole picture, fitted by the view.
  EXPECT_EQ(picture_of(ui, loaded).width(), dori_ui::image::decode(logo, dori_canvas::codec::kOwnPicture)->width());
  // Guards the check above: with equal widths it would pass even if nothing had been swapped.
  EXPECT_NE(picture_of(ui, loaded).width(), placeholder);
  EXPECT_EQ(picture_of(ui, text).width(), placeholder);
  EXPECT_EQ(picture_of(ui, missing).width(), placeholder);
  EXPECT_FALSE(ui.live(closed));
}

}  // namespace
}  // namespace dori_launcher::screens::instance::packs
