// The body blocks of an article, one node each.

#include <algorithm>
#include <limits>

#include "dori/launcher/screens/news/news_ui/article.hpp"
#include "dori/launcher/screens/news/news_ui/pictures.hpp"
#include "dori/launcher/screens/news/news_ui/reading.hpp"
#include "dori/launcher/screens/news/news_ui/rich_text.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::news::news_ui {

namespace {

using dori_core::Json;
using dori_ui::css::Pos;
using dori_ui::node::NodeId;
using dori_ui::ui::Ui;

constexpr std::uint8_t kGrowAlways = 2;
constexpr double kPictureMinHeight = 60;
constexpr double kPictureArc = 20;
// As a maximum width this never binds, so the frame may grow as wide as its parent lets it.
constexpr double kWide = std::numeric_limits<double>::max();

std::string fill_style(const std::string& accent) { return "-fx-background-color: " + accent + ";"; }

// Marked-up text that takes the row's free width.
NodeId growing_text(Ui& ui, const std::optional<std::string>& text) {
  // With no text the flow comes back empty rather than missing, so a callout without text still
  // gets its row.
  const NodeId flow = rich_text(ui, text, "news-text");
  ui.set_hgrow(flow, kGrowAlways);
  return flow;
}

NodeId heading(Ui& ui, const Json& b, const std::optional<std::string>& accent) {
  // A missing text makes an empty heading, not a missing block. Without an accent the bare label
  // is returned, with no row or bar around it.
  const NodeId label = widgets::text_label(ui, "news-heading", text_key(b, "text").value_or(""), true);
  if (!accent) return label;
  const NodeId bar = ui.region();
  ui.add_class(bar, "news-heading-bar");
  ui.set_style(bar, fill_style(*accent));
  const NodeId row = ui.hbox({bar, label}, 10);
  ui.set_alignment(row, Pos::CenterLeft);
  return row;
}

// Builds the frame with an empty view first and fills it when the picture arrives. The size then
// depends on two things that come in either order, the frame's width and the picture, so both
// paths end in fit_block_picture.
NodeId picture(Ui& ui, const Json& b, const std::string& name) {
  const NodeId view = ui.image_view(std::nullopt);
  ui.set_preserve_ratio(view, true);
  ui.set_smooth(view, true);
  const NodeId frame = ui.stack_pane({view});
  ui.add_class(frame, "news-image");
  ui.set_min_height(frame, kPictureMinHeight);
  ui.set_min_width(frame, 0);
  // With a minimum and preferred width of 0, the frame takes its width from its parent. A wide
  // picture therefore can't push the article's column wider.
  ui.set_pref_width(frame, 0);
  ui.set_max_width(frame, kWide);
  // Unmanaged, the view is left out of the pane's layout and is sized by fit_block_picture alone.
  // Its offset of 1 pairs with the 2 taken off the width there, leaving one unit free on both
  // sides.
  ui.set_managed(view, false);
  ui.set_layout_position(view, 1, 0);
  // The clip starts empty and gets its size in fit_block_picture; it must follow the view's size,
  // or the rounded corners would be cut in the wrong place.
  const NodeId clip = ui.rectangle(0, 0);
  ui.set_arc_size(clip, kPictureArc, kPictureArc);
  ui.set_overlay(view, clip);
  ui.on(frame, dori_ui::event::kWidthChanged, [view, clip](Ui& u, NodeId f) { fit_block_picture(u, f, view, clip); });
  // The callback may run before image() returns, when the picture is cached, so the frame, view
  // and clip are complete by now. The picture is set before the fit, which reads its proportions.
  // When none comes, the frame stays at its minimum height.
  image(ui, name, [frame, view, clip](Ui& u, std::optional<Picture> shown) {
    u.set_image(view, std::move(shown));
    fit_block_picture(u, frame, view, clip);
  });
  const NodeId holder = ui.vbox({frame}, 6);
  // A blank caption counts as none, so no empty label adds its spacing under the picture.
  if (const std::optional<std::string> caption = shown_key(b, "caption")) {
    ui.insert_child(holder, Ui::kEnd, widgets::text_label(ui, "news-caption", *caption, true));
  }
  return holder;
}

NodeId callout(Ui& ui, const Json& b) {
  const std::string style = text_key(b, "style").value_or("info");
  // An unknown style keeps its own class names but gets the info mark: "tip" shows "i" with the
  // class news-callout-tip.
  const char* mark = style == "success" ? "✓" : style == "warning" ? "!" : "i";
  const NodeId icon = widgets::classed_label(ui, {"label", "news-callout-icon", "news-callout-icon-" + style}, mark);
  const NodeId row = ui.hbox({icon, growing_text(ui, text_key(b, "text"))}, 12);
  ui.set_alignment(row, Pos::TopLeft);
  ui.add_class(row, "news-callout");
  ui.add_class(row, "news-callout-" + style);
  return row;
}

NodeId list(Ui& ui, const Json& b, const std::optional<std::string>& accent) {
  const NodeId rows = ui.vbox({}, 7);
  // Entries that are not strings are skipped by text_items, so a missing or malformed list gives
  // an empty column.
  for (const std::string& item : text_items(b, "items")) {
    const NodeId dot = ui.region();
    ui.add_class(dot, "news-list-dot");
    if (accent) ui.set_style(dot, fill_style(*accent));
    const NodeId holder = ui.stack_pane({dot});
    ui.set_padding(holder, dori_ui::css::Insets{6, 0, 0, 0});
    // Aligned to the top, the dot stays by the first line when a long item wraps.
    ui.set_alignment(holder, Pos::TopCenter);
    ui.insert_child(rows, Ui::kEnd, ui.hbox({holder, growing_text(ui, item)}, 10));
  }
  return rows;
}

NodeId divider(Ui& ui) {
  const NodeId line = ui.region();
  ui.add_class(line, "news-divider");
  return line;
}

NodeId link_button(Ui& ui, const Json& b) {
  const NodeId link = ui.button(shown_key(b, "text").value_or("Open link"));
  ui.add_class(link, "primary-button");
  // The address is copied into the handler, which outlives this call and its reference to the
  // JSON. A button without a usable address is still shown; follow_link ignores the click.
  widgets::on_action(ui, link, [url = text_key(b, "url")](Ui&) { follow_link(url); });
  return link;
}

}  // namespace

