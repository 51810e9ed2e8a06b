// The Customize page's screen previews drawn into a 480 x 270 pane over a
// temporary data folder: the building blocks (crop, blur, faces, the safe
// clear, user pictures read on the picture thread and cached), each
// screen's nodes for the stored values that change them, and the five
// previews with default values as descriptions and pictures.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "../../installed_app.hpp"
#include "../../pump_tasks.hpp"
#include "dori/canvas/codec/codec.hpp"
#include "dori/canvas/gfx/image.hpp"
#include "dori/launcher/common/res.hpp"
#include "dori/launcher/screens/customize/file/documents.hpp"
#include "dori/launcher/screens/customize/file/pictures.hpp"
#include "dori/launcher/screens/customize/page.hpp"
#include "dori/launcher/screens/customize/preview.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/system/properties.hpp"
#include "dori/testsupport/scoped_env.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/ui/anim/pulse.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/node/node.hpp"
#include "dori/ui/text/font.hpp"
#include "dori/ui/ui/ui.hpp"
#include "paint/paint_fixture.hpp"
#include "start/describe_fixture.hpp"

namespace dori_launcher::screens::customize {
namespace {

namespace fs = std::filesystem;
namespace look = customize_file;
using dori_ui::node::NodeId;
using dori_ui::ui::Ui;
using Json = nlohmann::ordered_json;

// Rounds to three decimals, so that descriptions don't differ by floating point noise; the stream
// then prints at most six significant digits and drops trailing zeros. 151.11111 becomes
// "151.111", 24.0 becomes "24", and 1234.567 would become "1234.57". Expected values in the tests
// below must be written in this form.
std::string number(double v) {
  const double r = std::round(v * 1000) / 1000;
  std::ostringstream out;
  out << r;
  return out.str();
}

// Writes the bytes in the order red, green, blue, alpha, while the pixel values passed to the
// encoders below carry alpha first. Each channel is rounded half up and clamped, so 0.5 gives
// 127.5 + 0.5 = 128, written as "80".
std::string colour_text(const dori_ui::color::Color& c) {
  const auto byte = [](double v) { return std::clamp(static_cast<int>(std::floor(v * 255 + 0.5)), 0, 255); };
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "#%02X%02X%02X%02X", byte(c.red), byte(c.green), byte(c.blue), byte(c.alpha));
  return buffer;
}

// The outer optional is empty when the style says nothing, the inner one when it asks for no
// paint; both read "none". A solid colour becomes a string and a linear gradient an object, which
// is how the checks tell the two apart. Of the gradient's line only the end point is kept, so two
// gradients that differ in their start alone read the same.
Json paint_text(const std::optional<std::optional<dori_ui::css::Paint>>& paint) {
  if (!paint || !*paint) return "none";
  if (const auto* c = std::get_if<dori_ui::color::Color>(&**paint)) return colour_text(*c);
  if (const auto* g = std::get_if<std::shared_ptr<const dori_ui::css::LinearGradient>>(&**paint)) {
    Json stops = Json::array();
    for (const auto& stop : (*g)->stops) stops.push_back(colour_text(stop.color) + " " + number(stop.offset));
    return Json{{"to", number((*g)->end_x) + "," + number((*g)->end_y)}, {"stops", stops}};
  }
  return "other";
}

// One record per node of the pane, in paint order: kind, place, size,
// corner, fill, stroke, text and font, picture, viewport, blur and clip.
Json describe_pane(Ui& ui, NodeId pane) {
  // Layout runs first because every place and size below is read from the nodes as they lie. Only
  // direct children of the pane are recorded, not what may be nested inside them.
  ui.layout();
  Json out = Json::array();
  for (const NodeId id : ui.children(pane)) {
    const dori_ui::node::Node& n = *ui.node(id);
    Json r;
    r["t"] = std::string(n.type_name);
    r["x"] = number(n.layout_x);
    r["y"] = number(n.layout_y);
    const dori_ui::node::LocalStyle& style = n.style.get();
    if (const auto* shape = n.kind.get<dori_ui::node::Shape>()) {
      if (const auto* rect = std::get_if<dori_ui::node::Rectangle>(&shape->geometry)) {
        r["w"] = number(rect->width);
        r["h"] = number(rect->height);
        // A square corner leaves the key out altogether, so tests for square cards ask whether
        // "corner" is there and not whether it is "0".
        if (rect->arc_width != 0) r["corner"] = number(rect->arc_width);
      } else if (const auto* circle = std::get_if<dori_ui::node::Circle>(&shape->geometry)) {
        r["r"] = number(circle->radius);
      }
      r["fill"] = paint_text(style.fill);
      // Written only for a stroke that is really set. Without a width in the style, the record
      // says 1.
      if (style.stroke && *style.stroke) {
        r["stroke"] = paint_text(style.stroke);
        r["sw"] = number(style.stroke_width.value_or(1));
      }
    }
    if (const auto* text = n.kind.get<dori_ui::node::TextData>()) {
      // A text node without a string reads as the empty string, so the key is present for every
      // text node.
      r["text"] = text->text ? *text->text : "";
      r["fill"] = paint_text(style.fill);
      if (style.font) r["font"] = *style.font->family + " " + number(style.font->size);
    }
    if (const auto* view = n.kind.get<dori_ui::node::ImageViewData>()) {
      r["image"] = view->image ? number(view->image->width()) + "x" + number(view->image->height()) : "none";
      if (view->viewport) {
        r["viewport"] = number(view->viewport->x) + "," + number(view->viewport->y) + "," +
                        number(view->viewport->width) + "," + number(view->viewport->height);
      }
      r["fit"] = number(view->fit_width) + "x" + number(view->fit_height);
    }
    if (style.effect && *style.effect) {
      if (const auto* blur = std::get_if<dori_ui::css::GaussianBlur>(&(*style.effect)->value)) {
        r["blur"] = number(blur->radius);
      }
    }
    if (n.clip && ui.live(*n.clip)) {
      const dori_ui::node::Node& c = *ui.node(*n.clip);
      // A clip is taken to be a rectangle: std::get throws for another geometry, and the kind
      // lookup is used without a null check.
      const auto& rect = std::get<dori_ui::node::Rectangle>(c.kind.get<dori_ui::node::Shape>()->geometry);
      r["clip"] = number(c.layout_x) + "," + number(c.layout_y) + "," + number(rect.width) + "," +
                  number(rect.height) + " corner " + number(rect.arc_width);
    }
    out.push_back(std::move(r));
  }
  return out;
}

// A preview pane of 480 x 270 in a window of its own, with the page record
// over a temporary data folder whose documents start empty.
struct Preview : dori_ui::testing::Scene {
  // The order of these members matters: the app is built from the data folder's path, so the
  // folder has to be constructed before it and destroyed after it.
  dori::testsupport::TempHome home;
  launcher_test::InstalledApp app{home.data_dir()};
  // The member has the same name as the namespace alias. Both work side by side because a name in
  // front of "::" is looked up among namespaces and types only, so "look::section" in the methods
  // below still means the alias.
  dori::testsupport::ScopedEnv look{dori_system::properties::env_name("dori.screenLook"), std::nullopt};
  PagePtr page = std::make_shared<PageState>();
  NodeId pane;  // the window's root, or placed on it `margin` in from each side, as on the page

