/*
 * Builds mock menu screens as trees of toolkit nodes, paints them into offscreen surfaces and
 * returns the encoded PNG or JPEG bytes. The glass, classic, Dori and Minecraft functions supply
 * only styles, blur and a scene name; menu_png and list_jpeg hold the layouts in fixed pixel
 * positions. Both layouts fill a Mock from back to front, as later siblings cover earlier ones,
 * and call its paint() last. The panorama needs no nodes and draws a scene's pixels straight into
 * a surface. A scene or picture that cannot be made or encoded ends the process with status 1, so
 * callers have no error to handle.
 */
#include "menu_looks.hpp"

#include <cmath>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string_view>

#include "dori/canvas/codec/codec.hpp"
#include "dori/canvas/gfx/surface.hpp"
#include "dori/ui/css/values.hpp"
#include "dori/ui/glass/pixel_scenes.hpp"
#include "dori/ui/image.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_pictures {

namespace {

using dori_ui::node::NodeId;
namespace gfx = dori_canvas::gfx;
namespace scenes = dori_ui::glass::pixel_scenes;

// A window of its own whose root is a plain pane; every node is placed by
// hand (unmanaged), styled inline and painted once. Words are drawn as bars:
// the pictures show the looks, not texts in one language.
class Mock {
 public:
  // The root is created in the body because it comes from ui_. The window pushed here is the one
  // paint() later finds at index 0, and with a scale of 1 a layout unit is one output pixel.
  Mock(int width, int height) : width_(width), height_(height) {
    root_ = ui_.create(dori_ui::node::Kind::plain(dori_ui::node::KindTag::Pane), "Pane");
    dori_ui::ui::Window window;
    window.root = root_;
    window.scale = 1;
    window.width = width;
    window.height = height;
    ui_.windows().push_back(std::move(window));
    ui_.resize(root_, width, height);
  }

  NodeId root() const { return root_; }

  // Without a parent the node goes under the root. x and y count from the parent's top left
  // corner, not the window's.
  NodeId box(std::string_view style, double x, double y, double w, double h, std::optional<NodeId> parent = {}) {
    const NodeId id = ui_.create(dori_ui::node::Kind(), "Region");
    place(id, x, y, w, h, parent);
    ui_.set_style(id, style);
    return id;
  }

  // A panel whose painting is clipped to its rounded corners.
  NodeId panel(std::string_view style, double x, double y, double w, double h, double radius,
               std::optional<NodeId> parent = {}) {
    // Children added to the returned node are cut by its clip too, which is what keeps a scene
    // placed inside from showing past the round corners.
    const NodeId id = box(style, x, y, w, h, parent);
    // The clip is attached with set_clip and never inserted as a child. It has the panel's size
    // and no offset, since it lies in the panel's own coordinates.
    const NodeId clip = ui_.rectangle(w, h);
    // Arc sizes are the full width and height of the corner's ellipse, so a radius of 14 needs 28.
    ui_.set_arc_size(clip, radius * 2, radius * 2);
    ui_.set_clip(id, clip);
    return id;
  }

  // The scene filling the window (cropped to it), optionally blurred; inside
  // a panel at (x, y) it is moved so it lines up with the one behind.
  void scene(const dori_ui::image::Image& picture, std::optional<NodeId> parent = {}, double x = 0, double y = 0,
             double blur = 0) {
    // The larger ratio is the one that leaves no empty strip on the other axis. What sticks out is
    // split evenly between both sides by the centring in place() below.
    const double scale = std::max(width_ / picture.width(), height_ / picture.height());
    const double w = picture.width() * scale;
    const double h = picture.height() * scale;
    const NodeId view = ui_.image_view(picture);
    ui_.set_fit_width(view, w);
    ui_.set_fit_height(view, h);
    ui_.set_smooth(view, true);
    // The centred position is in window coordinates, while a child is placed relative to its
    // parent, so the panel's corner is subtracted. For a panel at (198, 26) the copy moves 198
    // left and 26 up, back onto the scene behind it.
    place(view, (width_ - w) / 2 - x, (height_ - h) / 2 - y, w, h, parent);
    if (blur > 0) {
      ui_.set_effect(
          view, std::make_shared<const dori_ui::css::Effect>(dori_ui::css::Effect{dori_ui::css::GaussianBlur{blur}}));
    }
  }

