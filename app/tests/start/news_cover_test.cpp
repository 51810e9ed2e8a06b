// Home's news cover: its tree and texts, and its picture served by the
// loopback service arriving from a background task without holding up the
// other pictures.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "dori/launcher/common/res.hpp"
#include "dori/launcher/screens/home/news.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/ui/image.hpp"
#include "start/describe_fixture.hpp"
#include "start/shell_fixture.hpp"
#include "zone_guard.hpp"

namespace dori_launcher::screens::home::news {
namespace {

using dori::testsupport::Reply;
using dori_core::Json;
using dori_ui::node::NodeId;
using dori_ui::ui::Ui;
using testing::BuiltShell;
using testing::describe_subtree;
using testing::expect_description;
using testing::ZoneGuard;

// 2025-03-07 12:00 UTC: always a week or more ago.
constexpr std::int64_t kSeventhOfMarch = 1'741'348'800'000;
// Thirty-two hex digits and ".png" is the form of name that the picture tests here get requested
// from the service. A name of another shape can be refused before any request, as the
// "../secrets.png" case below shows.
const std::string kPictureName = std::string(32, 'c') + ".png";

// Gives "" both for a node that is gone and for one without an inline style, so an expected ""
// can't tell the two apart.
std::string inline_style(Ui& ui, NodeId node) {
  const dori_ui::node::Node* n = ui.node(node);
  return n && n->inline_style ? *n->inline_style : "";
}

// A 64 x 32 picture as a PNG file: left half red, right half blue.
std::string png_bytes() {
  std::vector<std::uint32_t> pixels(64 * 32);
  // The pixels run row by row, so i % 64 is the column: i = 100 is column 36 of the second row,
  // and blue. The values are ARGB with full alpha.
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = i % 64 < 32 ? 0xFFFF0000u : 0xFF0000FFu;
  const auto png = dori_ui::image::Image::from_argb(64, 32, pixels)->encode_png();
  // Built from the iterator range because PNG data holds zero bytes, at which a C string would
  // end.
  return std::string(png->begin(), png->end());
}

// The zone is declared before the shell, so UTC is in force while the shell is built and until it
// is gone. The date texts expected below depend on it.
struct CoverWorld {
  ZoneGuard zone{"UTC0"};
  BuiltShell shell{true};
  Ui& ui() { return shell.ui(); }