  // With `panorama`, the page holds the built-in panorama from the start,
  // as a page does once the picture thread has delivered it.
  explicit Preview(std::string_view screen, double margin = 0, bool panorama = true)
      : Scene(kPreviewWidth + 2 * margin, kPreviewHeight + 2 * margin) {
    register_game_fonts();
    // The documents and the selected screen live outside this struct and are shared by all
    // previews in the process. A second Preview built while a first one is alive therefore resets
    // both, and the first one must not be drawn again after that without setting them anew.
    look::forget_documents();
    selected_screen() = std::string(screen);
    page->data_dir = home.data_dir();
    pane = margin > 0 ? place("", margin, margin, kPreviewWidth, kPreviewHeight) : root;
    page->preview = pane;
    // The clock stands still at 0, so that two drawings compared with each other don't differ by
    // the time that passed between them.
    ui.set_fixed_clock(0);
    if (panorama) page->pictures.insert_or_assign(std::string(kPanoramaKey), decoded_panorama());
  }
  // Decodes right here on the calling thread, unlike the page itself, so a test can start with the
  // picture already in the cache. If the asset is missing or can't be decoded, the result is an
  // empty picture with no size.
  static PictureWithSize decoded_panorama() {
    const auto bytes = res::asset_bytes("panorama.jpg");
    std::optional<dori_ui::image::Image> image =
        bytes ? dori_ui::image::decode(*bytes, dori_ui::image::kOwnPicture) : std::nullopt;
    if (!image) return {};
    // The size is read before the image is moved into the result; the braces are evaluated from
    // left to right, so reading it there would ask an image that was already moved from.
    const double width = image->width(), height = image->height();
    return {std::move(*image), width, height};
  }
  // Leaves the shared documents and the selected screen empty again for the next test.
  ~Preview() {
    look::forget_documents();
    selected_screen().clear();
  }

  // The value goes into the section as it is, with no check or clamp on this side. Tests rely on
  // that to store unknown words such as "dotted" and numbers out of range such as a dim of 200,
  // and so see how the drawing copes with them.
  void set(std::string_view section, std::string_view key, const dori_core::Json& value) {
    look::section(page->data_dir, section);
    look::section_mut(*look::screens_document(page->data_dir), section)[std::string(key)] = value;
  }
  void set_glass(std::string_view key, std::int32_t value) { look::set_glass_int(page->data_dir, key, value); }

  // Draws the preview and lets the clear's step destroy the old nodes.
  Json draw() {
    content(ui, page);
    // This step can also take in a picture that has just been decoded. Tests that want to see the
    // state before the arrival call content and describe_pane themselves.
    dori_ui::anim::pulse(ui, true);
    return describe_pane(ui, pane);
  }
  // A picture file in the data folder's backgrounds.
  fs::path picture(std::string_view name, const std::vector<std::uint8_t>& bytes) {
    const fs::path file = look::pictures_folder(page->data_dir) / std::string(name);
    fs::create_directories(file.parent_path());
    // The stream is a temporary, so the file is flushed and closed at the end of this statement.
    // The path returned then names a complete file. An existing file of that name is overwritten.
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return file;
  }
};

// A picture of one single colour, given with alpha first. The width is widened to size_t before
// the multiplication, so that the pixel count isn't computed in 32 bits.
std::vector<std::uint8_t> png(std::uint32_t width, std::uint32_t height, std::uint32_t argb = 0xFF3366AA) {
  const std::vector<std::uint32_t> pixels(std::size_t{width} * height, argb);
  return *dori_canvas::codec::encode_png(width, height, pixels);
}

std::vector<std::uint8_t> gif(std::uint32_t width, std::uint32_t height, int frames) {
  std::vector<std::vector<std::uint32_t>> pixels;
  std::vector<dori_canvas::codec::GifFrame> list;
  // Each frame is opaque and has its own blue: 0x00, 0x40 and 0x80 for three frames, so that no
  // two of them are equal. From the fifth frame on the value runs over into green (4 x 0x40 =
  // 0x100).
  for (int i = 0; i < frames; ++i) pixels.emplace_back(std::size_t{width} * height, 0xFF000000u | (0x40u * i));
  for (const auto& p : pixels) list.push_back({p, 10});
  return *dori_canvas::codec::encode_gif(width, height, list);
}

// The records whose text is that, or of that kind.
std::vector<Json> with_text(const Json& nodes, std::string_view text) {
  std::vector<Json> out;
  for (const Json& n : nodes) {
    if (n.contains("text") && n["text"] == text) out.push_back(n);
  }
  return out;
}
Json only_text(const Json& nodes, std::string_view text) {
  const std::vector<Json> found = with_text(nodes, text);
  // EXPECT lets the function go on, where ASSERT can't be used in a function that returns a value.
  // No match then gives an empty object and several give the first, with the failure already
  // reported under the text looked for.
  EXPECT_EQ(found.size(), 1u) << text;
  return found.empty() ? Json::object() : found.front();
}
std::vector<Json> of_kind(const Json& nodes, std::string_view kind) {
  std::vector<Json> out;
  for (const Json& n : nodes) {
    if (n["t"] == kind) out.push_back(n);
  }
  return out;
}
// A full-pane black rectangle: a darken layer; its fill.
std::vector<std::string> darken_layers(const Json& nodes) {
  std::vector<std::string> out;
  for (const Json& n : nodes) {
    // The order of the conditions matters: "w" and "h" exist only in rectangle records, and the
    // fill must be known to be a string before it is read as one, since a gradient is an object.
    // The prefix leaves the alpha open, so every strength of black counts, even a fully
    // transparent one.
    if (n["t"] == "Rectangle" && n["w"] == "480" && n["h"] == "270" && n["fill"].is_string() &&
        n["fill"].get<std::string>().starts_with("#000000")) {
      out.push_back(n["fill"]);
    }
  }
  return out;
}
// Rounds exactly as colour_text does, so an opacity can be compared with a described colour to the
// last digit: 0.35 x 255 = 89.25 gives "59", and 0.16 x 255 = 40.8 gives 41, "29".
std::string alpha_of(double opacity) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "%02X", std::clamp(static_cast<int>(std::floor(opacity * 255 + 0.5)), 0, 255));
  return buffer;
}