  // A bar standing for a word or a line of text.
  NodeId words(std::string_view color, double x, double y, double w, double h, NodeId parent) {
    // Half the height as radius gives fully round ends: a bar 6 high gets radius 3. The colour is
    // pasted into the style, so it must be a bare CSS colour without a property name or semicolon.
    return box(std::string("-fx-background-radius: ") + std::to_string(h / 2) +
                   "; -fx-background-color: " + std::string(color) + ";",
               x, y, w, h, parent);
  }

  // Call this after the last node is added. It applies the inline styles to the whole tree first,
  // so the repaint already sees the backgrounds and borders.
  gfx::Image paint() {
    ui_.restyle_subtree(root_, false);
    auto surface = gfx::Surface::make(width_, height_);
    // The surface is new and holds no earlier frame, so the whole window has to be drawn, not just
    // changed areas.
    ui_.windows()[0].full_repaint = true;
    ui_.repaint_window(0, surface->canvas());
    return surface->snapshot();
  }

 private:
  void place(NodeId id, double x, double y, double w, double h, std::optional<NodeId> parent) {
    // Appending at the end makes the order of calls the painting order: a node added later covers
    // its earlier siblings.
    ui_.insert_child(parent.value_or(root_), dori_ui::ui::Ui::kEnd, id);
    // An unmanaged node is left out of its parent's layout, so the position and size set next stay
    // as given.
    ui_.set_managed(id, false);
    ui_.relocate(id, x, y);
    ui_.resize(id, w, h);
  }