  // The cover alone in a 400 x 240 window, laid out.
  NodeId show(const Json& post) {
    // Each call opens one more window and leaves the earlier ones open, so the newest cover's
    // window is the last in the list.
    const NodeId tile = cover(ui(), post);
    const NodeId root = ui().stack_pane({tile});
    ui().add_class(root, "root");
    dori_ui::ui::WindowSpec spec;
    spec.width = 400;
    spec.height = 240;
    ui().open_window(spec, root);
    // Without this layout the picture layer has no size yet, and the picture is cut and fitted to
    // that size.
    ui().layout();
    return tile;
  }
  // The tile's picture layer.
  NodeId layer(NodeId tile) { return ui().children(tile).at(0); }
};

TEST(NewsCover, TreeAndTextsOfAPostWithoutPicture) {
  CoverWorld w;
  const NodeId tile = w.show(Json{{"id", "spring"},
                                  {"published", true},
                                  {"accent", "#3A7bd5"},
                                  {"tag", "Update"},
                                  {"title", "The spring drop is live, with twelve new capes"},
                                  {"publishedAt", kSeventhOfMarch}});
  expect_description(describe_subtree(w.ui(), tile), "news_cover_spring");
  // The post names no cover, so the layer holds its gradient and nothing is added to it later.
  EXPECT_EQ(w.ui().children(w.layer(tile)).size(), 1u) << "the gradient only";
}

TEST(NewsCover, AccentTagDateAndTitleFallBacks) {
  // The gradient expected when the post's accent can't be used: the same stops as with an accent,
  // but derived from the theme's -dori-accent-start. Such a post also leaves the tag without an
  // inline style.
  const std::string plain =
      "-fx-background-color: radial-gradient(center 80% 10%, radius 90%, derive(-dori-accent-start, 10%) 0%, "
      "transparent 70%), linear-gradient(to bottom right, derive(-dori-accent-start, -35%), "
      "derive(-dori-accent-start, -82%));";
  // An accent counts when it is a hash and six hex digits, and it goes into the styles with its
  // letters' case unchanged. A blank or non-text tag becomes "News", and a missing, negative or
  // fractional time becomes "Draft".
  const struct {
    const char* name;
    Json post;
    std::vector<std::string> texts;  // tag, date, title
    std::string gradient;
    std::string tag_style;
  } cases[] = {
      {"valid accent",
       Json{{"accent", "#3A7bd5"}, {"tag", "Update"}, {"title", "T"}, {"publishedAt", kSeventhOfMarch}},
       {"Update", "7 Mar 2025", "T"},
       "-fx-background-color: radial-gradient(center 80% 10%, radius 90%, derive(#3A7bd5, 10%) 0%, transparent 70%), "
       "linear-gradient(to bottom right, derive(#3A7bd5, -35%), derive(#3A7bd5, -82%));",
       "-fx-background-color: derive(#3A7bd5, -55%); -fx-text-fill: derive(#3A7bd5, 45%);"},
      {"one digit short, blank tag, no time",
       Json{{"accent", "#3A7bd"}, {"tag", "   "}, {"title", "T"}},
       {"News", "Draft", "T"},
       plain,
       ""},
      {"letter beyond f, tag not text, negative time, title not text",
       Json{{"accent", "#3A7bg5"}, {"tag", 5}, {"title", 7}, {"publishedAt", -20}},
       {"News", "Draft", ""},
       plain,
       ""},
      {"no hash, fraction time", Json{{"accent", "3A7bd5"}, {"publishedAt", 1.5e12}}, {"News", "Draft", ""}, plain, ""},
      {"not an object", Json::array(), {"News", "Draft", ""}, plain, ""},
  };
  CoverWorld w;
  for (const auto& c : cases) {
    // No window is needed here: the texts and inline styles are read straight from the tree,
    // before any layout.
    const NodeId tile = cover(w.ui(), c.post);
    const std::vector<NodeId> layers = w.ui().children(tile);
    // From back to front these are the picture layer, the dark shade and the text column. The
    // check ends the test, since the indexes below would otherwise read past the end.
    ASSERT_EQ(layers.size(), 3u) << c.name;
    const NodeId column = layers[2];
    const NodeId meta = w.ui().children(column).at(0);
    const NodeId tag = w.ui().children(meta).at(0);
    const NodeId date = w.ui().children(meta).at(1);
    const NodeId title = w.ui().children(column).at(1);
    EXPECT_EQ((std::vector<std::string>{w.ui().text(tag), w.ui().text(date), w.ui().text(title)}), c.texts) << c.name;
    EXPECT_EQ(inline_style(w.ui(), w.ui().children(layers[0]).at(0)), c.gradient) << c.name;
    EXPECT_EQ(inline_style(w.ui(), tag), c.tag_style) << c.name;
    EXPECT_EQ(inline_style(w.ui(), layers[1]),
              "-fx-background-color: linear-gradient(to top, rgba(11,11,14,0.96) 12%, rgba(11,11,14,0) 70%); "
              "-fx-background-radius: 14;");
    w.ui().destroy(tile);
  }
  EXPECT_TRUE(w.shell.world.settle());
}

TEST(NewsCover, PictureFromTheServiceFadesInSizedToTheCover) {
  CoverWorld w;
  w.shell.world.server.route("GET", "/v1/news/image/" + kPictureName, Reply::text(png_bytes()));
  const NodeId tile = w.show(Json{{"title", "Pictured"}, {"cover", kPictureName}});
  const NodeId layer = w.layer(tile);
  // The gradient is the layer's first child and the picture comes after it. The picture is fetched
  // in the background, so pulses have to run until the second child is there.
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return w.ui().children(layer).size() == 2; }));
  const NodeId picture = w.ui().children(layer).at(1);
  const dori_ui::node::Node* view = w.ui().node(picture);
  ASSERT_NE(view, nullptr);
  EXPECT_LT(view->opacity, 1.0) << "starts transparent";
  const auto* data = view->kind.get<dori_ui::node::ImageViewData>();
  ASSERT_TRUE(data && data->image);
  EXPECT_EQ(data->image->width(), 64);
  EXPECT_FALSE(view->managed);
  // The layer is 400 x 240: the 64 x 32 picture is cut to its centre at
  // 400:240, 53.33 x 32.
  EXPECT_EQ(data->fit_width, 400);
  EXPECT_EQ(data->fit_height, 240);
  ASSERT_TRUE(data->viewport);
  // The picture has to fill the cover: scaled by 400 / 64 = 6.25 it would be just 200 high, so the
  // larger 240 / 32 = 7.5 applies. That shows 400 / 7.5 = 53.33 of the 64 columns, starting at (64
  // - 53.33) / 2 = 5.33.
  EXPECT_NEAR(data->viewport->x, (64 - 400.0 / 7.5) / 2, 1e-9);
  EXPECT_EQ(data->viewport->y, 0);
  EXPECT_NEAR(data->viewport->width, 400.0 / 7.5, 1e-9);
  EXPECT_EQ(data->viewport->height, 32);

  int pulses = 0;
  // The limit of 100 pulses ends the loop should the fade never finish. 260 / 16 is 16.25, so
  // about 17 pulses are expected, and the bounds below leave a little room on both sides.
  while (w.ui().node(picture)->opacity < 1.0 && pulses < 100) {
    w.shell.world.pulse();
    ++pulses;
  }
  EXPECT_EQ(w.ui().node(picture)->opacity, 1.0);
  EXPECT_GE(pulses, 15) << "a 260 ms fade at 16 ms a pulse";
  EXPECT_LE(pulses, 18);

  // A narrower cover refits: 200 x 240 shows 26.67 x 32 of the middle.
  w.ui().set_window_size(w.ui().windows().size() - 1, 200, 240);
  w.ui().layout();
  // The height still decides the scale, so 7.5 stays and the visible width alone shrinks. The
  // count below shows that a new size asks the service for nothing.
  EXPECT_NEAR(w.ui().node(picture)->kind.get<dori_ui::node::ImageViewData>()->viewport->width, 200.0 / 7.5, 1e-9);
  EXPECT_EQ(w.shell.world.server.count("GET", "/v1/news/image/" + kPictureName), 1u);

  // Home's next cover of the post (the page built again) has the picture
  // at once from the news pictures kept in memory.
  const NodeId again = w.layer(w.show(Json{{"title", "Pictured"}, {"cover", kPictureName}}));
  // No pulse runs between building this cover and the check, so the picture can't have come
  // through a new request.
  EXPECT_EQ(w.ui().children(again).size(), 2u);
  EXPECT_EQ(w.shell.world.server.count("GET", "/v1/news/image/" + kPictureName), 1u);
}

