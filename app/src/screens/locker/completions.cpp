// The Community list load of the cloak section: one load at a time, none
// again for a result (or a failure) already there under the same key.

#include "dori/launcher/screens/locker/completions.hpp"

#include "dori/launcher/widgets/background.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/unicode_space.hpp"

namespace dori_launcher::screens::locker::view {

using dori_ui::ui::Ui;

std::string community_key(std::string_view sort, std::string_view query) {
  return std::string(sort) + "|" + std::string(dori::unicode_space::trim(query));
}

CommunityResult community_request(const dori_core::Env& env, const std::string& sort, const std::string& query) {
  return dori_core::data::cloak_uploads::community(env.data_dir, sort, query);
}

void ensure_community(Ui& ui, NodeId page) {
  std::string key, sort, query;
  {
    auto s = state();
    sort = s->community_sort;
    query = s->community_query;
    key = community_key(sort, query);
    if (s->community_loading) return;
    if (s->community_cache && s->community_cache->key == key) return;
    s->community_loading = true;
  }
  widgets::background(
      ui, [env = app::app()->env(), sort, query] { return community_request(env, sort, query); },
      [key, page](Ui& u, CommunityResult result) { community_arrived(u, key, page, std::move(result)); });
}

void community_arrived(Ui& ui, const std::string& key, NodeId page, CommunityResult result) {
  bool focus = false;
  {
    auto s = state();
    s->community_loading = false;
    CommunityList stored{key, {}, std::nullopt};
    if (result) {
      stored.list = std::move(*result);
    } else {
      stored.error = result.error().text();
    }
    s->community_cache = std::move(stored);
    focus = s->community_search_focus;
  }
  rebuild(ui, page);
  const std::optional<NodeId> field = state()->community_search;
  if (!focus || !field || !ui.live(*field)) return;
  ui.focus(*field);
  // The caret and the selection's anchor at the end, so typing goes on there.
  if (auto* input = ui.node(*field)->kind.get<dori_ui::node::TextInputData>()) {
    input->caret = input->anchor = input->text.size();
    ui.request_layout(*field);
  }
}

}  // namespace dori_launcher::screens::locker::view
