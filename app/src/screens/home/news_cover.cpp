// Home's news cover card and its picture, fetched and decoded on a
// background task of its own, which fades in over the gradient.

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "dori/launcher/app/app.hpp"
#include "dori/launcher/app/news.hpp"
#include "dori/launcher/screens/home/news.hpp"
#include "dori/launcher/screens/news.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/net/social/news.hpp"
#include "dori/ui/anim/animation.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::home::news {

namespace {

using dori_ui::node::NodeId;
using dori_ui::ui::Ui;

constexpr double kMinHeight = 150;
// What a cover picture may be: 2048 on a side, an animation 64 frames.
constexpr dori_ui::image::Bound kCoverBound{2048, 2048, 64};
constexpr double kCornerArc = 28;
constexpr double kFadeInMs = 260;
constexpr const char* kNoAccent = "-dori-accent-start";
constexpr const char* kShade =
    "-fx-background-color: linear-gradient(to top, rgba(11,11,14,0.96) 12%, rgba(11,11,14,0) 70%); "
    "-fx-background-radius: 14;";

// The post's text field; none when the post is not an object or the field
// is missing or not text.
std::optional<std::string> text_of(const dori_core::Json& post, const char* key) {
  if (!post.is_object()) return std::nullopt;
  const auto it = post.find(key);
  if (it == post.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

// "publishedAt" as whole milliseconds; 0 when missing, negative or not whole.
std::int64_t published_at(const dori_core::Json& post) {
  if (!post.is_object()) return 0;
  const auto it = post.find("publishedAt");
  if (it == post.end()) return 0;
  if (it->is_number_unsigned()) {
    return static_cast<std::int64_t>(
        std::min<std::uint64_t>(it->get<std::uint64_t>(), std::numeric_limits<std::int64_t>::max()));
  }
  if (it->is_number_integer()) return std::max<std::int64_t>(it->get<std::int64_t>(), 0);
  return 0;
}

std::string tag_of(const dori_core::Json& post) {
  const std::optional<std::string> tag = text_of(post, "tag");
  if (!tag || tag->find_first_not_of(" \t\r\n\f\v") == std::string::npos) return "News";
  return *tag;
}

NodeId label(Ui& ui, std::string_view text, const char* cls) {
  return ui.label(dori_ui::node::kLabel, "Label", {"label", cls}, text);
}

void mouse_transparent(Ui& ui, NodeId n) {
  if (dori_ui::node::Node* rec = ui.node(n)) rec->mouse_transparent = true;
}

using Picture = std::optional<dori_ui::image::Image>;

// The picture's fetch (up to 30 s) and decoding, on a thread of its own so
// that no other picture waits for it.
auto fetch_picture(dori_net::social::news::Client client, std::string name) {
  return [client = std::move(client), name = std::move(name)]() -> Picture {
    const std::optional<std::string> bytes = dori_net::social::news::image(client, name);
    if (!bytes) return std::nullopt;
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes->data());
    return dori_ui::image::decode(std::span(data, bytes->size()), kCoverBound);
  };
}

// Puts the arrived picture over the gradient while the holder lives; a
// picture view left unplaced goes with the task.
auto show_picture(NodeId holder, NodeId picture) {
  return [holder, picture](Ui& ui, Picture image) {
    if (!ui.live(picture)) return;
    if (!image || !ui.live(holder)) {
      ui.destroy(picture);
      return;
    }
    ui.set_image(picture, std::move(*image));
    if (const dori_ui::node::Node* n = ui.node(picture); n && n->opacity != 0) {
      ui.set_opacity(picture, 0);
      ui.request_paint(picture);
    }
    ui.insert_child(holder, Ui::kEnd, picture);
    fit_cover(ui, picture, holder);
    const std::size_t fade = ui.fade(picture, 0.0, 1.0, kFadeInMs);
    ui.animation(fade)->set_on_finished(
        dori_ui::anim::make_action([fade](Ui& u) { u.remove_animation(fade); }));
    ui.play(fade);
  };
}

NodeId picture_layer(Ui& ui, const std::optional<std::string>& accent) {
  const std::string a = accent.value_or(kNoAccent);
  const NodeId background = ui.region();
  ui.set_style(background, "-fx-background-color: radial-gradient(center 80% 10%, radius 90%, derive(" + a +
                               ", 10%) 0%, transparent 70%), linear-gradient(to bottom right, derive(" + a +
                               ", -35%), derive(" + a + ", -82%));");
  const NodeId layer = ui.stack_pane({background});
  ui.add_class(layer, "news-cover");
  ui.set_min_width(layer, 0);
  ui.set_min_height(layer, kMinHeight);
  const NodeId clip = ui.rectangle(0, 0);
  ui.set_arc_size(clip, kCornerArc, kCornerArc);
  ui.set_clip(layer, clip);
  ui.bind_size_to(layer, dori_ui::event::kWidthChanged, clip);
  ui.bind_size_to(layer, dori_ui::event::kHeightChanged, clip);
  return layer;
}

// The picture view, fitted on every size change of the layer, and the task
// that fills it.
void start_picture(Ui& ui, NodeId layer, std::string name) {
  std::optional<dori_net::social::news::Client> client = app::news_client(*app::app());
  if (!client) return;
  const NodeId picture = ui.image_view(std::nullopt);
  ui.set_smooth(picture, true);
  ui.set_preserve_ratio(picture, false);
  ui.set_managed(picture, false);
  const auto refit = [picture](Ui& u, NodeId holder) { fit_cover(u, picture, holder); };
  ui.on(layer, dori_ui::event::kWidthChanged, refit);
  ui.on(layer, dori_ui::event::kHeightChanged, refit);
  widgets::background(ui, fetch_picture(std::move(*client), std::move(name)), show_picture(layer, picture));
}

NodeId text_column(Ui& ui, const dori_core::Json& post, const std::optional<std::string>& accent) {
  const NodeId tag = label(ui, tag_of(post), "news-tag");
  if (accent) {
    ui.set_style(tag, "-fx-background-color: derive(" + *accent + ", -55%); -fx-text-fill: derive(" + *accent + ", 45%);");
  }
  const NodeId date = label(ui, format_date(published_at(post)), "t-mono");
  const NodeId meta = ui.hbox({tag, date}, 8);
  ui.set_alignment(meta, dori_ui::css::Pos::CenterLeft);
  const NodeId title = label(ui, text_of(post, "title").value_or(""), "t-heading");
  ui.set_wrap_text(title, true);
  const NodeId column = ui.vbox({meta, title}, 6);
  ui.set_padding(column, dori_ui::css::Insets{14, 16, 14, 16});
  mouse_transparent(ui, column);
  ui.set_child_alignment(column, dori_ui::css::Pos::BottomLeft);
  ui.set_max_height(column, -std::numeric_limits<double>::infinity());
  return column;
}

}  // namespace

void fit_cover(Ui& ui, NodeId picture, NodeId holder) {
  const dori_ui::node::Node* layer = ui.node(holder);
  const dori_ui::node::Node* view = ui.node(picture);
  if (!layer || !view) return;
  const double w = layer->width;
  const double h = layer->height;
  ui.set_fit_width(picture, w);
  ui.set_fit_height(picture, h);
  ui.relocate(picture, 0, 0);
  const auto* data = view->kind.get<dori_ui::node::ImageViewData>();
  if (!data || !data->image || w <= 0 || h <= 0) return;
  const double image_w = data->image->width();
  const double image_h = data->image->height();
  if (image_w <= 0 || image_h <= 0) return;
  const double s = std::max(w / image_w, h / image_h);
  ui.set_viewport(picture, dori_ui::node::Viewport{(image_w - w / s) / 2, (image_h - h / s) / 2, w / s, h / s});
}

NodeId cover(Ui& ui, const dori_core::Json& post) {
  const std::optional<std::string> accent = is_hex_colour(text_of(post, "accent").value_or(""));
  const NodeId layer = picture_layer(ui, accent);
  if (const std::optional<std::string> name = text_of(post, "cover")) start_picture(ui, layer, *name);

  const NodeId shade = ui.region();
  mouse_transparent(ui, shade);
  ui.set_style(shade, kShade);

  const NodeId tile = ui.stack_pane({layer, shade, text_column(ui, post, accent)});
  for (const char* cls : {"tile", "motion-card", "no-motion"}) ui.add_class(tile, cls);
  ui.set_min_height(tile, kMinHeight);
  ui.set_event_handler(tile, dori_ui::event::EventType::Clicked,
                       [post](Ui& u, dori_ui::event::InputEvent&) { screens::news::mark_seen(u, post); });
  return tile;
}

}  // namespace dori_launcher::screens::home::news
