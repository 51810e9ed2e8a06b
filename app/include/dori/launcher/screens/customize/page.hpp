#pragma once
// The Customize page: tabs for the game's own screens, a live preview of the
// selected one drawn at 480 x 270 and scaled to the space there is, and a
// column of setting cards. Everything here runs on the UI thread.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "dori/launcher/app/app.hpp"
#include "dori/ui/image.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::customize {

// A decoded picture (possibly animated) with its size, or nothing.
struct PictureWithSize {
  std::optional<dori_ui::image::Image> image;
  double width = 0;
  double height = 0;
};

// A blurred background picture the preview drew: its picture's cache key,
// the blur radius and its node.
struct KeptBackdrop {
  std::string picture;
  double radius = 0;
  dori_ui::node::NodeId view{};
};

// A screen's own background picture as a worker found it: the file and its
// cache key, so a redraw looks at no file.
struct ScreenPicture {
  std::optional<std::filesystem::path> path;  // none: the screen has no picture
  std::string key;                            // the file's res::file_key
  bool operator==(const ScreenPicture&) const = default;
};

// One per built page, shared by its handlers (UI thread only).
struct PageState {
  std::filesystem::path data_dir;          // where the documents and pictures live
  dori_ui::node::NodeId preview{};         // the 480 x 270 preview pane
  dori_ui::node::NodeId column{};          // the settings column (a VBox)
  std::size_t save_delay = 0;              // the 220 ms save-delay animation
  // Decoded pictures by key (a user picture's key holds its path and
  // modification time); kept while the page lives.
  std::unordered_map<std::string, PictureWithSize> pictures;
  // The last redraw's blurred background, and the one of the redraw under
  // way: a redraw with the same picture and radius keeps the node, so the
  // window's picture of its blur is not made again.
  KeptBackdrop backdrop;
  KeptBackdrop drawn_backdrop;
  // Each screen's own picture, looked for again on a worker once per
  // building of the cards (a background or a picture chosen) and kept for
  // the redraws in between; the round each screen was last asked in.
  std::unordered_map<std::string, ScreenPicture> screen_pictures;
  std::unordered_map<std::string, std::uint64_t> pictures_asked;
  std::uint64_t pictures_round = 0;
};
using PagePtr = std::shared_ptr<PageState>;

// The key of the screen the page shows ("title", "pause", "loading",
// "lists", "glass"); per UI thread, it outlives the page.
std::string& selected_screen();

// A new page record for the data folder: its preview pane, an empty
// settings column and the thread's save delay.
PagePtr make_page(dori_ui::ui::Ui& ui, const std::filesystem::path& data_dir);

// Builds the page and makes it the shell's content.
void show(const app::AppPtr& app, dori_ui::ui::Ui& ui);

// Registers the fonts the preview draws the game's texts in, once per UI
// thread (every page record does so as it is made: a text measured before
// its family is registered keeps that measure).
void register_game_fonts();

// Empties the settings column and the preview pane and fills them for the
// selected screen.
void cards(dori_ui::ui::Ui& ui, const PagePtr& page);

// The text under the preview for a screen key; empty for any other key.
std::string_view screen_caption(std::string_view key);

// Empties the preview pane and draws the selected screen's preview into it
// (a blurred background of the same picture and radius stays, with its
// blur).
void content(dori_ui::ui::Ui& ui, const PagePtr& page);

}  // namespace dori_launcher::screens::customize