  dori_ui::ui::Ui ui_;
  int width_;
  int height_;
  NodeId root_;
};

// Returns the named scene at its full size of kSceneWidth by kSceneHeight; fitting it to a window
// is left to Mock::scene.
dori_ui::image::Image scene_picture(std::string_view id) {
  const scenes::ScenePixels pixels = scenes::paint_scene(id);
  std::optional<dori_ui::image::Image> picture =
      dori_ui::image::Image::from_argb(scenes::kSceneWidth, scenes::kSceneHeight, pixels.base);
  if (!picture) {
    std::cerr << "cannot make the " << id << " scene\n";
    std::exit(1);
  }
  return *picture;
}

// The string is a byte container here, not text: encoded pictures can hold zero bytes, so use its
// size and never treat it as zero-terminated.
std::string bytes_of(const dori::Result<std::vector<std::uint8_t>>& encoded) {
  if (!encoded) {
    std::cerr << "cannot encode a menu look picture: " << encoded.error().text() << "\n";
    std::exit(1);
  }
  return {encoded->begin(), encoded->end()};
}

// The look of the mod's menus: a side list of categories and a grid of
// module cards with their switches.
struct MenuLook {
  // The look functions initialise these fields by name, and C++ wants such initialisers in
  // declaration order, so moving a field here means moving it there as well.
  std::string_view sidebar;  // the two panels' style
  std::string_view content;
  // Above 0 this also makes menu_png add a second copy of the scene and a second layer of the
  // panel style to each panel.
  double blur;           // of the scene seen through them, 0 for none
  std::string_view row;  // a category row, the selected one, its marker
  std::string_view row_selected;
  std::string_view marker;
  std::string_view card;  // a module card and its switch, on and off
  std::string_view switch_on;
  std::string_view switch_off;
  // Unlike the style fields above, ink and muted are bare colours: they are inserted after
  // "-fx-background-color: ", and a full declaration here would break the style.
  std::string_view ink;  // words: strong and muted
  std::string_view muted;
};

// dim is a bare colour as well, laid over the entire scene before the panels go on.
std::string menu_png(const MenuLook& look, std::string_view scene_id, std::string_view dim) {
  Mock m(kMenuThemeWidth, kMenuThemeHeight);
  const dori_ui::image::Image scene = scene_picture(scene_id);
  m.scene(scene);
  m.box(std::string("-fx-background-color: ") + std::string(dim) + ";", 0, 0, kMenuThemeWidth, kMenuThemeHeight);

  const auto frosted = [&](std::string_view style, double x, double y, double w, double h) {
    const NodeId p = m.panel(style, x, y, w, h, 14);
    // The blurred copy covers the panel's own background, so the style is laid on once more as a
    // tint above it. The copy also hides the dim layer, which therefore darkens only the scene
    // around frosted panels. With no blur the panel's own style is enough.
    if (look.blur > 0) {
      m.scene(scene, p, x, y, look.blur);
      m.box(style, 0, 0, w, h, p);
    }
    return p;
  };

  // The two panels leave 26 pixels free at every window edge: 26 + 160 ends at 186, a gap of 12
  // leads to 198, and 198 + 336 ends at 534 of 560. Below, 26 + 259 ends at 285 of 311.
  const NodeId side = frosted(look.sidebar, 26, 26, 160, 259);
  m.words(look.ink, 18, 20, 78, 9, side);
  for (int i = 0; i < 6; ++i) {
    // Rows are 26 high on a step of 33, leaving gaps of 7; the sixth runs from 213 to 239 inside
    // the panel's 259.
    const double y = 48 + i * 33;
    const bool chosen = i == 1;
    const NodeId row = m.box(chosen ? look.row_selected : look.row, 10, y, 140, 26, side);
    if (chosen) m.box(look.marker, 0, 7, 3, 12, row);
    m.box(std::string("-fx-background-radius: 4; -fx-background-color: ") +
              std::string(chosen ? look.ink : look.muted) + ";",
          10, 8, 10, 10, row);
    // The remainder varies the bar lengths without random numbers, so each run gives the same
    // picture: 44, 61, 78, 55, 72 and 49.
    m.words(chosen ? look.ink : look.muted, 28, 10, 44 + (i * 17) % 40, 6, row);
  }

  const NodeId content = frosted(look.content, 198, 26, 336, 259);
  m.words(look.ink, 18, 20, 96, 9, content);
  m.words(look.muted, 18, 36, 150, 6, content);
  for (int i = 0; i < 6; ++i) {
    // i % 2 picks the column and i / 2 the row. Card 3 lands at x 172, y 122; its right edge at
    // 322 leaves the same 14 pixels as on the left.
    const double x = 14 + (i % 2) * 158;
    const double y = 58 + (i / 2) * 64;
    const NodeId card = m.box(look.card, x, y, 150, 54, content);
    // The name bar has to end before the switch at 112. The longest, on card 3, is 52 + 33 = 85
    // wide and ends at 97.
    m.words(look.ink, 12, 14, 52 + (i * 23) % 36, 7, card);
    m.words(look.muted, 12, 30, 84, 5, card);
    const bool on = i != 2 && i != 5;
    const NodeId pill = m.box(on ? look.switch_on : look.switch_off, 112, 12, 26, 14, card);
    // The knob keeps 2 pixels to the pill's end in both states: 14 + 10 ends at 24 of 26 when on,
    // and it starts at 2 when off.
    m.box("-fx-background-radius: 5; -fx-background-color: #FFFFFF;", on ? 14 : 2, 2, 10, 10, pill);
  }
  return bytes_of(dori_canvas::codec::encode_png(m.paint()));
}

// A server list screen: a title, four rows with their pictures, names,
// messages and signal bars, and three buttons under them.
struct ListLook {
  std::string_view backdrop;  // over the blurred scene
  double blur;
  std::string_view list;  // the list's area
  std::string_view row;
  std::string_view row_selected;
  std::string_view button;
  std::string_view button_primary;
  // The three colours from here on are bare values put into a style by the layout code; the fields
  // above, blur aside, are complete style declarations.
  std::string_view ink;
  std::string_view muted;
  std::string_view signal;
};

// Here the blur is on the scene behind the whole screen, so rows and buttons need no scene copies
// of their own and simply lie over it.
std::string list_jpeg(const ListLook& look, std::string_view scene_id) {
  Mock m(kScreensLookWidth, kScreensLookHeight);
  const dori_ui::image::Image scene = scene_picture(scene_id);
  m.scene(scene, std::nullopt, 0, 0, look.blur);
  m.box(look.backdrop, 0, 0, kScreensLookWidth, kScreensLookHeight);
  m.words(look.ink, 230, 16, 100, 9, m.root());

  const NodeId list = m.box(look.list, 0, 38, kScreensLookWidth, 206);
  static constexpr std::string_view kFavicons[] = {"#3DDC97", "#5AA9FF", "#FF8A3D", "#BCA6FF"};
  for (int i = 0; i < 4; ++i) {
    // Rows are 368 wide with 96 free on both sides. The last runs from 154 to 196 in the 206 high
    // list, leaving 10 below as above the first.
    const NodeId row = m.box(i == 0 ? look.row_selected : look.row, 96, 10 + i * 48, 368, 42, list);
    m.box(std::string("-fx-background-radius: 4; -fx-background-color: ") + std::string(kFavicons[i]) + ";", 6, 5, 32,
          32, row);
    m.words(look.ink, 48, 9, 70 + (i * 29) % 60, 7, row);
    m.words(look.muted, 48, 24, 150 + (i * 41) % 90, 5, row);
    for (int bar = 0; bar < 4; ++bar) {
      // Bars grow through 4, 7, 10 and 13 pixels, and subtracting the height from 20 stands them
      // all on one base line. Rows 1 and 3 light only three, so their tallest bar is muted.
      const double tall = 4 + bar * 3;
      m.box(std::string("-fx-background-color: ") + std::string(bar < 4 - i % 2 ? look.signal : look.muted) + ";",
            340 + bar * 5, 20 - tall, 3, tall, row);
    }
  }
  for (int i = 0; i < 3; ++i) {
    // Three buttons of 116 with gaps of 10 span 96 to 464, exactly the width of the rows. Only the
    // first takes the primary style.
    const NodeId button = m.box(i == 0 ? look.button_primary : look.button, 96 + i * 126, 256, 116, 26, m.root());
    m.words(look.ink, 34, 10, 48, 6, button);
  }
  return bytes_of(dori_canvas::codec::encode_jpeg(m.paint(), 88));
}

}  // namespace