// ---- Building blocks -------------------------------------------------------

TEST(PreviewBlocks, ACoverPictureIsCroppedEvenlyAndNeverStretched) {
  // The expected crop is the largest centred 16:9 part of the picture. For 1000 x 1000 the full
  // width stays and the height is 1000 x 270 / 480 = 562.5, starting at (1000 - 562.5) / 2 =
  // 218.75. For 480 x 100 the full height stays and the width is 100 x 480 / 270 = 177.778,
  // starting at 151.111.
  const struct {
    std::uint32_t width, height;
    const char* viewport;
  } cases[] = {
      {1920, 1080, "0,0,1920,1080"},
      {1000, 1000, "0,218.75,1000,562.5"},
      {100, 1000, "0,471.875,100,56.25"},
      {480, 100, "151.111,0,177.778,100"},
  };
  Preview p("title");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.viewport);
    const std::vector<std::uint32_t> pixels(std::size_t{c.width} * c.height, 0xFF808080);
    const auto image = dori_ui::image::Image::from_argb(c.width, c.height, pixels);
    const NodeId view = cover_image(p.ui, {image, static_cast<double>(c.width), static_cast<double>(c.height)});
    p.ui.insert_child(p.root, Ui::kEnd, view);
    // The views pile up in the same root, so the newest is the last record.
    const Json d = describe_pane(p.ui, p.root).back();
    EXPECT_EQ(d["viewport"], c.viewport);
    EXPECT_EQ(d["fit"], "480x270");
    EXPECT_EQ(d["x"], "0");
    EXPECT_EQ(d["y"], "0");
    // The fit size alone only says what was asked for; the bounds show that the view really fills
    // the pane after layout.
    EXPECT_EQ(p.ui.bounds_in_window(view).width, 480);
    EXPECT_EQ(p.ui.bounds_in_window(view).height, 270);
  }
  const NodeId empty = cover_image(p.ui, {});
  p.ui.insert_child(p.root, Ui::kEnd, empty);
  EXPECT_EQ(describe_pane(p.ui, p.root).back()["image"], "none") << "no picture: an empty view";
}

