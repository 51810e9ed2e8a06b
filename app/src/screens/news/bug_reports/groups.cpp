// The board's view grouped by cause: one row per group, the groups with
// the most open reports first; an opened group lists its reports and can
// be marked fixed as a whole.

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "dori/launcher/app/app.hpp"
#include "dori/launcher/app/news.hpp"
#include "dori/launcher/screens/kit/kit.hpp"
#include "dori/launcher/screens/news/bug_reports.hpp"
#include "dori/launcher/screens/news/news_ui/reading.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/net/social/news.hpp"
#include "dori/ui/layout/area.hpp"
#include "dori/ui/ui/ui.hpp"
#include "screens/news/bug_reports/parts.hpp"
#include "screens/news/view/limits.hpp"

namespace dori_launcher::screens::news::bug_reports {

using dori_ui::ui::Ui;

namespace {

std::string group_meta(const Group& group) {
  std::set<std::string> players;
  std::set<std::string> versions;  // in byte order
  for (const Json& record : group.records) {
    if (auto name = news_ui::text_key(record, "username")) players.insert(std::move(*name));
    if (auto version = news_ui::text_key(record, "version")) versions.insert(std::move(*version));
  }
  std::string text = std::to_string(group.open) + " open  \u00b7  " + std::to_string(players.size()) +
                     (players.size() == 1 ? " player" : " players");
  if (!versions.empty()) {
    text += "  \u00b7  Dori ";
    bool first = true;
    for (const std::string& v : versions) {
      if (!first) text += ", ";
      text += v;
      first = false;
    }
  }
  return text;
}

NodeId group_row(Ui& ui, const BoardPtr& board, const Group& group) {
  const Json& first = group.records.front();
  const std::size_t size = group.records.size();
  const NodeId count = widgets::classed_label(
      ui, {"label", "news-tag", group.open == 0 ? "report-status-fixed" : "report-status-new"},
      std::to_string(size) + (size == 1 ? " report" : " reports"));
  const std::string title =
      news_ui::shown_key(first, "groupLabel").value_or(news_ui::text_key(first, "title").value_or(""));
  const NodeId row = row_of(ui, row_head(ui, kind_tag(ui, first), count, news_ui::integer_key(first, "createdAt")),
                            widgets::text_label(ui, "news-card-title", title, true),
                            widgets::text_label(ui, "news-card-date", group_meta(group)));
  on_click(ui, row, [board, key = group.key](Ui& u) {
    board->open_group = key;
    render_list(u, board);
  });
  return row;
}

void show_group(Ui& ui, const BoardPtr& board, const Group& group) {
  const NodeId back = widgets::back_button(ui, "all groups", std::make_shared<const std::function<void(Ui&)>>([board](Ui& u) {
                                             board->open_group.reset();
                                             render_list(u, board);
                                           }));
  const NodeId gap = ui.region();
  ui.set_hgrow(gap, dori_ui::layout::kGrowAlways);
  const NodeId mark = ui.button("Mark group fixed");
  ui.add_class(mark, "glass-button");
  widgets::on_action(ui, mark, [records = group.records, board, mark](Ui& u) {
    mark_group_fixed(u, records, board, mark);
  });
  const NodeId head = ui.hbox({back, gap, mark}, 8);
  ui.set_alignment(head, dori_ui::css::Pos::CenterLeft);
  std::vector<kit::RowBuilder> rows;
  for (const Json& record : group.records) {
    rows.push_back([board, record](Ui& u) -> std::optional<NodeId> { return report_row(u, board, record); });
  }
  fill_list(ui, board, {head}, std::move(rows));
}

}  // namespace

std::string group_key(const Json& record) {
  if (auto group = news_ui::text_key(record, "group")) return *group;
  return news_ui::text_key(record, "id").value_or("");
}

std::vector<Group> sorted_groups(const std::vector<Json>& reports) {
  std::vector<Group> groups;
  for (const Json& record : reports) {
    const std::string key = group_key(record);
    const auto at = std::find_if(groups.begin(), groups.end(), [&](const Group& g) { return g.key == key; });
    Group& group = at == groups.end() ? groups.emplace_back(Group{key, {}, 0}) : *at;
    group.records.push_back(record);
    if (is_open(record)) ++group.open;
  }
  std::stable_sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) {
    return a.open != b.open ? a.open > b.open : a.records.size() > b.records.size();
  });
  return groups;
}

void render_groups(Ui& ui, const BoardPtr& board) {
  const std::vector<Group> groups = sorted_groups(board->reports);
  if (board->open_group) {
    const auto at = std::find_if(groups.begin(), groups.end(), [&](const Group& g) { return g.key == *board->open_group; });
    if (at != groups.end()) {
      show_group(ui, board, *at);
      return;
    }
    board->open_group.reset();
  }
  if (groups.empty()) {
    ui.replace_children(board->list, {empty_state(ui, "No reports yet.")});
    return;
  }
  std::vector<kit::RowBuilder> rows;
  for (const Group& group : groups) {
    rows.push_back([board, group](Ui& u) -> std::optional<NodeId> { return group_row(u, board, group); });
  }
  fill_list(ui, board, {}, std::move(rows));
}

void mark_group_fixed(Ui& ui, std::vector<Json> records, const BoardPtr& board, NodeId button) {
  ui.set_disable(button, true);
  kit::run(
      ui,
      [client = app::news_client(*app::app()), records = std::move(records)]() -> kit::Outcome<bool> {
        for (const Json& record : records) {
          const std::optional<std::string> status = news_ui::text_key(record, "status");
          if (status == "fixed" || status == "wontfix") continue;
          if (!client) return std::string(view::kUnreachable);
          auto sent = dori_net::social::reports::set_status(*client, news_ui::text_key(record, "id").value_or(""), "fixed");
          if (!sent) return std::move(sent.error().message);
        }
        return true;
      },
      [board](Ui& u, bool) { load(u, board); }, [button](Ui& u, const std::string&) { u.set_disable(button, false); });
}

}  // namespace dori_launcher::screens::news::bug_reports