std::string glass_menu_png() {
  constexpr std::string_view kGlass =
      "-fx-background-radius: 14; -fx-background-color: rgba(18,18,26,0.34); -fx-border-radius: 14; "
      "-fx-border-width: 1; -fx-border-color: rgba(255,255,255,0.22);";
  return menu_png({.sidebar = kGlass,
                   .content = kGlass,
                   .blur = 18,
                   .row = "-fx-background-radius: 8; -fx-background-color: rgba(255,255,255,0.06);",
                   .row_selected = "-fx-background-radius: 8; -fx-background-color: rgba(255,255,255,0.22);",
                   .marker = "-fx-background-radius: 2; -fx-background-color: #FFFFFF;",
                   .card = "-fx-background-radius: 10; -fx-background-color: rgba(255,255,255,0.10); "
                           "-fx-border-radius: 10; -fx-border-width: 1; -fx-border-color: rgba(255,255,255,0.16);",
                   .switch_on = "-fx-background-radius: 7; -fx-background-color: rgba(255,255,255,0.85);",
                   .switch_off = "-fx-background-radius: 7; -fx-background-color: rgba(255,255,255,0.22);",
                   .ink = "rgba(255,255,255,0.92)",
                   .muted = "rgba(255,255,255,0.50)"},
                  "sunset", "rgba(0,0,0,0.10)");
}