TEST(PreviewBlocks, TheBackgroundLayerBlursByPercentAndVanillaIsTheSkyGradient) {
  // The radius is the percentage of 24: 50 gives 12. At 300 it would be 72, but the expected value
  // stops at 63. Zero and negative values must leave the effect out completely, not set one of
  // radius 0.
  const struct {
    std::int32_t blur;
    const char* radius;  // none: no effect
  } cases[] = {{100, "24"}, {300, "63"}, {0, nullptr}, {-5, nullptr}, {50, "12"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.blur);
    // A new pane for each case, because the size check below expects the background to be the only
    // node in it.
    Preview p("title");
    background_layer(p.ui, p.page, std::nullopt, c.blur, "dori");
    const Json d = describe_pane(p.ui, p.root);
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0]["image"], "960x540") << "the panorama without a path";
    if (c.radius) {
      EXPECT_EQ(d[0]["blur"], c.radius);
    } else {
      EXPECT_FALSE(d[0].contains("blur"));
    }
  }
  // Started without the built-in panorama, so that the page's cache is empty from the beginning
  // and the last check can ask for it to be empty still.
  Preview p("title", 0, false);
  const fs::path file = p.picture("title.png", png(64, 36));
  background_layer(p.ui, p.page, ScreenPicture{file, "file:title.png"}, 100, "vanilla");
  const Json d = describe_pane(p.ui, p.root);
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0]["t"], "Rectangle");
  // The keys have to stand in the order in which paint_text writes them, since objects of this
  // JSON type keep their order and are compared in it.
  EXPECT_EQ(d[0]["fill"], Json::parse(R"({"to":"0,1","stops":["#6F9BD1FF 0","#3E5A3AFF 1"]})"));
  EXPECT_FALSE(d[0].contains("blur")) << "vanilla ignores the blur";
  EXPECT_TRUE(p.page->pictures.empty()) << "and the path: nothing was read";
}

TEST(PreviewBlocks, FontKeysChooseTheirFacesExactly) {
  // The last two keys show the fallback: the match is case sensitive, so "mono" isn't "Mono", and
  // it ends at Inter SemiBold just as the empty key does.
  const struct {
    const char* key;
    const char* face;
  } cases[] = {
      {"Sora", "Sora Bold"},
      {"Mono", "JetBrains Mono Medium"},
      {"Archivo", "Archivo SemiExpanded ExtraBold"},
      {"Poppins", "Poppins Regular"},
      {"Audiowide", "Audiowide Regular"},
      {"Minecraft", "Monocraft Bold"},
      {"Space Grotesk", "Space Grotesk Bold"},
      {"Inter", "Inter SemiBold"},
      {"mono", "Inter SemiBold"},
      {"", "Inter SemiBold"},
  };
  for (const auto& c : cases) {
    const dori_ui::css::Font font = font_face(c.key, 7.5);
    EXPECT_EQ(*font.family, c.face) << c.key;
    EXPECT_EQ(font.size, 7.5);
    // The weight is part of the family's name, so even "Sora Bold" is asked for at 400. A higher
    // weight here would be a second request for bold on top of a face that has it already.
    EXPECT_EQ(font.weight, 400u);
    EXPECT_FALSE(font.italic);
  }
}

TEST(PreviewBlocks, AClearFromAChildsClickHidesAtOnceAndDestroysAtTheNextStep) {
  Preview p("title");
  const NodeId first = p.place("-fx-background-color: red;", 10, 10, 100, 40);
  const NodeId second = p.place("", 10, 60, 100, 40);
  bool live_in_handler = false;
  // The handler clears the container that holds the very node whose click is being handled. Inside
  // it the node must be both detached and still alive, and the flag carries that finding out to
  // the checks after the click.
  widgets::on_click(p.ui, first, [&](Ui& u) {
    clear_children(u, p.root);
    live_in_handler = u.live(first) && u.children(p.root).empty();
  });
  p.ui.layout();
  dori_ui::testing::Pointer{p.ui, p.window}.click(first);
  EXPECT_TRUE(live_in_handler) << "the clicked child lives through its own handler";
  EXPECT_TRUE(p.ui.children(p.root).empty()) << "nothing shows at once";
  EXPECT_TRUE(p.ui.live(first));
  dori_ui::anim::pulse(p.ui, true);
  EXPECT_FALSE(p.ui.live(first)) << "destroyed at the next step";
  EXPECT_FALSE(p.ui.live(second));
  // The delayed destruction runs as an animation of the window, so an unchanged count shows that
  // clearing an empty container queued nothing.
  const std::size_t animations = p.ui.animation_count();
  clear_children(p.ui, p.root);
  EXPECT_EQ(p.ui.animation_count(), animations) << "an empty container starts no step";
}

TEST(PreviewBlocks, ThePanoramaIsDecodedOnThePictureThreadOncePerPageAndKept) {
  Preview p("title", 0, false);
  const auto bytes = res::asset_bytes("panorama.jpg");
  ASSERT_TRUE(bytes);
  ASSERT_GE(bytes->size(), 3u);
  EXPECT_EQ((*bytes)[0], 0xFF) << "a JPEG file";
  EXPECT_EQ((*bytes)[1], 0xD8);
  // No step between the draw and its description: a step could take in a
  // decode that was quick enough, which is what the rest of the test waits for.
  content(p.ui, p.page);
  const Json first = describe_pane(p.ui, p.pane);
  EXPECT_EQ(first[0]["image"], "none") << "not decoded on the UI thread: the first draw goes without it";
  // The id of the newest request to the picture thread. As long as it doesn't change, nobody has
  // asked for another decode, and both later comparisons rest on that.
  const std::uint64_t asked = widgets::completions::last_id();
  EXPECT_FALSE(panorama(p.ui, p.page).image);
  EXPECT_EQ(widgets::completions::last_id(), asked) << "asked once while it is decoded";
  // The test doesn't call content again: the record can only change if the arrival itself draws
  // the preview anew.
  ASSERT_TRUE(launcher_test::pump_until(p.ui, [&] { return describe_pane(p.ui, p.root)[0]["image"] != "none"; }));
  EXPECT_EQ(describe_pane(p.ui, p.root)[0]["image"], "960x540") << "drawn again once it arrived";
  const PictureWithSize cached = panorama(p.ui, p.page);
  ASSERT_TRUE(cached.image);
  EXPECT_EQ(cached.width, 960);
  EXPECT_EQ(cached.height, 540);
  EXPECT_EQ(widgets::completions::last_id(), asked) << "the cached picture, not a new decode";
}

// How far in from the window's sides a pane lies whose blur the window may
// keep: as on the page, the blur reads no pixel outside the window.
constexpr double kInset = 40;

// The window's picture of the pane's first layer (its blur), or none. The
// handle shares the picture, so a picture made again in its place is never
// taken for it (a freed picture's memory may serve the next one).
dori_canvas::gfx::Image first_layer_picture(Preview& p) {
  const std::vector<NodeId> layers = p.ui.children(p.pane);
  // A pane without children and a first child for which the window keeps no picture both end in an
  // empty image, which tests as false.
  const dori_ui::ui::LayerCacheEntry* entry = layers.empty() ? nullptr : p.ui.layer_cache().get(layers.front());
  return entry ? entry->image : dori_canvas::gfx::Image();
}

// A redraw that keeps the blurred background's picture and radius keeps its
// node and the window's picture of its blur, and paints what a preview drawn
// anew with the same values and blurred live paints; another picture or
// radius, or none, takes the old node away.
TEST(PreviewBlocks, ABlurredBackgroundKeepsItsBlurWhileItsPictureAndRadiusHold) {
  // One stored value changed on an already drawn screen. The last field says whether the
  // background's node and its blurred picture must both survive that change.
  struct Change {
    const char* name;
    const char* screen;
    const char* key;
    Json value;
    bool kept;
  };
  const Change changes[] = {
      {"loading dim", "loading", "dim", 60, true},
      {"loading caption", "loading", "caption", "Welcome back", true},
      {"loading colour background", "loading", "background", "color", false},
      {"pause dim", "pause", "dim", 40, true},
      {"pause accent", "pause", "accent", "#22AA44", true},
      {"pause blur", "pause", "blur", 2, false},
      {"title dim", "title", "dim", 50, true},
      {"title blur", "title", "blur", 60, false},
  };
  // The title screen's own background is blurred only when asked.
  const auto prepare = [](Preview& p, const char* screen) {
    if (std::string_view(screen) == "title") p.set("title", "blur", 40);
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.name);
    Preview p(c.screen, kInset);
    prepare(p, c.screen);
    // The preview has to be drawn and painted once before the change, since the window's picture
    // of the blur is looked up after that paint and must be there to be compared.
    p.draw();
    (void)p.paint();
    const NodeId background = p.ui.children(p.pane).front();
    const dori_canvas::gfx::Image blurred = first_layer_picture(p);
    ASSERT_TRUE(blurred) << "the blur is kept as the window's picture";

    p.set(c.screen, c.key, c.value);
    p.draw();
    const dori_canvas::gfx::Image redrawn = p.paint();
    EXPECT_EQ(p.ui.children(p.pane).front() == background, c.kept);
    // Compares the surfaces themselves and not their pixels: a blur made again would look the same
    // but have a surface of its own. The handle taken above is still held here, so its memory
    // can't have been given to a new picture.
    EXPECT_EQ(first_layer_picture(p).surface() == blurred.surface(), c.kept)
        << "the blur made again only for another picture or radius";
    EXPECT_EQ(p.ui.live(background), c.kept) << "a background not kept is gone after the step";

    // From here on the new preview owns the shared documents and the selected screen. The first
    // one is only described, not drawn again, and its pixels were already taken above.
    Preview anew(c.screen, kInset);
    anew.ui.layer_cache().set_budget(0);  // no picture kept: blurred live
    prepare(anew, c.screen);
    anew.set(c.screen, c.key, c.value);
    const Json drawn = anew.draw();
    EXPECT_EQ(describe_pane(p.ui, p.pane), drawn);
    // A kept picture of the blur is a shortcut and must not be visible: the pixels have to equal
    // those of a blur computed live.
    EXPECT_TRUE(dori_ui::testing::same_pixels(redrawn, anew.paint()));
  }
}

