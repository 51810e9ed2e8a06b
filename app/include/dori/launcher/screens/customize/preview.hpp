#pragma once
// The pieces the Customize page's screen previews are made of: emptying a
// container safely, a screen's background layer (Minecraft's sky gradient
// or a picture, blurred), a picture cropped to cover the 480 x 270 preview,
// a text placed at its baseline, the faces of the in-game font choices and
// the built-in panorama (decoded off the UI thread). UI thread only.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "dori/launcher/screens/customize/page.hpp"
#include "dori/ui/color.hpp"
#include "dori/ui/css/values.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_launcher::screens::customize {

// The preview's design size; everything drawn in it is in these units.
inline constexpr double kPreviewWidth = 480;
inline constexpr double kPreviewHeight = 270;

// Takes every child out of the container at once, but `spared` when it is
// the first child; they are destroyed at the next animation step (so a
// child whose click started the rebuild outlives its own handler).
void clear_children(dori_ui::ui::Ui& ui, dori_ui::node::NodeId container,
                    std::optional<dori_ui::node::NodeId> spared = std::nullopt);

// Begins a redraw of the preview: the pane emptied but for the last
// redraw's blurred background, which the redraw may keep.
void begin_redraw(dori_ui::ui::Ui& ui, const PagePtr& page);
// Ends it: that background goes unless the redraw kept it.
void end_redraw(dori_ui::ui::Ui& ui, const PagePtr& page);

// Appends the picture covering the pane, blurred with that radius (none at
// 0). As the first layer of a redraw, a still picture with the cache key
// and radius of the last redraw's blurred background is that node, kept:
// the window's picture of its blur is not made again.
dori_ui::node::NodeId blurred_cover(dori_ui::ui::Ui& ui, const PagePtr& page, const PictureWithSize& picture,
                                    std::string_view key, double radius);

// The screen's own picture (customize_file::find_picture) with its key, as
// the page knows it: none until a worker has looked, which it does once
// each round. When the answer changes, the cards are built again (the
// preview alone when the page has no column).
std::optional<ScreenPicture> screen_picture(dori_ui::ui::Ui& ui, const PagePtr& page, const std::string& screen);
// What a worker finds: the picture and its key. Looks at the files.
ScreenPicture find_screen_picture(const std::filesystem::path& data_dir, const std::string& screen);
// A new round: the next screen_picture of each screen looks again.
void look_again_for_pictures(PageState& page);
// A picture chosen for the screen: what the copy's worker found, known at
// once; the answer of a look begun before it is dropped.
void picture_found(PageState& page, const std::string& screen, ScreenPicture found);
// Whether a screen whose background is `background` shows its own picture:
// "image" with the picture found, or still looked for.
bool shows_own_picture(std::string_view background, const std::optional<ScreenPicture>& picture);

// Appends a screen preview's background to the preview pane: for kind
// "vanilla" the sky-to-grass gradient (picture and blur not read); else the
// picture found (the panorama without one) covering the pane, blurred with
// radius min(blur / 100 x 24, 63) when blur is above 0. A user picture not
// yet decoded, or for kind "image" still looked for, shows once it is there.
void background_layer(dori_ui::ui::Ui& ui, const PagePtr& page, const std::optional<ScreenPicture>& picture,
                      std::int32_t blur, std::string_view kind);

// An ImageView at 0, 0 showing the picture cropped evenly to 480 x 270,
// never stretched; an empty one without a picture.
dori_ui::node::NodeId cover_image(dori_ui::ui::Ui& ui, const PictureWithSize& picture);

// A Text node with that font and colour, its first baseline at (x, y).
dori_ui::node::NodeId text_at(dori_ui::ui::Ui& ui, std::string_view text, const dori_ui::css::Font& font,
                              const dori_ui::color::Color& colour, double x, double y);

// The face of a stored font choice at that size ("Inter SemiBold" for any
// key it does not know, compared exactly).
dori_ui::css::Font font_face(std::string_view key, double size);

// The built-in 960 x 540 panorama from the page's picture cache (key
// `kPanoramaKey`). On a miss it is decoded on the picture thread and the
// preview is drawn again when it arrives; no picture meanwhile, and none
// cached when it cannot be decoded.
inline constexpr std::string_view kPanoramaKey = "$pano";
PictureWithSize panorama(dori_ui::ui::Ui& ui, const PagePtr& page);

// The most bytes of decoded user pictures the page's cache keeps; a
// picture that would pass it makes room by dropping the others.
inline constexpr std::uint64_t kPictureCacheBytes = 192ull << 20;

}  // namespace dori_launcher::screens::customize
