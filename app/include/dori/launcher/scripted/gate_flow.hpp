#pragma once
// The commands of window scripts and gate scripts: clicks on a node found by
// its text or style class, typing into text fields, keys, wheel turns, demo
// dialogs, window size changes and measurements, all through the toolkit's
// input entry points so that the launcher reacts as to a person. Messages go
// to standard error, each starting with "gate ".

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}
namespace dori_net::social {
class Social;
}
namespace dori_net::core {
struct ServiceContext;
}
namespace dori_core::data::client_import {
struct Source;
}
namespace dori_launcher::app {
class App;
}

namespace dori_launcher::gate_flow {

using NodeRecord = nlohmann::ordered_json;

// Carries out one command against the window. Unknown or malformed commands
// do nothing.
void run_command(dori_ui::ui::Ui& ui, std::size_t window, std::string_view command);

// The path of every record to its visible flag ("v" when a boolean, else false).
using Visibility = std::vector<std::pair<std::string, bool>>;
Visibility visibility(const std::vector<NodeRecord>& records);
// Whether no prefix of the record's path ("0", "0/3", "0/3/1" ...) that the
// map knows is hidden.
bool shown(const Visibility& visible, std::string_view path);
// A generic click's filter: by style class (`by_class`) or by whole text,
// and not hidden.
bool match_node(const NodeRecord& record, const Visibility& visible, std::string_view selector, bool by_class);
// The "type" command's filter: a visible text field, password field or text area.
bool match_text_field(const NodeRecord& record, const Visibility& visible);
// The indices of the matching records: overlay layers first, then the main tree.
template <class Match>
std::vector<std::size_t> candidates(const std::vector<NodeRecord>& records, Match&& match) {
  std::vector<std::size_t> out;
  for (const char tree : {'o', '0'}) {
    for (std::size_t i = 0; i < records.size(); ++i) {
      const auto p = records[i].find("p");
      if (p == records[i].end() || !p->is_string()) continue;
      const std::string& path = p->get_ref<const std::string&>();
      if (!path.empty() && path.front() == tree && match(records[i])) out.push_back(i);
    }
  }
  return out;
}
// With the launcher property dori.flows: activates the nearest button-like
// node from the record's path upwards; false when none takes the click.
bool click_logically(dori_ui::ui::Ui& ui, std::size_t window, std::string path);
// The centre of the record's bounds; missing numbers count as 0.
std::pair<double, double> record_center(const NodeRecord& record);
// A scroll pane's range: its content's height less its viewport's, at least 1.
double scroll_range(const dori_ui::ui::Ui& ui, const dori_ui::node::NodeId& pane);
// The comma-separated pieces read as numbers, unreadable ones left out.
std::vector<double> numbers(std::string_view text);
// "[(17.0, 0.0), ...]": the first eight (time, moved) samples in whole numbers.
std::string round_samples(const std::vector<std::pair<double, double>>& samples);
// The index after a selector's last "#" (an optional "+", then digits); 0
// when it is not a number.
std::size_t index_of(std::string_view text);

// ---- Demo data and step helpers -------------------------------------------

// Fills the social client with four demo friends (three online: on a
// server, in singleplayer "Survival Island" with two unread messages, in the
// launcher; one offline), seen three hours ago, and one friend request of
// five minutes ago; no request is sent from then on.
void install_demo_friends(dori_net::social::Social& social);
// Two other launchers for the first-run import step: each name with its
// short name (up to its first blank), game version 1.21.11 on Fabric.
std::vector<dori_core::data::client_import::Source> demo_import_sources(std::string_view first,
                                                                        std::string_view second);
// The newest post of the cached news feed; none without a cached feed or post.
std::optional<nlohmann::ordered_json> latest_news_post(const dori_net::core::ServiceContext& net);
// The locker on its first kind.
void open_locker_default(app::App& app, dori_ui::ui::Ui& ui);

}  // namespace dori_launcher::gate_flow