// However many redraws, the page keeps one background: each one it does
// not keep is destroyed, and a kept one still blurs what it blurred.
TEST(PreviewBlocks, RedrawsKeepOneBackgroundAtTheMost) {
  Preview p("pause", kInset);
  p.draw();
  std::vector<NodeId> backgrounds;
  // The blur runs through 0, 1, 2, 3 three times, so every round has another radius than the one
  // before and replaces the background. The dim changes as well, from 0 to 110, which alone
  // wouldn't replace it. The last round, 11, ends with blur 3.
  for (int round = 0; round < 12; ++round) {
    p.set("pause", "blur", round % 4);
    p.set("pause", "dim", 10 * round);
    p.draw();
    (void)p.paint();
    backgrounds.push_back(p.ui.children(p.pane).front());
  }
  // Looks at the ids of all twelve rounds, including those whose nodes are long gone. One live
  // node means that no round left its background behind.
  const auto live = std::count_if(backgrounds.begin(), backgrounds.end(), [&](NodeId b) { return p.ui.live(b); });
  EXPECT_EQ(live, 1);
  EXPECT_EQ(p.page->backdrop.view, backgrounds.back());
  // The stored 3 stands for 30 percent, and 30 percent of 24 is 7.2. The comparison is exact, so
  // the value is written as a calculation and not as a rounded literal.
  EXPECT_EQ(p.page->backdrop.radius, 3 * 10 / 100.0 * 24);
  EXPECT_EQ(p.page->backdrop.picture, "$pano");
  p.set("pause", "blur", 0);
  p.draw();
  EXPECT_FALSE(p.ui.live(backgrounds.back())) << "an unblurred background is not kept";
  EXPECT_EQ(p.page->backdrop.view, NodeId{});
}

// A user picture is read and decoded on the picture thread: the first draw
// shows an empty cover, the arrival draws the preview again with it; the
// cache keeps one version per file.
TEST(PreviewBlocks, UserPicturesArriveFromThePictureThreadAndAreCachedPerVersion) {
  Preview p("title", 0, false);
  p.set("title", "background", "image");
  // Twice the size of the 960 x 540 box in both directions, so the fitted picture has exactly half
  // of each side and its crop covers all of it.
  const fs::path file = p.picture("title.png", png(1920, 1080));
  content(p.ui, p.page);
  Json d = describe_pane(p.ui, p.root);
  EXPECT_EQ(d[0]["image"], "none") << "not decoded on the UI thread";
  ASSERT_TRUE(launcher_test::pump_until(p.ui, [&] { return describe_pane(p.ui, p.root)[0]["image"] != "none"; }));
  d = describe_pane(p.ui, p.root);
  EXPECT_EQ(d[0]["image"], "960x540") << "a still picture fitted into 960 x 540";
  EXPECT_EQ(d[0]["viewport"], "0,0,960,540");
  ASSERT_EQ(p.page->pictures.size(), 1u);
  // A copy, because the entry it comes from is expected to be removed from the cache further down.
  const std::string old_key = p.page->pictures.begin()->first;
  EXPECT_NE(old_key.find(file.string()), std::string::npos);

  // Redrawing reads nothing again.
  d = p.draw();
  EXPECT_EQ(d[0]["image"], "960x540");

  // A new picture over the file (a later time) is a new key; the old one goes.
  p.picture("title.png", png(100, 1000));
  // Both files are written within moments of each other, and their times could be equal on a file
  // system with coarse times. Five seconds more make the new version different for certain.
  fs::last_write_time(file, fs::last_write_time(file) + std::chrono::seconds(5));
  look_again_for_pictures(*p.page);  // as the cards built again after a picture is chosen do
  p.draw();
  // Fitting 100 x 1000 into 960 x 540 is limited by the height: the scale is 0.54, which gives 54
  // x 540. Waiting for this exact size, and not for any picture, keeps the old one from ending the
  // wait.
  ASSERT_TRUE(launcher_test::pump_until(p.ui, [&] { return describe_pane(p.ui, p.root)[0]["image"] == "54x540"; }));
  EXPECT_EQ(p.page->pictures.size(), 1u);
  EXPECT_FALSE(p.page->pictures.contains(old_key));
}

TEST(PreviewBlocks, AnAnimatedGifKeepsItsFramesAndAnUnreadableFileShowsNothing) {
  Preview p("title", 0, false);
  p.set("title", "background", "image");
  // Larger than 960 x 540 on purpose: a still picture of this size would be made smaller, so the
  // full size below shows that the animated one takes another way.
  p.picture("title.gif", gif(1200, 700, 3));
  p.draw();
  ASSERT_TRUE(launcher_test::pump_until(p.ui, [&] { return describe_pane(p.ui, p.root)[0]["image"] != "none"; }));
  EXPECT_EQ(describe_pane(p.ui, p.root)[0]["image"], "1200x700") << "full size";
  EXPECT_EQ(p.page->pictures.begin()->second.image->frames().size(), 3u) << "still animated";
  // The picture has to be painted before the window is asked how long it may wait, as the request
  // for the next frame comes with being shown.
  p.paint();
  EXPECT_TRUE(dori_ui::anim::pulse_wait_ms(p.ui)) << "the picture asks for its next frame";
  // Same page and same cache, but another screen is drawn, so the animated picture is no longer in
  // the pane. The paint and the step after it give a frame request that is still open the chance
  // to end.
  selected_screen() = "pause";
  p.draw();
  p.paint();
  dori_ui::anim::pulse(p.ui, true);
  EXPECT_FALSE(dori_ui::anim::pulse_wait_ms(p.ui)) << "behind another tab nothing runs";

  // Text named as a picture, and a link put in the picture's place (the
  // chooser only ever leaves a copy there): each is found, never shown.
  const std::function<void(Preview&)> unusable[] = {
      [](Preview& b) { b.picture("title.png", {'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'}); },
      [](Preview& b) {
        // The link points to a picture that can be read, so if nothing is shown, the reason is the
        // link and not the content of the file.
        const fs::path elsewhere = b.picture("elsewhere.png", png(64, 36));
        fs::create_symlink(elsewhere, elsewhere.parent_path() / "title.png");
      },
  };
  for (const auto& put : unusable) {
    Preview broken("title", 0, false);
    broken.set("title", "background", "image");
    put(broken);
    const std::uint64_t first = widgets::completions::last_id();
    broken.draw();
    // Without this check the wait below could pass for the wrong reason: if nothing had been asked
    // for, nothing would be waiting either, and the cache would be empty anyway.
    ASSERT_GT(widgets::completions::last_id(), first) << "the picture is read";
    ASSERT_TRUE(launcher_test::pump_until(broken.ui, [&] { return widgets::completions::waiting_after(first) == 0; }));
    EXPECT_TRUE(broken.page->pictures.empty()) << "a failed read caches nothing";
    EXPECT_EQ(describe_pane(broken.ui, broken.root)[0]["image"], "none");
  }
}

