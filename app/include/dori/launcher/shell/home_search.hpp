#pragma once
// The top bar's search: entries built fresh from the current data, filtered
// by every word of the query, shown as rows in a popup under the field and
// chosen with the mouse or the keyboard.

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dori/core/data/auras.hpp"
#include "dori/core/data/catalog/catalog.hpp"
#include "dori/core/data/kill_fx.hpp"
#include "dori/core/data/shields.hpp"
#include "dori/core/data/wings/wing.hpp"
#include "dori/core/env.hpp"
#include "dori/core/instance/instance.hpp"
#include "dori/core/settings/servers.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/app/play_target.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::shell::home_search {

struct SearchEntry {
  std::string title;
  std::string subtitle;
  std::string keywords;
  std::shared_ptr<const std::function<void(dori_ui::ui::Ui&)>> action;
  std::shared_ptr<const std::function<dori_ui::node::NodeId(dori_ui::ui::Ui&)>> icon;
};

// A page the search offers: its row texts, the page name for `navigate`
// and the icon of its tile.
struct Page {
  const char* title;
  const char* subtitle;
  const char* keywords;
  const char* page;
  const char* icon;
};
extern const std::array<Page, 18> PAGES;

// The Store's records the search offers: the items in the store, kind by
// kind, each in its list's order.
struct StoreItems {
  std::vector<dori_core::data::wings::Wing> wings;
  std::vector<dori_core::data::catalog::CapeOffer> cloaks;
  std::vector<dori_core::data::kill_fx::KillEffect> kill_effects;
  std::vector<dori_core::data::shields::Shield> shields;
  std::vector<dori_core::data::auras::Aura> auras;
};
// Reads them from the cosmetics catalogue. Blocks on the disk.
StoreItems read_store_items(const dori_core::Env& env);

// What the index is built from, read off the UI thread: the profiles, the
// Play targets, the saved servers and the store items.
struct SearchData : app::PlayLists {
  StoreItems store;
};
// Reads them (a missing config/servers.json stays missing). Blocks on the
// disk.
SearchData read_data(const dori_core::Env& env);

// The entries in index order: Play targets, saved servers, pages, store
// items.
std::vector<SearchEntry> build_index(const SearchData& data);

// The entries of the moment for the search field.
using IndexSource = std::function<std::vector<SearchEntry>(dori_ui::ui::Ui&, dori_ui::node::NodeId field)>;
// The source the shell passes: the index of the data read last; each call
// reads the data again on a background task (one at a time) and refreshes
// the field once data that differs has come.
IndexSource disk_index(dori_core::Env env);

// The entries matching the query (trimmed, lower-cased, split at white
// space; every word a substring of "title subtitle keywords", lower-cased),
// in index order. An empty query matches all.
std::vector<SearchEntry> filter(const std::vector<SearchEntry>& entries, std::string_view query);

// Up and Down: the next selection among n results, wrapping; n = 0 keeps it.
std::size_t step(std::size_t selected, std::size_t n, bool down);
// The scroll pane's vertical position for the selection: selected / (n - 1)
// from 10 results on, else the top.
double scroll_position(std::size_t selected, std::size_t n);
// The popup's height: 58 with no results, else min(n, 9) x 46 + 12.
double popup_height(std::size_t n);

// The store items' entries, kind by kind (wings, cloaks, kill effects,
// shields, auras): the item's name over "Store · {kind}", choosing one opens
// its store page.
std::vector<SearchEntry> store_items(const StoreItems& items);

// The search field (prompt "Search profiles & servers...", 250 wide, at
// least 150) with its focus, text, click and key handlers.
dori_ui::node::NodeId create(dori_ui::ui::Ui& ui, IndexSource source);

// Filters the entries of the moment by the field's text and shows them in
// the popup under the field, opening it when none is open.
void refresh(dori_ui::ui::Ui& ui, dori_ui::node::NodeId field);

// The popup's scroll pane and list while it is open; the list holds the
// rows in view and one to spare on either side.
std::optional<std::pair<dori_ui::node::NodeId, dori_ui::node::NodeId>> popup_nodes(const dori_ui::ui::Ui& ui,
                                                                                   dori_ui::node::NodeId field);
// How many results the open popup holds (it builds only the rows in view);
// 0 while it is closed.
std::size_t result_count(const dori_ui::ui::Ui& ui, dori_ui::node::NodeId field);
// The highlighted result's position.
std::size_t selected(const dori_ui::ui::Ui& ui, dori_ui::node::NodeId field);

}  // namespace dori_launcher::shell::home_search
