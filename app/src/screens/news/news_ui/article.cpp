// The article: cover, meta row, title and summary over the body column.

#include "dori/launcher/screens/news/news_ui/article.hpp"

#include "dori/launcher/screens/home/news.hpp"
#include "dori/launcher/screens/news/news_ui/cover.hpp"
#include "dori/launcher/screens/news/news_ui/reading.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::news::news_ui {

namespace {

using dori_core::Json;
using dori_ui::node::NodeId;
using dori_ui::ui::Ui;

constexpr double kCoverRadius = 20;
// The banner asks for 260 and has a minimum of 200, so it can give up some height when space is
// short.
constexpr double kCoverHeight = 260;
constexpr double kCoverMinHeight = 200;
constexpr double kColumnWidth = 760;

// The date text, then "  ·  by {author}" for an author who is not blank.
std::string date_line(const Json& post) {
  std::string line = home::news::format_date(published_at(post));
  if (const std::optional<std::string> author = shown_key(post, "author")) line += "  ·  by " + *author;
  return line;
}

// Builds the lines above the body. A blank or missing title becomes "Untitled post", while a
// missing summary adds no node at all, so it leaves no gap in the spacing.
NodeId head(Ui& ui, const Json& post, const std::optional<std::string>& accent) {
  const NodeId meta =
      ui.hbox({tag_chip(ui, text_key(post, "tag"), accent), widgets::text_label(ui, "news-card-date", date_line(post))},
              8);
  ui.set_alignment(meta, dori_ui::css::Pos::CenterLeft);
  const NodeId title =
      widgets::text_label(ui, "news-article-title", shown_key(post, "title").value_or("Untitled post"), true);
  const NodeId lines = ui.vbox({meta, title}, 10);
  if (const std::optional<std::string> summary = shown_key(post, "summary")) {
    ui.insert_child(lines, Ui::kEnd, widgets::text_label(ui, "news-article-summary", *summary, true));
  }
  return lines;
}

// Puts the post's blocks in their stored order. A post without a block array gives an empty
// column.
NodeId body(Ui& ui, const Json& post, const std::optional<std::string>& accent) {
  const NodeId column = ui.vbox({}, 14);
  ui.add_class(column, "news-body");
  if (const Json* blocks = array_key(post, "blocks")) {
    for (const Json& b : *blocks) {
      // A block may yield no node; it is then left out and takes up no spacing, and the blocks
      // after it still follow.
      if (const std::optional<NodeId> node = block(ui, b, accent)) ui.insert_child(column, Ui::kEnd, *node);
    }
  }
  return column;
}

}  // namespace

// Builds the finished view from the post alone, which lets the editor's preview call it again
// after edits. Missing keys are passed on as absent values or replaced by defaults further down.
NodeId article(Ui& ui, const Json& post) {
  const std::optional<std::string> accent_text = text_key(post, "accent");
  const NodeId banner = cover(ui, text_key(post, "cover"), accent_text, text_key(post, "tag"), kCoverRadius);
  ui.set_pref_height(banner, kCoverHeight);
  ui.set_min_height(banner, kCoverMinHeight);
  // The cover gets the accent as written in the post, while the head and the body share the colour
  // worked out from it here.
  const std::optional<std::string> accent = accent_color(accent_text);
  const NodeId column = ui.vbox({head(ui, post, accent), body(ui, post, accent)}, 22);
  ui.set_max_width(column, kColumnWidth);
  ui.set_padding(column, dori_ui::css::Insets{4, 8, 30, 8});
  const NodeId view = ui.vbox({banner, column}, 22);
  // The text column is capped at 760, so in a wider view it sits centred below the banner and the
  // lines stay readable.
  ui.set_alignment(view, dori_ui::css::Pos::TopCenter);
  return view;
}

}  // namespace dori_launcher::screens::news::news_ui