// ---- Previews --------------------------------------------------------------

struct Setting {
  const char* section;
  const char* key;
  dori_core::Json value;
};

TEST(Previews, StoredValuesChangeWhatIsDrawn) {
  const struct Case {
    const char* name;
    const char* screen;
    std::vector<Setting> settings;
    // Each check gets its own copy, which isn't const. Reading a key that a record doesn't have
    // then adds a null instead of being undefined, which the loop over all fills needs, since
    // picture views have none.
    std::function<void(Json)> check;
  } cases[] = {
      {"title vanilla: the gradient, no centre band",
       "title",
       {{"title", "background", "vanilla"}, {"title", "blur", 80}},
       [](Json d) {
         EXPECT_EQ(d[0]["t"], "Rectangle");
         EXPECT_EQ(d[0]["fill"]["stops"][0], "#6F9BD1FF 0");
         EXPECT_EQ(of_kind(d, "ImageView").size(), 1u) << "the logo only";
         for (Json& n : d) {
           if (n["fill"].is_object()) {
             EXPECT_NE(n["fill"]["to"], "1,0") << "no horizontal band";
           }
         }
       }},
      {"title image without a picture: the panorama",
       "title",
       {{"title", "background", "image"}},
       [](Json d) { EXPECT_EQ(d[0]["image"], "960x540"); }},
      {"title dim 100 darkens at 240 / 255",
       "title",
       {{"title", "dim", 100}},
       [](Json d) { EXPECT_EQ(darken_layers(d), std::vector<std::string>{"#000000F0"}); }},
      {"title light accent: a dark Play label",
       "title",
       {{"title", "accent", "#F0F0F0"}},
       [](Json d) {
         EXPECT_EQ(only_text(d, "\u25B6  Play")["fill"], "#141416FF");
         // Records are found by their place in the paint order, here and in the cases below. A
         // node added in front of one of them moves every index after it.
         EXPECT_EQ(d[10]["fill"], "#F0F0F0FF") << "the play button";
       }},
      {"title default accent keeps the label white",
       "title",
       {},
       [](Json d) { EXPECT_EQ(only_text(d, "\u25B6  Play")["fill"], "#FFFFFFFF"); }},
      {"title Sora draws its texts in Sora",
       "title",
       {{"title", "font", "Sora"}},
       [](Json d) {
         EXPECT_EQ(only_text(d, "Singleplayer")["font"], "Sora Bold 8");
         EXPECT_EQ(only_text(d, "LuckySMP")["font"], "Sora Bold 7.5");
         EXPECT_EQ(only_text(d, "DORI")["font"], "Archivo SemiExpanded ExtraBold 13") << "the wordmark stays";
       }},
      {"title Archivo draws its texts in Inter",
       "title",
       {},
       [](Json d) { EXPECT_EQ(only_text(d, "Quit Game")["font"], "Inter SemiBold 7.8"); }},
      {"pause without blur blurs 12", "pause", {}, [](Json d) { EXPECT_EQ(d[0]["blur"], "12"); }},
      {"pause blur 10 blurs 24", "pause", {{"pause", "blur", 10}}, [](Json d) { EXPECT_EQ(d[0]["blur"], "24"); }},
      {"pause blur 0 blurs nothing",
       "pause",
       {{"pause", "blur", 0}},
       [](Json d) { EXPECT_FALSE(d[0].contains("blur")); }},
      {"pause dim 200: both tints opaque",
       "pause",
       {{"pause", "dim", 200}},
       [](Json d) {
         // Both stops and the flat tint end at FF: a dim beyond the full strength is cut off at
         // opaque and doesn't wrap around.
         EXPECT_EQ(d[1]["fill"]["stops"], Json::parse(R"(["#08080BFF 0","#08080BFF 1"])"));
         EXPECT_EQ(d[2]["fill"], "#08080BFF");
       }},
      {"pause dim 0: both tints clear",
       "pause",
       {{"pause", "dim", 0}},
       [](Json d) {
         EXPECT_EQ(d[1]["fill"]["stops"], Json::parse(R"(["#08080B00 0","#08080B00 1"])"));
         EXPECT_EQ(d[2]["fill"], "#08080B00");
       }},
      {"loading dim 25 on dori: only the background's own layer",
       "loading",
       {{"loading", "dim", 25}},
       [](Json d) { EXPECT_EQ(darken_layers(d), std::vector<std::string>{"#00000040"}); }},
      {"loading dim 50 on dori adds 25 x 2.4 / 255",
       "loading",
       {{"loading", "dim", 50}},
       [](Json d) {
         // The layer of the background itself stays at 40. Only what goes beyond 25 is added on
         // top, in a second layer: (50 - 25) x 2.4 = 60 of 255, which is "3C".
         EXPECT_EQ(darken_layers(d), (std::vector<std::string>{"#00000040", "#000000" + alpha_of(25 * 2.4 / 255)}));
       }},
      {"loading no logo, no words, line: a 2-unit bar at 153",
       "loading",
       {{"loading", "logo", false}},
       [](Json d) {
         EXPECT_EQ(of_kind(d, "ImageView").size(), 1u) << "the background only";
         // The bar is made of two rectangles painted last, the track and then the filled part over
         // it. The filled part is 74.4 of 120 units, that is 62 percent.
         const Json track = d[d.size() - 2];
         const Json bar = d.back();
         EXPECT_EQ(track["x"], "180");
         EXPECT_EQ(track["y"], "153");
         EXPECT_EQ(track["w"], "120");
         EXPECT_EQ(track["h"], "2");
         EXPECT_EQ(track["fill"], "#FFFFFF" + alpha_of(0.19));
         EXPECT_EQ(bar["y"], "153");
         EXPECT_EQ(bar["w"], "74.4");
         EXPECT_EQ(bar["fill"], "#FFFFFFFF");
       }},
      {"loading logoSize 2: a 108-unit logo ending at 153, the bar at 171",
       "loading",
       {{"loading", "logoSize", 2.0}},
       [](Json d) {
         const Json logo = of_kind(d, "ImageView").back();
         // The logo is 54 units times its size, so 108 here, and it is centred at x = (480 - 108)
         // / 2 = 186. Its middle rises by 18 per unit of size above the pane's middle, 135, so it
         // lies at 99 and the logo reaches from 45 to 153. The bar follows 18 below, at 171.
         EXPECT_EQ(logo["fit"], "108x108");
         EXPECT_EQ(logo["x"], "186");
         EXPECT_EQ(logo["y"], "45") << "135 - 36 - 54";
         EXPECT_EQ(d.back()["y"], "171");
       }},
      {"loading words of spaces draw nothing",
       "loading",
       {{"loading", "caption", "    "}},
       [](Json d) {
         EXPECT_TRUE(of_kind(d, "Text").empty());
         // The bar is at 144 + 18, the same place as without a caption, so spaces alone don't
         // reserve room for a line of text either.
         EXPECT_EQ(d.back()["y"], "162") << "the default logo (54) ends at 144";
       }},
      {"loading words sit under the logo and push the bar",
       "loading",
       {{"loading", "caption", "  Hello  "}, {"loading", "captionSize", 2.0}, {"loading", "captionFont", "Sora"}},
       [](Json d) {
         // Found by an exact match although the stored caption has spaces on both sides, so it is
         // trimmed before it is drawn. A caption size of 2 gives a font of 24.
         const Json words = only_text(d, "Hello");
         EXPECT_EQ(words["font"], "Sora Bold 24");
         EXPECT_EQ(words["y"], "176") << "B 144 + 8 + 24";
         // The caption replaces the usual gap of 18: 16 units plus 1.4 times the font size put the
         // bar at 193.6.
         EXPECT_EQ(d.back()["y"], number(144 + 16 + 1.4 * 24));
       }},
      {"loading hidden bar draws no bar",
       "loading",
       {{"loading", "bar", "hidden"}, {"loading", "logo", false}},
       [](Json d) { EXPECT_EQ(d.back()["t"], "Rectangle") << "the darken layer is last"; }},
      {"loading unknown bar: the 2-unit bar; thick: 4",
       "loading",
       {{"loading", "bar", "dotted"}},
       [](Json d) { EXPECT_EQ(d.back()["h"], "2"); }},
      {"loading thick bar", "loading", {{"loading", "bar", "thick"}}, [](Json d) { EXPECT_EQ(d.back()["h"], "4"); }},
      {"lists clear 100: only the glass card's stroke",
       "lists",
       {{"lists", "clear", 100}},
       [](Json d) {
         const Json card = d[5];
         EXPECT_EQ(card["w"], "420");
         // Only the alpha of the fill goes to 00. The stroke keeps its full 0.16, so the outline
         // of the card can still be seen.
         EXPECT_EQ(card["fill"], "#14141800");
         EXPECT_EQ(card["stroke"], "#FFFFFF" + alpha_of(0.16));
       }},
      {"lists radius 0: square cards",
       "lists",
       {{"lists", "radius", 0}},
       [](Json d) { EXPECT_FALSE(d[5].contains("corner")); }},
      {"lists radius 16: corner 35.2",
       "lists",
       {{"lists", "radius", 16}},
       [](Json d) { EXPECT_EQ(d[5]["corner"], "35.2"); }},
      {"lists unknown cards look like glass",
       "lists",
       {{"lists", "cards", "paper"}},
       [](Json d) {
         EXPECT_EQ(d[5]["fill"], "#141418" + alpha_of(0.65));
         EXPECT_EQ(d[5]["stroke"], "#FFFFFF" + alpha_of(0.16));
       }},
      {"lists solid cards", "lists", {{"lists", "cards", "solid"}}, [](Json d) {
         EXPECT_EQ(d[5]["fill"], "#16161B" + alpha_of(0.96));
         // The stroke key is missing and not "none", because describe_pane writes it only for a
         // stroke that is set.
         EXPECT_FALSE(d[5].contains("stroke"));
       }},
      {"lists game background: the gradient darkened 35 %",
       "lists",
       {{"lists", "background", "game"}},
       [](Json d) {
         // The same lower colour as in the vanilla title background, here with a black layer of
         // 0.35 x 255 = 89, "59", over it.
         EXPECT_EQ(d[0]["fill"]["stops"][1], "#3E5A3AFF 1");
         EXPECT_EQ(darken_layers(d), std::vector<std::string>{"#000000" + alpha_of(0.35)});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Preview p(c.screen);
    for (const Setting& s : c.settings) p.set(s.section, s.key, s.value);
    // A screen's own picture is looked for beside the UI thread: drawn
    // again once the answer is in.
    const std::uint64_t first = widgets::completions::last_id();
    p.draw();
    // On a screen that asks for no picture nothing is waiting, so this ends at once; unlike in the
    // test of unreadable files, that is fine here. The second draw below is the one that is
    // checked.
    ASSERT_TRUE(launcher_test::pump_until(p.ui, [&] { return widgets::completions::waiting_after(first) == 0; }));
    c.check(p.draw());
  }
}

// The panel's corner is 8 + 0.36 times the stored value: 60 gives 29.6. The tab takes 0.7 of that
// up to 20 (20.72 becomes 20), and the icon takes half up to 18 (14.8 stays, 22 becomes 18).
TEST(Previews, GlassCornersAndAccentFollowTheGlassDocument) {
  const struct {
    std::int32_t corners;
    const char* panel;
    const char* tab;
    const char* icon;
  } corners[] = {{0, "8", "5.6", "4"}, {100, "44", "20", "18"}, {60, "29.6", "20", "14.8"}};
  for (const auto& c : corners) {
    SCOPED_TRACE(c.corners);
    Preview p("glass");
    p.set_glass("corners", c.corners);
    Json d = p.draw();
    // The clipped layer must have the same corner as the panel drawn over it, or it would stick
    // out at the corners. The panel of 400 x 202 is centred in the pane: (480 - 400) / 2 = 40 and
    // (270 - 202) / 2 = 34.
    EXPECT_EQ(d[1]["clip"], std::string("40,34,400,202 corner ") + c.panel);
    EXPECT_EQ(d[2]["corner"], c.panel);
    EXPECT_EQ(d[3]["corner"], c.tab);
    EXPECT_EQ(d[16]["corner"], c.icon) << "the first card's icon";
  }
  // The accent is stored as a signed 32-bit number with alpha first, so -1 is 0xFFFFFFFF, opaque
  // white, and needs dark text. The red one has its top bit set as well, hence the cast, and keeps
  // white text.
  const struct {
    std::int32_t accent;
    const char* name;
  } accents[] = {{-1, "#111111FF"}, {static_cast<std::int32_t>(0xFFE5373E), "#FFFFFFFF"}};
  for (const auto& a : accents) {
    Preview p("glass");
    p.set_glass("accent", a.accent);
    EXPECT_EQ(only_text(p.draw(), "HUD")["fill"], a.name);
  }
}

// The five previews with default values: their nodes as described, and
// their pictures at scale 1.
TEST(Previews, DefaultsOfEveryScreen) {
  for (const char* screen : {"title", "pause", "loading", "lists", "glass"}) {
    SCOPED_TRACE(screen);
    Preview p(screen);
    const Json d = p.draw();
    // The description is compared first, as it names the node that changed, while the picture only
    // shows that something did.
    dori_launcher::testing::expect_description(d, std::string("customize_preview_") + screen);
    EXPECT_TRUE(dori_ui::testing::matches_golden(p.paint(), std::string("customize_preview_") + screen + "_x1"));
  }
}

TEST(Previews, AnUnknownScreenDrawsTheTitleScreen) {
  Preview title("title");
  // Taken before the loop builds further previews, because each of them changes the selected
  // screen that drawing depends on.
  const Json expected = title.draw();
  for (const char* screen : {"", "Title", "menus"}) {
    Preview p(screen);
    EXPECT_EQ(p.draw(), expected) << screen;
  }
}

// Run by hand, for the figures: one redraw (clear, build, layout, paint)
// against a repaint of the same pane, and what a large GIF takes.
TEST(PreviewFigures, DISABLED_RedrawPerChange) {
  for (const char* screen : {"title", "pause", "loading", "lists", "glass"}) {
    Preview p(screen);
    const auto opened = std::chrono::steady_clock::now();
    p.draw();
    const double first_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - opened).count();
    p.paint();
    constexpr int kRounds = 30;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kRounds; ++i) {
      // Another value in each round, so that every redraw has a real change to show.
      p.set(screen, "dim", i);
      // Does the work of draw without its description, which would otherwise be counted as part of
      // the redraw.
      content(p.ui, p.page);
      dori_ui::anim::pulse(p.ui, true);
      p.paint();
    }
    const auto middle = std::chrono::steady_clock::now();
    for (int i = 0; i < kRounds; ++i) p.paint();
    const auto end = std::chrono::steady_clock::now();
    // Gives the average of one round; the time of the first draw is a single measurement and isn't
    // divided.
    const auto ms = [](auto d) { return std::chrono::duration<double, std::milli>(d).count() / kRounds; };
    std::printf("[figure] %s first draw %.2f ms, redraw %.2f ms, plain repaint %.2f ms\n", screen,
                first_ms, ms(middle - start), ms(end - middle));
  }
}


// Run by hand (--gtest_also_run_disabled_tests): a GIF of about 40 MiB of
// noise frames as the title picture, and what the page's cache holds.
TEST(PreviewFigures, DISABLED_CacheWithA40MiBGif) {
  constexpr std::uint32_t kWidth = 960;
  constexpr std::uint32_t kHeight = 540;
  // A fixed start value, so the noise and with it the file are the same in every run.
  std::uint32_t seed = 12345;
  std::vector<std::vector<std::uint32_t>> frames;
  std::vector<dori_canvas::codec::GifFrame> list;
  // Adds frames up to the count and keeps those it already has, so the second call continues where
  // the first stopped. The list is built anew each time from all frames, each shown for the same
  // delay.
  const auto encode = [&](std::size_t count) {
    while (frames.size() < count) {
      std::vector<std::uint32_t> pixels(std::size_t{kWidth} * kHeight);
      for (auto& px : pixels) {
        // The unsigned arithmetic wraps at 32 bits, which this kind of generator needs. Its low
        // bits repeat after a short period, so the colour is taken from the upper 24.
        seed = seed * 1664525u + 1013904223u;
        px = 0xFF000000u | (seed >> 8);
      }
      frames.push_back(std::move(pixels));
    }
    list.clear();
    for (const auto& f : frames) list.push_back({f, 4});
    return *dori_canvas::codec::encode_gif(kWidth, kHeight, list);
  };
  // Four frames are encoded first to learn what one of them takes. The number for 40 MiB follows
  // from that, less one: at 1 MiB per frame it would be 39.
  const std::size_t per_frame = encode(4).size() / 4;
  const std::vector<std::uint8_t> bytes = encode((40u << 20) / per_frame - 1);
  Preview p("title");
  p.set("title", "background", "image");
  p.picture("title.gif", bytes);
  p.draw();
  ASSERT_TRUE(launcher_test::pump_until(p.ui, [&] { return describe_pane(p.ui, p.root)[0]["image"] != "none"; }));
  std::uint64_t held = 0;
  // Counts every entry of the cache, including the panorama that the fixture put there if it is
  // still held. An entry without a picture counts as 0.
  for (const auto& [key, entry] : p.page->pictures) held += entry.image ? entry.image->bytes() : 0;
  std::printf("[figure] GIF of %zu bytes, %zu frames: the cache holds %llu bytes in %zu entries\n", bytes.size(),
              frames.size(), static_cast<unsigned long long>(held), p.page->pictures.size());
}

}  // namespace
}  // namespace dori_launcher::screens::customize