TEST(NewsCover, NoPictureKeepsTheGradientAndLeavesNoNode) {
  CoverWorld w;
  // The name has the accepted form, so this case gets as far as decoding the reply and fails
  // there, unlike the refused name below.
  const std::string broken = std::string(32, 'd') + ".png";
  w.shell.world.server.route("GET", "/v1/news/image/" + broken, Reply::text("not a picture"));
  // Counted before the first tile. Once the tiles are destroyed the count must be back here, which
  // would also reveal a picture view that was made but never attached.
  const std::size_t before = w.ui().live_count();
  const struct {
    const char* name;
    Json post;
  } cases[] = {
      {"missing on the service", Json{{"cover", std::string(32, 'e') + ".png"}}},
      {"not a picture", Json{{"cover", broken}}},
      {"a name the client refuses", Json{{"cover", "../secrets.png"}}},
  };
  std::vector<NodeId> tiles;
  for (const auto& c : cases) tiles.push_back(cover(w.ui(), c.post));
  ASSERT_TRUE(w.shell.world.settle());
  for (std::size_t i = 0; i < tiles.size(); ++i) {
    EXPECT_EQ(w.ui().children(w.layer(tiles[i])).size(), 1u) << cases[i].name;
    w.ui().destroy(tiles[i]);
  }
  EXPECT_EQ(w.ui().live_count(), before) << "no picture view left behind";
}

TEST(NewsCover, APictureArrivingAfterThePageLeftChangesNothing) {
  CoverWorld w;
  w.shell.world.server.route("GET", "/v1/news/image/" + kPictureName, Reply::text(png_bytes()));
  const std::size_t before = w.ui().live_count();
  const NodeId tile = cover(w.ui(), Json{{"cover", kPictureName}});
  w.ui().destroy(tile);  // the completion runs on this thread, so only after this
  ASSERT_TRUE(w.shell.world.settle());
  // The request did go out, so the test covers a picture that arrived for a destroyed tile and not
  // a fetch that never began.
  EXPECT_EQ(w.shell.world.server.count("GET", "/v1/news/image/" + kPictureName), 1u);
  EXPECT_EQ(w.ui().live_count(), before) << "nothing attached anywhere, nothing kept";
}

TEST(NewsCover, AHeldCoverFetchDelaysNoLocalPicture) {
  CoverWorld w;
  Reply held = Reply::text(png_bytes());
  // The service counts the request but sends no reply, so the cover's fetch stays open for the
  // rest of the test.
  held.silent = true;
  w.shell.world.server.route("GET", "/v1/news/image/" + kPictureName, held);
  const NodeId tile = w.show(Json{{"cover", kPictureName}});
  // The icon is not started until the request has reached the service. Otherwise it could finish
  // before the cover's fetch had begun, and the test would prove nothing.
  ASSERT_TRUE(w.shell.world.wait_for(
      [&] { return w.shell.world.server.count("GET", "/v1/news/image/" + kPictureName) == 1; }));

  // A world icon of a profile, read and fitted while the cover's reply is held.
  const std::filesystem::path icon = w.shell.data_dir() / "icon.png";
  dori::testsupport::write_file(icon, png_bytes());
  const NodeId view = w.ui().image_view(std::nullopt);
  res::file_into(w.ui(), view, icon, 32, 32);
  // Looks the node up again on each call instead of keeping a pointer across pulses, and takes a
  // missing node as not shown.
  const auto shown = [&] {
    const dori_ui::node::Node* n = w.ui().node(view);
    const auto* data = n ? n->kind.get<dori_ui::node::ImageViewData>() : nullptr;
    return data && data->image;
  };
  EXPECT_TRUE(w.shell.world.pulse_until(shown)) << "the icon waited for the cover";
  EXPECT_EQ(w.ui().children(w.layer(tile)).size(), 1u) << "the cover is still without its picture";
  w.ui().destroy(view);
  w.ui().destroy(tile);
}

}  // namespace
}  // namespace dori_launcher::screens::home::news
