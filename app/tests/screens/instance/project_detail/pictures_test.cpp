// The project page's pictures against the loopback catalogue: the picture
// loaders, the gallery tiles and the viewer with its steps, caption,
// counter, closing, and one pair of size handlers per page.

#include "dori/launcher/screens/profile/project_detail/pictures.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/event/key.hpp"
#include "dori/ui/event/keyboard.hpp"
#include "dori/ui/image.hpp"
#include "dori/ui/node/kind.hpp"
#include "project_fixture.hpp"

namespace dori_launcher::screens::instance::project_detail {
namespace {

using dori_core::modrinth::GalleryImage;
using project_test::NodeId;
using project_test::Ui;

// Checks the gallery code first through plain tables for caption text and index stepping, then
// through real nodes in a window whose root is the page container. The fixture routes good and
// broken replies on a loopback server; tests build tiles or open a viewer, then read the outcome
// back from ImageView data and label texts. Pictures load in the background, so a test takes the
// last completion id before starting loads and hands it to drain, which must return before loaded
// pictures are checked. Viewers are looked up afresh under the root by their backdrop class, the
// topmost last.
GalleryImage picture(std::optional<std::string> title, std::optional<std::string> description) {
  GalleryImage g;
  g.url = "https://cdn.modrinth.com/x.png";
  g.title = std::move(title);
  g.description = std::move(description);
  return g;
}

// Each part is trimmed first, and one with only whitespace counts as absent. The separator
// therefore appears only when both parts remain: " Spawn " with "\tAt dawn " joins as "Spawn  -
// At dawn", while "Spawn" with three spaces stays "Spawn".
TEST(GalleryCaption, TitleAndDescriptionOrWhicheverIsThere) {
  const struct {
    GalleryImage picture;
    const char* caption;
  } cases[] = {
      {picture("Spawn", "At dawn"), "Spawn  -  At dawn"},
      {picture(" Spawn ", "\tAt dawn "), "Spawn  -  At dawn"},
      {picture("Spawn", std::nullopt), "Spawn"},
      {picture("Spawn", "   "), "Spawn"},
      {picture(std::nullopt, "At dawn"), "At dawn"},
      {picture("   ", "At dawn"), "At dawn"},
      {picture(std::nullopt, std::nullopt), ""},
  };
  for (const auto& c : cases) EXPECT_EQ(caption_text(c.picture), c.caption) << c.caption;
}

// The index is unsigned, so stepping back from 0 has to wrap through the count instead of
// underflowing: 0 with -1 of 3 gives 2, and 2 with +1 gives 0. A single picture steps onto itself,
// and an empty gallery yields 0 although there is no count to wrap by.
TEST(GalleryStep, RoundTheEnds) {
  const struct {
    std::size_t index;
    int step;
    std::size_t count;
    std::size_t to;
  } cases[] = {
      {0, -1, 3, 2}, {2, 1, 3, 0}, {0, 1, 3, 1}, {1, -1, 3, 0}, {0, 1, 1, 0}, {0, -1, 1, 0}, {0, 1, 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(stepped(c.index, c.step, c.count), c.to) << c.index << " " << c.step << " " << c.count;
  }
}

class Pictures : public project_test::ProjectPageTest {
 protected:
  Pictures() {
    // This body arrives but cannot be decoded, so the load fails after the transfer. Copying the
    // png reply's headers keeps "Connection: close", without which the server's end could wait for
    // a kept connection.
    project_test::Reply bad = project_test::Reply::text("not a picture");
    bad.headers = png.headers;
    server.route("GET", "/bad.png", bad);
    // Here the request itself fails with a 404, the other way a picture can be missing.
    project_test::Reply missing = project_test::Reply::text("", 404);
    missing.headers = png.headers;
    server.route("GET", "/nowhere.png", missing);
  }

  // A gallery of pictures served under these names.
  Gallery gallery(const std::vector<std::string>& names) {
    auto list = std::make_shared<std::vector<GalleryImage>>();
    for (const std::string& name : names) {
      // Every name is routed to the same png, so a test that wants another reply for a name must
      // route it again after this call.
      server.route("GET", "/g/" + name + ".png", png);
      GalleryImage g;
      g.url = server.url("/g/" + name + ".png");
      g.title = name;
      list->push_back(g);
    }
    return list;
  }
  // The node must be live and an ImageView, since both lookups are dereferenced unchecked.
  const dori_ui::node::ImageViewData& view(NodeId n) const {
    return *ui.node(n)->kind.get<dori_ui::node::ImageViewData>();
  }
  // The open viewers' backdrops, last on top.
  std::vector<NodeId> viewers() const { return ui.lookup_all(root, ".modal-backdrop"); }
  NodeId viewer_button(NodeId backdrop, const std::string& text) const { return button(backdrop, text); }
  // Empty texts are left out and hidden buttons are kept, so with a caption the counter is at
  // index 2; without one it would move to 1.
  std::vector<std::string> viewer_texts(NodeId backdrop) const { return shown(backdrop); }
  NodeId viewer_image(NodeId backdrop) const { return ui.lookup_all(backdrop, "ImageView").at(0); }
  // Counts on the page root alone, where one pair of handlers adds 2.
  std::size_t size_handlers() const {
    std::size_t n = 0;
    for (const auto& h : ui.node(root)->handlers) {
      if (h.kind == dori_ui::event::kWidthChanged || h.kind == dori_ui::event::kHeightChanged) ++n;
    }
    return n;
  }
};

TEST_F(Pictures, PictureNodeShowsThePictureAtMost760WideAndStaysEmptyOnFailure) {
  // Taken before the first load, so that the drain below covers all the loads this test starts.
  const auto job = widgets::completions::last_id();
  server.route("GET", "/g/a.png", png);
  const NodeId good = picture_node(ui, server.url("/g/a.png"));
  const NodeId bad = picture_node(ui, server.url("/bad.png"));
  const NodeId missing = picture_node(ui, server.url("/nowhere.png"));
  const NodeId blank = picture_node(ui, "  ");
  const NodeId gone = picture_node(ui, server.url("/g/a.png"));
  // Destroyed while its load is still under way: the result then arrives for a node that no longer
  // exists, and draining must get through that.
  ui.destroy(gone);
  for (const NodeId n : {good, bad, missing, blank}) {
    EXPECT_TRUE(view(n).preserve_ratio);
    EXPECT_FALSE(view(n).image);
  }
  drain(job);
  ASSERT_TRUE(view(good).image);
  // 760 is a ceiling and not a target: a picture 1000 wide would be shown at 760, one 500 wide at
  // 500.
  EXPECT_EQ(view(good).fit_width, std::min(view(good).image->width(), 760.0));
  for (const NodeId n : {bad, missing, blank}) EXPECT_FALSE(view(n).image);
}

TEST_F(Pictures, LoadIntoSetsOrClearsThePicture) {
  server.route("GET", "/g/a.png", png);
  const NodeId v = ui.image_view(std::nullopt);
  auto job = widgets::completions::last_id();
  load_into(ui, v, server.url("/g/a.png"));
  drain(job);
  EXPECT_TRUE(view(v).image);
  job = widgets::completions::last_id();
  load_into(ui, v, server.url("/bad.png"));
  drain(job);
  // A failed load must clear the view; otherwise the picture from the earlier load would stay up
  // for the wrong address.
  EXPECT_FALSE(view(v).image);
}

TEST_F(Pictures, TilesLoadTheirPicturesAndOpenTheViewer) {
  const Gallery g = gallery({"one", "two", "three"});
  const auto job = widgets::completions::last_id();
  const NodeId column = gallery_column(ui, g, root);
  ui.insert_child(root, Ui::kEnd, column);
  drain(job);
  ui.layout();
  const NodeId grid = ui.children(column).at(0);
  EXPECT_EQ(ui.node(grid)->type_name, "FlowPane");
  const auto tiles = ui.children(grid);
  ASSERT_EQ(tiles.size(), 3u);
  for (const NodeId tile : tiles) {
    EXPECT_EQ(ui.classes(tile), std::vector<std::string>{"schem-picture"});
    EXPECT_EQ(ui.node(tile)->min_height, 164);
    const NodeId image = ui.children(tile).at(0);
    // The picture box is 8 smaller than the tile both ways: 272 against the 280 column and 156
    // against the 164 minimum height.
    EXPECT_EQ(view(image).fit_width, 272);
    EXPECT_EQ(view(image).fit_height, 156);
    EXPECT_TRUE(view(image).image);
  }
  // Three columns of 280 fit the 900 px window: (900 - 2 x 10) / 3.
  EXPECT_EQ(ui.node(tiles[0])->pref_width, 293);

  // The second tile has to open the viewer at its own index, hence the caption "two" and the
  // counter "2 / 3".
  click(tiles[1]);
  ASSERT_EQ(viewers().size(), 1u);
  EXPECT_EQ(viewer_texts(viewers()[0]), (std::vector<std::string>{"<", "two", "2 / 3", ">", "✕"}));
}

// A large picture comes to its tile shrunk on the worker to the tile's box
// in device pixels; one that fits stays as it is.
TEST_F(Pictures, TilePicturesArriveFittedToTheTile) {
  // Encodes a plain picture of an exact size, so the width and height that arrive can be compared
  // with known numbers.
  const auto served = [this](const std::string& name, std::uint32_t width, std::uint32_t height) {
    const auto picture = dori_ui::image::Image::from_argb(width, height, std::vector<std::uint32_t>(width * height, 0xff3366ccU));
    const auto bytes = picture->encode_png();
    project_test::Reply reply = png;
    reply.body = std::string(bytes->begin(), bytes->end());
    server.route("GET", "/g/" + name + ".png", reply);
  };
  served("wide", 1600, 900);
  served("small", 100, 50);
  const struct {
    double scale;
    const char* name;
    double width, height;
  } cases[] = {{1, "wide", 272, 153}, {2, "wide", 544, 306}, {1, "small", 100, 50}};
  // For 1600 x 900 the width is the limit: 272 / 1600 = 0.17 and 900 x 0.17 = 153. Scale 2 doubles
  // the box to 544 x 312, giving 544 x 306. The 100 x 50 picture already fits and must not be
  // enlarged.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Set before the column is built, because building it starts the load and the target size
    // depends on the scale.
    ui.windows()[window].scale = c.scale;
    auto list = std::make_shared<std::vector<GalleryImage>>();
    list->push_back(GalleryImage{});
    list->back().url = server.url(std::string("/g/") + c.name + ".png");
    const auto job = widgets::completions::last_id();
    const NodeId column = gallery_column(ui, list, root);
    ui.insert_child(root, Ui::kEnd, column);
    drain(job);
    const NodeId image = ui.lookup_all(column, "ImageView").at(0);
    ASSERT_TRUE(view(image).image);
    EXPECT_EQ(view(image).image->width(), c.width);
    EXPECT_EQ(view(image).image->height(), c.height);
    ui.destroy(column);
  }
  ui.windows()[window].scale = 1;
}

TEST_F(Pictures, TheViewerStepsRoundTheEnds) {
  const Gallery g = gallery({"one", "two", "three"});
  open_viewer(ui, g, root, 0);
  // Stepping changes this viewer in place, so the same id serves for the whole test.
  const NodeId v = viewers().at(0);
  EXPECT_EQ(viewer_texts(v), (std::vector<std::string>{"<", "one", "1 / 3", ">", "✕"}));
  ui.fire_action(viewer_button(v, "<"));
  EXPECT_EQ(viewer_texts(v), (std::vector<std::string>{"<", "three", "3 / 3", ">", "✕"}));
  ui.fire_action(viewer_button(v, ">"));
  EXPECT_EQ(viewer_texts(v), (std::vector<std::string>{"<", "one", "1 / 3", ">", "✕"}));
  const auto job = widgets::completions::last_id();
  ui.fire_action(viewer_button(v, ">"));
  EXPECT_FALSE(view(viewer_image(v)).image) << "cleared while the next one loads";
  drain(job);
  EXPECT_TRUE(view(viewer_image(v)).image);
}

TEST_F(Pictures, AStepsPictureIsNotReplacedByAnEarlierOneArrivingLate) {
  const Gallery g = gallery({"slow", "fast"});
  project_test::Reply slow = png;
  // The delay makes the first picture's answer come after the second's, which is the order under
  // test.
  slow.delay = std::chrono::milliseconds(300);
  server.route("GET", "/g/slow.png", slow);
  const auto coin = *res::asset_bytes("dori-coin.png");
  project_test::Reply other = png;
  other.body.assign(reinterpret_cast<const char*>(coin.data()), coin.size());
  server.route("GET", "/g/fast.png", other);
  // Taken before the viewer opens, so that drain also waits for the slow first load. Draining only
  // the second would let the check pass before the late picture had a chance to replace it.
  const auto job = widgets::completions::last_id();
  open_viewer(ui, g, root, 0);
  const NodeId v = viewers().at(0);
  ui.fire_action(viewer_button(v, ">"));
  drain(job);
  ASSERT_TRUE(view(viewer_image(v)).image);
  const auto expected = dori_ui::image::decode(coin, dori_canvas::codec::kOwnPicture);
  ASSERT_TRUE(expected);
  // Width is what tells the two pictures apart, so the assets behind them must differ in width.
  EXPECT_EQ(view(viewer_image(v)).image->width(), expected->width()) << "the late first picture took its place";
  EXPECT_EQ(shown(v).at(2), "2 / 2");
}

TEST_F(Pictures, OnePictureHasNoStepButtons) {
  open_viewer(ui, gallery({"only"}), root, 0);
  const NodeId v = viewers().at(0);
  // The buttons are hidden, not left out: they can still be found, and their texts still appear in
  // the list below.
  EXPECT_FALSE(ui.node(viewer_button(v, "<"))->visible);
  EXPECT_FALSE(ui.node(viewer_button(v, ">"))->visible);
  EXPECT_EQ(viewer_texts(v), (std::vector<std::string>{"<", "only", "1 / 1", ">", "✕"}));
}

TEST_F(Pictures, OnlyTheBackdropItselfTheCloseButtonOrEscapeClose) {
  ui.add_stylesheet("launcher.css", dori_ui::css::embedded::launcher_css());  // the backdrop's padding
  open_viewer(ui, gallery({"a", "b"}), root, 0);
  ui.layout();
  const NodeId v = viewers().at(0);
  const dori_ui::testing::Pointer pointer{ui, window};
  const auto labels = ui.lookup_all(v, "Label");
  for (const NodeId inside : {viewer_image(v), labels.at(0), labels.at(1)}) {
    pointer.click(inside);
    // Closing may finish in a posted task, so these run after each click, before the viewer is
    // counted.
    ui.run_posted_tasks();
  }
  EXPECT_EQ(viewers().size(), 1u) << "clicks on the picture, caption and counter";
  pointer.click(viewer_button(v, "<"));
  EXPECT_EQ(viewers().size(), 1u);
  EXPECT_EQ(shown(v).at(2), "2 / 2");
  // This point hits the backdrop only because of the stylesheet's padding around the content.
  pointer.click_at(10, 10);  // the backdrop's own edge
  EXPECT_TRUE(viewers().empty());
  ui.run_posted_tasks();
  // The viewer leaves the page at once, but its node is only required to be gone after the posted
  // tasks have run.
  EXPECT_FALSE(ui.live(v));

  open_viewer(ui, gallery({"a", "b"}), root, 1);
  const NodeId second = viewers().at(0);
  ui.fire_action(viewer_button(second, "✕"));
  EXPECT_TRUE(viewers().empty());
  ui.run_posted_tasks();
  EXPECT_FALSE(ui.live(second)) << "destroyed with its subtree";

  open_viewer(ui, gallery({"a", "b"}), root, 0);
  const NodeId third = viewers().at(0);
  dori_ui::event::handle_key_event(ui, window, dori_ui::event::key::kEscape, true, {});
  dori_ui::event::handle_key_event(ui, window, dori_ui::event::key::kEscape, false, {});
  EXPECT_TRUE(viewers().empty());
  ui.run_posted_tasks();
  EXPECT_FALSE(ui.live(third));
}

TEST_F(Pictures, ViewersFollowThePageSizeThroughOnePairOfHandlers) {
  const Gallery g = gallery({"a", "b"});
  // A baseline, since the root may already carry size handlers of its own.
  const std::size_t before = size_handlers();
  ui.insert_child(root, Ui::kEnd, gallery_column(ui, g, root));
  EXPECT_EQ(size_handlers(), before + 2);
  open_viewer(ui, g, root, 0);
  open_viewer(ui, g, root, 1);  // a second one lies over the first
  ui.fire_action(viewer_button(viewers().at(1), "✕"));
  open_viewer(ui, g, root, 0);
  // Three openings with a pair each would have made this before + 8.
  EXPECT_EQ(size_handlers(), before + 2) << "not one pair per opening";
  const auto open = viewers();
  ASSERT_EQ(open.size(), 2u);
  // From the start the pictures fit the page: 900 x 700 less the margins.
  for (const NodeId v : open) {
    // The margins take 180 from the width and 160 from the height: 900 - 180 = 720 and 700 - 160 =
    // 540. After the resize, 1200 and 800 give 1020 and 640.
    EXPECT_EQ(view(viewer_image(v)).fit_width, 720);
    EXPECT_EQ(view(viewer_image(v)).fit_height, 540);
  }
  ui.windows()[window].width = 1200;
  ui.windows()[window].height = 800;
  // The new window size reaches the root, and with it the handlers, through layout.
  ui.layout();
  for (const NodeId v : open) {
    EXPECT_EQ(view(viewer_image(v)).fit_width, 1020);
    EXPECT_EQ(view(viewer_image(v)).fit_height, 640);
  }
}

}  // namespace
}  // namespace dori_launcher::screens::instance::project_detail