// The panels are opaque, so a blur behind them would not be seen and is 0; the scene shows only
// around them.
std::string classic_menu_png() {
  constexpr std::string_view kSolid =
      "-fx-background-radius: 14; -fx-background-color: #121217; -fx-border-radius: 14; -fx-border-width: 1; "
      "-fx-border-color: #26262E;";
  return menu_png({.sidebar = kSolid,
                   .content = kSolid,
                   .blur = 0,
                   .row = "-fx-background-radius: 8; -fx-background-color: #18181F;",
                   .row_selected = "-fx-background-radius: 8; -fx-background-color: #2A1416;",
                   .marker = "-fx-background-radius: 2; -fx-background-color: #E0262E;",
                   .card = "-fx-background-radius: 10; -fx-background-color: #1A1A22; -fx-border-radius: 10; "
                           "-fx-border-width: 1; -fx-border-color: #2A2A33;",
                   .switch_on = "-fx-background-radius: 7; -fx-background-color: #E0262E;",
                   .switch_off = "-fx-background-radius: 7; -fx-background-color: #3A3A44;",
                   .ink = "#ECECF2",
                   .muted = "#80808C"},
                  "sunset", "rgba(0,0,0,0.45)");
}

std::string dori_screens_jpeg() {
  return list_jpeg({.backdrop = "-fx-background-color: rgba(8,8,14,0.25);",
                    .blur = 6,
                    .list = "-fx-background-color: transparent;",
                    .row = "-fx-background-radius: 10; -fx-background-color: rgba(255,255,255,0.10); "
                           "-fx-border-radius: 10; -fx-border-width: 1; -fx-border-color: rgba(255,255,255,0.16);",
                    .row_selected = "-fx-background-radius: 10; -fx-background-color: rgba(255,255,255,0.20); "
                                    "-fx-border-radius: 10; -fx-border-width: 1; -fx-border-color: #E5484D;",
                    .button = "-fx-background-radius: 13; -fx-background-color: rgba(255,255,255,0.14); "
                              "-fx-border-radius: 13; -fx-border-width: 1; -fx-border-color: rgba(255,255,255,0.20);",
                    .button_primary = "-fx-background-radius: 13; -fx-background-color: #E5484D;",
                    .ink = "rgba(255,255,255,0.94)",
                    .muted = "rgba(255,255,255,0.50)",
                    .signal = "#3DDC97"},
                   "aurora");
}

std::string minecraft_screens_jpeg() {
  // Border colours run top, right, bottom, left: light above and on the left, dark on the right
  // and below, which makes the button look raised. The primary button shares this style, so none
  // of the three stands out.
  constexpr std::string_view kButton =
      "-fx-background-color: #6F6F6F; -fx-border-width: 2; -fx-border-color: #A8A8A8 #4A4A4A #4A4A4A #A8A8A8;";
  return list_jpeg({.backdrop = "-fx-background-color: rgba(0,0,0,0.55);",
                    .blur = 10,
                    .list = "-fx-background-color: rgba(0,0,0,0.45); -fx-border-width: 1 0 1 0; "
                            "-fx-border-color: #000000;",
                    .row = "-fx-background-color: transparent;",
                    .row_selected = "-fx-background-color: #000000; -fx-border-width: 1; -fx-border-color: #808080;",
                    .button = kButton,
                    .button_primary = kButton,
                    .ink = "#FFFFFF",
                    .muted = "#A0A0A0",
                    .signal = "#00FF21"},
                   "aurora");
}

std::string panorama_jpeg() {
  const dori_ui::image::Image scene = scene_picture("sunset");
  const gfx::Image& raster = scene.frames().front().image;
  // The scene's middle 16:9 band, scaled down as a whole.
  const double band = scenes::kSceneWidth * 9.0 / 16;
  auto surface = gfx::Surface::make(kPanoramaWidth, kPanoramaHeight);
  if (!surface) {
    std::cerr << "cannot make the panorama\n";
    std::exit(1);
  }
  // The band is as wide as the scene and cut equally at top and bottom, which needs a scene at
  // least that tall, or the source would start above it. The target of 960 by 540 is also 16:9, so
  // nothing is stretched.
  surface->canvas().draw_image_rect(raster, gfx::Rect::xywh(0, (scenes::kSceneHeight - band) / 2, scenes::kSceneWidth, band),
                                    gfx::Rect::xywh(0, 0, kPanoramaWidth, kPanoramaHeight), gfx::Sampling::Linear,
                                    gfx::Paint{});
  return bytes_of(dori_canvas::codec::encode_jpeg(surface->snapshot(), 85));
}

}  // namespace dori_pictures
