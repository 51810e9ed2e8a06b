#pragma once
// The Community cloak list's load and its arrival on the UI thread.

#include <string>
#include <string_view>
#include <vector>

#include "dori/core/data/cloak_uploads.hpp"
#include "dori/launcher/screens/locker/view.hpp"
#include "dori/result.hpp"

namespace dori_launcher::screens::locker::view {

using CommunityResult = dori::Result<std::vector<dori_core::data::cloak_uploads::Community>>;

// The load key: the sort, "|", the query without white space around it.
std::string community_key(std::string_view sort, std::string_view query);
// Loads the Community list for the page state's sort and query unless a
// load runs or the last result (a failure too) has the same key. UI thread.
void ensure_community(dori_ui::ui::Ui& ui, NodeId page);
// The load's work on its background thread: the gallery by the sort and the
// query (blank: not searched).
CommunityResult community_request(const dori_core::Env& env, const std::string& sort, const std::string& query);
// The load's completion: keeps the result under its key, ends the load,
// rebuilds the page and gives the search field its focus back with the
// caret at the end when the section asked for it.
void community_arrived(dori_ui::ui::Ui& ui, const std::string& key, NodeId page, CommunityResult result);

}  // namespace dori_launcher::screens::locker::view
