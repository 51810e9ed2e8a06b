// Home's news cover card: the post's cover banner (its picture fading in
// over the accent gradient) under a shade and the text column.

#include <limits>
#include <optional>
#include <string>

#include "dori/launcher/screens/home/news.hpp"
#include "dori/launcher/screens/news/news.hpp"
#include "dori/launcher/screens/news/news_ui/cover.hpp"
#include "dori/launcher/screens/news/news_ui/reading.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::home::news {

namespace {

namespace news_ui = screens::news::news_ui;
using dori_ui::node::NodeId;
using dori_ui::ui::Ui;

constexpr double kMinHeight = 150;
constexpr double kCornerRadius = 14;
// The corner radius of 14 is written out a second time inside this style text, so a change to
// kCornerRadius has to be made here too or the shade's corners stop matching the picture's.
constexpr const char* kShade =
    "-fx-background-color: linear-gradient(to top, rgba(11,11,14,0.96) 12%, rgba(11,11,14,0) 70%); "
    "-fx-background-radius: 14;";

void mouse_transparent(Ui& ui, NodeId n) {
  if (dori_ui::node::Node* rec = ui.node(n)) rec->mouse_transparent = true;
}

// Keys missing from the post are tolerated: the tag goes on as an empty optional, and a missing
// title becomes an empty label.
NodeId text_column(Ui& ui, const dori_core::Json& post, const std::optional<std::string>& accent) {
  const NodeId tag = news_ui::tag_chip(ui, news_ui::text_key(post, "tag"), accent);
  const NodeId date = widgets::text_label(ui, "t-mono", format_date(news_ui::integer_key(post, "publishedAt")));
  const NodeId meta = ui.hbox({tag, date}, 8);
  ui.set_alignment(meta, dori_ui::css::Pos::CenterLeft);
  const NodeId title = widgets::text_label(ui, "t-heading", news_ui::text_key(post, "title").value_or(""), true);
  const NodeId column = ui.vbox({meta, title}, 6);
  ui.set_padding(column, dori_ui::css::Insets{14, 16, 14, 16});
  mouse_transparent(ui, column);
  ui.set_child_alignment(column, dori_ui::css::Pos::BottomLeft);
  // Negative infinity is JavaFX's "use the preferred size" value. With it the stack pane does not
  // stretch the column over the whole tile, which is what gives the BottomLeft alignment room to
  // work.
  ui.set_max_height(column, -std::numeric_limits<double>::infinity());
  return column;
}

}  // namespace

NodeId cover(Ui& ui, const dori_core::Json& post) {
  const std::optional<std::string> accent = news_ui::text_key(post, "accent");
  const NodeId layer = news_ui::cover(ui, news_ui::text_key(post, "cover"), accent, std::nullopt, kCornerRadius);
  ui.set_min_height(layer, kMinHeight);

  const NodeId shade = ui.region();
  mouse_transparent(ui, shade);
  ui.set_style(shade, kShade);

  // Later children paint over earlier ones, so the order is picture, shade, text. The shade and
  // the text ignore the mouse and do not take clicks away from the tile.
  const NodeId tile = ui.stack_pane({layer, shade, text_column(ui, post, accent)});
  for (const char* cls : {"tile", "motion-card", "no-motion"}) ui.add_class(tile, cls);
  ui.set_min_height(tile, kMinHeight);
  // The post is captured by value because the caller's copy may be gone by the time of a click:
  // fill_right_column passes an element of a local vector.
  ui.set_event_handler(tile, dori_ui::event::EventType::Clicked,
                       [post](Ui& u, dori_ui::event::InputEvent&) { screens::news::mark_seen(u, post); });
  return tile;
}

}  // namespace dori_launcher::screens::home::news
