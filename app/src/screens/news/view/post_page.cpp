// The post page: the way back to News and, for staff, Edit and Delete over
// the article; a deletion asks first and goes back to News once done.

#include <memory>
#include <string>
#include <variant>

#include "dori/launcher/app/dialogs.hpp"
#include "dori/launcher/app/news.hpp"
#include "dori/launcher/screens/news/editor.hpp"
#include "dori/launcher/screens/news/news.hpp"
#include "dori/launcher/screens/news/news_ui/article.hpp"
#include "dori/launcher/screens/news/news_ui/reading.hpp"
#include "dori/launcher/screens/news/view.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/net/social/news.hpp"
#include "dori/ui/layout/area.hpp"
#include "dori/ui/ui/ui.hpp"
#include "screens/news/view/limits.hpp"

namespace dori_launcher::screens::news::view {
namespace {

using dori_ui::ui::Ui;

// Deletes the post on the service; one request at a time for the page.
void delete_post(Ui& ui, const std::string& id, NodeId row, const std::shared_ptr<bool>& deleting,
                 const FailureNote& status) {
  if (*deleting) return;
  *deleting = true;
  widgets::background(
      ui,
      [client = app::news_client(*app::app()), id]() -> Refreshed {
        if (!client) return std::string(kUnreachable);
        auto reply = dori_net::social::news_api::post_json(*client, "/v1/admin/news/post/delete", Json{{"id", id}});
        if (!reply) return std::move(reply.error().message);
        return std::move(*reply);
      },
      [row, deleting, status](Ui& u, Refreshed result) {
        *deleting = false;
        if (const auto* failure = std::get_if<std::string>(&result)) {
          show_failure(u, row, status, *failure);
          return;
        }
        show(app::app(), u);
      });
}

}  // namespace

void show_failure(Ui& ui, NodeId row, const FailureNote& note, const std::string& text) {
  if (!ui.live(row)) return;
  const std::string shown = text.empty() ? "Something went wrong" : text;
  if (*note && ui.live(**note)) {
    ui.set_text(**note, shown);
    return;
  }
  *note = widgets::text_label(ui, "news-card-date", shown);
  ui.insert_child(row, Ui::kEnd, **note);
}

NodeId post_page(Ui& ui, const Json& post, bool staff) {
  const NodeId back = widgets::back_button(
      ui, "News", std::make_shared<const std::function<void(Ui&)>>([](Ui& u) { show(app::app(), u); }));
  const NodeId row = ui.hbox({back}, 8);
  ui.set_alignment(row, dori_ui::css::Pos::CenterLeft);
  if (staff) {
    const NodeId gap = ui.region();
    ui.set_hgrow(gap, dori_ui::layout::kGrowAlways);
    const NodeId edit = ui.button("Edit");
    ui.add_class(edit, "glass-button");
    widgets::on_action(ui, edit, [post](Ui& u) { app::app()->set_content(u, editor::build(u, post)); });
    const NodeId remove = ui.button("Delete");
    ui.add_class(remove, "danger-ghost-button");
    const auto deleting = std::make_shared<bool>(false);
    const auto status = std::make_shared<std::optional<NodeId>>();
    widgets::on_action(ui, remove,
                       [id = news_ui::text_key(post, "id").value_or(""),
                        title = news_ui::text_key(post, "title").value_or(""), row, deleting, status](Ui& u) {
                         const std::string question = "Delete \"" + title + "\"?";
                         app::confirm(u, question, question, "Players won't see it anymore. This can't be undone.",
                                      [id, row, deleting, status](Ui& v) { delete_post(v, id, row, deleting, status); });
                       });
    for (const NodeId n : {gap, edit, remove}) ui.insert_child(row, Ui::kEnd, n);
  }
  const NodeId scroll = ui.scroll_pane(news_ui::article(ui, post));
  ui.set_fit_to_width(scroll);
  ui.add_class(scroll, "scroll-pane");
  ui.set_vgrow(scroll, dori_ui::layout::kGrowAlways);
  return ui.vbox({row, scroll}, 14);
}

}  // namespace dori_launcher::screens::news::view
