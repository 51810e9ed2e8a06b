/*
 * Fetches pictures on background tasks and shows them in the description, as gallery tiles and in
 * a viewer laid over the page. Each view is created empty and returned or inserted at once; its
 * picture is set when the fetch lands, provided the view still exists. Viewers are recorded on the
 * page's root, whose size handlers keep their pictures fitted to the page. Copies of a Viewer
 * share their position and a running number, which lets show_picture() drop a fetch that the user
 * has already stepped past.
 */
#include "dori/launcher/screens/profile/project_detail/pictures.hpp"

#include <algorithm>
#include <utility>

#include "dori/launcher/common/res.hpp"
#include "dori/launcher/screens/profile/fit_tiles.hpp"
#include "dori/launcher/screens/profile/packs/icon_view.hpp"
#include "dori/launcher/screens/profile/project_detail/body.hpp"
#include "dori/launcher/screens/profile/selection/selection.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/ui/color.hpp"
#include "dori/ui/dialog/dialog.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/node/node.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/unicode_space.hpp"

namespace dori_launcher::screens::instance::project_detail {

namespace {

using dori_core::modrinth::GalleryImage;
using dori_ui::event::EventType;
using dori_ui::event::InputEvent;
using dori_ui::node::NodeId;
using dori_ui::ui::Ui;
using Picture = std::optional<dori_ui::image::Image>;

// The viewers open over one page, kept on its root: one pair of size
// handlers there fits all of their pictures.
struct OpenViewers {
  std::vector<NodeId> images;
};

// The root's viewers, with their size handlers added on first use.
std::shared_ptr<OpenViewers> open_viewers(Ui& ui, NodeId root) {
  // Repeated calls return the same record, so the handlers are added once per root however many
  // viewers are opened.
  if (auto known = ui.data_of<OpenViewers>(root)) return known;
  auto viewers = std::make_shared<OpenViewers>();
  ui.set_data(root, viewers);
  // The handlers hold the record weakly: it lives on the root.
  const std::weak_ptr<OpenViewers> weak = viewers;
  // Makes the handler for one axis: the width event adjusts only widths and the height event only
  // heights.
  const auto fit = [weak](bool width) {
    return [weak, width](Ui& u, NodeId r) {
      const auto held = weak.lock();
      const dori_ui::node::Node* n = u.node(r);
      if (!held || !n) return;
      // Closing a viewer doesn't take its picture off the list; dead ids are dropped here at the
      // next resize.
      std::erase_if(held->images, [&](NodeId image) { return !u.live(image); });
      for (const NodeId image : held->images) {
        if (width) {
          // Leaves room for the buttons, caption and margins: a root of 1200 by 800 gives the
          // picture 1020 by 640. open_viewer() applies the same 180 and 160 at the start, so the
          // values must be changed together.
          u.set_fit_width(image, n->width - 180);
        } else {
          u.set_fit_height(image, n->height - 160);
        }
      }
    };
  };
  ui.on(root, dori_ui::event::kWidthChanged, fit(true));
  ui.on(root, dori_ui::event::kHeightChanged, fit(false));
  return viewers;
}

void close_viewer(Ui& ui, NodeId backdrop) {
  const dori_ui::node::Node* n = ui.node(backdrop);
  if (!n) return;
  // Detaching takes the viewer off the screen at once, while its nodes stay alive until the posted
  // task destroys them.
  if (n->parent) ui.detach(backdrop);
  // The click that closes runs inside the viewer: it goes once the event is done.
  ui.post_task([backdrop](Ui& u) { u.destroy(backdrop); }, "dori_launcher::project_detail::close_viewer");
}

// Fetches the picture into the view on a background task; the result
// (none clears the view) is set while `current()` holds.
template <class Fetch, class Current>
void fetch_into(Ui& ui, NodeId view, Fetch fetch, Current current) {
  widgets::background(
      ui, std::move(fetch),
      [view, current = std::move(current)](Ui& u, Picture picture) {
        // Both conditions are checked when the fetch lands, not when it starts, since the view may
        // have been closed or given another picture in between.
        if (current() && u.live(view)) u.set_image(view, std::move(picture));
      });
}

// A tile's picture box.
constexpr double kTilePictureWidth = 272;
constexpr double kTilePictureHeight = 156;

// The picture shrunk on the worker to the box in device pixels, when it is
// a still picture larger than that: the frame that shows it only copies
// pixels.
Picture fetch_fitted(const std::string& address, double width, double height) {
  Picture picture = fetch_picture(address);
  // A picture with several frames is returned as it is, which keeps the animation. Exceeding the
  // box in one direction is enough to be shrunk: at scale 2 the box is 544 by 312, so 1920 by 1080
  // is fitted and 500 by 300 is left alone.
  if (!picture || picture->frames().size() != 1 || (picture->width() <= width && picture->height() <= height)) {
    return picture;
  }
  return res::fit_image(*picture, width, height);
}

// The scale of the window the node is in; 1 outside a window.
double scale_of_window(const Ui& ui, NodeId node) {
  const std::optional<std::size_t> window = ui.window_of(node);
  return window ? ui.windows()[*window].scale : 1.0;
}

NodeId compact_button(Ui& ui, std::string_view text) {
  const NodeId button = ui.button(text);
  ui.add_class(button, "button-compact");
  return button;
}

}  // namespace

// Goes through the icon fetcher with the gallery's bound. The callers here run it inside
// background fetches, not on the UI thread.
Picture fetch_picture(const std::string& address) { return packs::fetch_icon(address, packs::kGalleryBound); }

NodeId picture_node(Ui& ui, const std::string& address) {
  const NodeId view = ui.image_view(std::nullopt);
  ui.set_preserve_ratio(view, true);
  widgets::background(
      ui, [address] { return fetch_picture(address); },
      [view](Ui& u, Picture picture) {
        // A failed fetch leaves the view empty and without a fitted width.
        if (!picture || !u.live(view)) return;
        // Wide pictures are brought down to the body's width and narrow ones keep their own, so
        // none is enlarged.
        u.set_fit_width(view, std::min(picture->width(), kBodyWidth));
        u.set_image(view, std::move(picture));
      });
  return view;
}

void load_into(Ui& ui, NodeId view, const std::string& address) {
  // The condition is constant here, so the picture is set whenever the view is still live.
  fetch_into(ui, view, [address] { return fetch_picture(address); }, [] { return true; });
}

NodeId gallery_column(Ui& ui, const Gallery& gallery, NodeId root) {
  const NodeId column = ui.vbox({}, 0);
  const NodeId grid = tile_grid(ui, column, kGalleryTileWidth);
  ui.insert_child(column, Ui::kEnd, grid);
  // Puts the size handlers on the root while the page is built; the record itself is fetched again
  // by open_viewer().
  open_viewers(ui, root);
  for (std::size_t i = 0; i < gallery->size(); ++i) {
    const NodeId view = ui.image_view(std::nullopt);
    ui.set_fit_width(view, kTilePictureWidth);
    ui.set_fit_height(view, kTilePictureHeight);
    ui.set_preserve_ratio(view, true);
    const double scale = scale_of_window(ui, root);
    fetch_into(
        ui, view,
        [address = (*gallery)[i].url, scale] { return fetch_fitted(address, kTilePictureWidth * scale, kTilePictureHeight * scale); },
        [] { return true; });
    const NodeId tile = ui.stack_pane({view});
    ui.set_min_height(tile, 164);
    ui.add_class(tile, "schem-picture");
    // Each tile keeps the shared gallery alive and remembers its own position, which becomes the
    // viewer's starting index.
    selection::set_click_action(
        ui, tile,
        std::make_shared<const std::function<void(Ui&)>>([gallery, root, i](Ui& u) { open_viewer(u, gallery, root, i); }));
    if (dori_ui::node::Node* n = ui.node(tile)) n->style.edit().cursor = dori_ui::css::Cursor::Hand;
    ui.insert_child(grid, Ui::kEnd, tile);
  }
  return column;
}

void open_viewer(Ui& ui, const Gallery& gallery, NodeId root, std::size_t index) {
  // A click can come after the page has gone, and a null gallery or an index past the end has
  // nothing to show.
  if (!ui.live(root) || !gallery || index >= gallery->size()) return;
  Viewer viewer;
  viewer.gallery = gallery;
  // Shared because the two step buttons each hold a copy of the viewer: a step made with one has
  // to be seen by the other.
  viewer.index = std::make_shared<std::size_t>(index);
  viewer.image = ui.image_view(std::nullopt);
  ui.set_preserve_ratio(viewer.image, true);
  viewer.caption = ui.label(dori_ui::node::kLabel, "Label", {"label"}, "");
  ui.set_wrap_text(viewer.caption, true);
  ui.set_text_fill(viewer.caption, dori_ui::color::Color::parse("#ffffff"));
  ui.set_max_width(viewer.caption, 640);
  ui.set_alignment(viewer.caption, dori_ui::css::Pos::Center);
  if (dori_ui::node::Node* n = ui.node(viewer.caption)) {
    n->style.edit().text_alignment = dori_ui::css::TextAlignment::Center;
  }
  viewer.counter = ui.label(dori_ui::node::kLabel, "Label", {"label"}, "");
  ui.set_text_fill(viewer.counter, dori_ui::color::Color::parse("#cccccc"));

  const NodeId back = compact_button(ui, "<");
  const NodeId on = compact_button(ui, ">");
  // The actions copy `viewer`, so its image, caption and counter have to be set before this loop.
  // With a single picture both buttons are hidden.
  for (const auto& [button, step] : {std::pair{back, -1}, std::pair{on, 1}}) {
    ui.set_visible(button, gallery->size() > 1);
    widgets::set_action(ui, button, std::make_shared<const std::function<void(Ui&)>>(
                                        [viewer, step = step](Ui& u) { step_picture(u, viewer, step); }));
  }
  show_picture(ui, viewer);

  const NodeId card = ui.vbox({viewer.image, viewer.caption, viewer.counter}, 8);
  ui.set_alignment(card, dori_ui::css::Pos::Center);
  const NodeId row = ui.hbox({back, card, on}, 20);
  ui.set_alignment(row, dori_ui::css::Pos::Center);
  const NodeId close = compact_button(ui, "✕");
  const NodeId inner = ui.stack_pane({row, close});
  ui.set_child_alignment(close, dori_ui::css::Pos::TopRight);
  if (dori_ui::node::Node* n = ui.node(close)) n->margin = dori_ui::css::Insets{16, 16, 16, 16};
  const NodeId backdrop = ui.stack_pane({inner});
  ui.add_class(backdrop, "modal-backdrop");

  widgets::set_action(ui, close,
                      std::make_shared<const std::function<void(Ui&)>>([backdrop](Ui& u) { close_viewer(u, backdrop); }));
  ui.set_event_handler(backdrop, EventType::Clicked, [backdrop](Ui& u, InputEvent& e) {
    // Only a click on the backdrop itself closes; one whose target is the picture or a button
    // inside it does not.
    if (e.target == backdrop) close_viewer(u, backdrop);
  });

  // The picture fits the page from the start, then follows its size.
  open_viewers(ui, root)->images.push_back(viewer.image);
  // A root that has not been laid out yet has no size, and subtracting from 0 would give negative
  // limits. The size handlers set them later in that case.
  if (const dori_ui::node::Node* r = ui.node(root); r && r->width > 0 && r->height > 0) {
    ui.set_fit_width(viewer.image, r->width - 180);
    ui.set_fit_height(viewer.image, r->height - 160);
  }
  // Added as the last child of the stack, so it lies over the page and over viewers opened
  // earlier.
  ui.insert_child(root, Ui::kEnd, backdrop);
  // The keys go to the viewer, not the page under it: Escape presses the close button.
  dori_ui::dialog::mark_cancel(ui, close);
  dori_ui::dialog::install_form_keys(ui, backdrop);
  dori_ui::dialog::focus_first(ui, backdrop);
}

void show_picture(Ui& ui, const Viewer& viewer) {
  const std::size_t count = viewer.gallery->size();
  if (count == 0) return;
  // Keeps the shared index inside the gallery; the empty case has already returned, so count - 1
  // can't wrap.
  const std::size_t i = std::min(*viewer.index, count - 1);
  const GalleryImage& picture = (*viewer.gallery)[i];
  // Cleared at once so that the previous picture isn't seen under the new caption while the fetch
  // runs.
  ui.set_image(viewer.image, std::nullopt);
  // Each call raises the shared number and its fetch remembers the value. If picture A is fetched
  // as 1 and the user steps to B, which is 2, a late A finds 2 instead of 1 and is dropped.
  fetch_into(ui, viewer.image, [address = picture.url] { return fetch_picture(address); },
             [shown = viewer.shown, step = ++*viewer.shown] { return *shown == step; });
  ui.set_text(viewer.caption, caption_text(picture));
  ui.set_text(viewer.counter, std::to_string(i + 1) + " / " + std::to_string(count));
}

void step_picture(Ui& ui, const Viewer& viewer, int step) {
  *viewer.index = stepped(*viewer.index, step, viewer.gallery->size());
  show_picture(ui, viewer);
}

std::string caption_text(const GalleryImage& picture) {
  // Text made of nothing but white space counts as missing. The views point into `picture`, so
  // they are copied into a string before returning.
  const auto trimmed = [](const std::optional<std::string>& text) {
    return text ? dori::unicode_space::trim(*text) : std::string_view();
  };
  const std::string_view title = trimmed(picture.title);
  const std::string_view description = trimmed(picture.description);
  // Both parts are joined, as in "Base  -  At night"; with one missing the other stands alone, and
  // with neither the caption is empty.
  if (!title.empty() && !description.empty()) return std::string(title) + "  -  " + std::string(description);
  return std::string(title.empty() ? description : title);
}

std::size_t stepped(std::size_t index, int step, std::size_t count) {
  if (count == 0) return 0;
  const auto n = static_cast<long long>(count);
  // Done in signed numbers because % keeps the sign of its left side: from 0 a step of -1 in 5
  // pictures gives -1, and adding 5 before the second % makes it 4. From 4 a step of 1 gives 0.
  const long long moved = (static_cast<long long>(index) + step) % n;
  return static_cast<std::size_t>((moved + n) % n);
}

}  // namespace dori_launcher::screens::instance::project_detail