// Picks the builder by the block's "type". A missing or unknown type gives nullopt, as does an
// image without a name, so the caller must be ready to leave a block out; the other kinds yield a
// node even when their text is missing.
std::optional<NodeId> block(Ui& ui, const Json& b, const std::optional<std::string>& accent) {
  const std::optional<std::string> type = text_key(b, "type");
  if (!type) return std::nullopt;
  if (*type == "heading") return heading(ui, b, accent);
  if (*type == "text") return rich_text(ui, text_key(b, "text"), "news-text");
  if (*type == "image") {
    const std::optional<std::string> name = text_key(b, "image");
    return name ? std::optional(picture(ui, b, *name)) : std::nullopt;
  }
  if (*type == "callout") return callout(ui, b);
  if (*type == "list") return list(ui, b, accent);
  if (*type == "divider") return divider(ui);
  if (*type == "button") return link_button(ui, b);
  return std::nullopt;
}

void fit_block_picture(Ui& ui, NodeId frame, NodeId view, NodeId clip) {
  const dori_ui::node::Node* holder = ui.node(frame);
  // A picture can arrive after the article has been closed, so both nodes are checked before use.
  if (!holder || !ui.live(view)) return;
  // Before the first layout the frame's width may be 0, and the maximum keeps the fit from going
  // negative.
  const double width = std::max(holder->width - 2, 0.0);
  ui.set_fit_width(view, width);
  const auto* data = ui.node(view)->kind.get<dori_ui::node::ImageViewData>();
  double height = 0;
  if (data && data->image && data->image->width() > 0) {
    // The height follows the picture's proportions: an 800 by 400 picture in a frame 602 wide is
    // fitted to 600, so the height is 400 * 600 / 800 = 300. Testing for a width above 0 first
    // keeps the division valid.
    height = data->image->height() * width / data->image->width();
    ui.set_min_height(frame, height);  // each a layout request only when it changes
    ui.set_pref_height(frame, height);
  }
  // Without a picture the height is still 0 here, so the clip is empty while the frame keeps its
  // minimum height.
  ui.set_size(clip, width, height);
}

}  // namespace dori_launcher::screens::news::news_ui
